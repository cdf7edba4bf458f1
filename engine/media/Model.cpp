/*
 * Parses glTF 2.0 text or binary with tinygltf and converts the result into a Model holding
 * textures, materials, meshes, a prototype object tree and animation clips. Both public loaders
 * end in Load, which points tinygltf at file and image callbacks of its own, parses the bytes,
 * then hands the document to GltfImporter. The importer works in a fixed order, textures,
 * materials, hierarchy, clips, because the later steps look up what the earlier ones stored by
 * glTF index. Numeric data passes through ReadAccessor, which checks ranges and widens values to
 * double before they are stored in engine types. A failed step fills in an error string and
 * returns false, and Load logs that text and returns null.
 */
#include "engine/media/Model.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/media/MediaComponents.h"
#include "engine/media/MeshRenderer.h"
#include "engine/media/SkinnedMeshRenderer.h"
#include "engine/media/Texture.h"
#include "engine/resources/Resources.h"

#include <tiny_gltf.h>

#include <glm/gtc/type_ptr.hpp>
#include <glm/gtx/matrix_decompose.hpp>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <unordered_map>

namespace engine {

namespace {

// Number of values in one element of an accessor. 0 marks an unknown type, which ReadAccessor
// turns into an error before the number is used as a divisor or a size.
int ComponentCount(int type) {
    switch (type) {
        case TINYGLTF_TYPE_SCALAR:
            return 1;
        case TINYGLTF_TYPE_VEC2:
            return 2;
        case TINYGLTF_TYPE_VEC3:
            return 3;
        case TINYGLTF_TYPE_VEC4:
            return 4;
        case TINYGLTF_TYPE_MAT2:
            return 4;
        case TINYGLTF_TYPE_MAT3:
            return 9;
        case TINYGLTF_TYPE_MAT4:
            return 16;
        default:
            return 0;
    }
}

// Bytes taken by one component. 0 marks an unknown type; ReadView relies on that to reject the
// element before dividing by a stride derived from it.
int ComponentSize(int componentType) {
    switch (componentType) {
        case TINYGLTF_COMPONENT_TYPE_BYTE:
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
            return 1;
        case TINYGLTF_COMPONENT_TYPE_SHORT:
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT:
            return 2;
        case TINYGLTF_COMPONENT_TYPE_INT:
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
        case TINYGLTF_COMPONENT_TYPE_FLOAT:
            return 4;
        case TINYGLTF_COMPONENT_TYPE_DOUBLE:
            return 8;
        default:
            return 0;
    }
}

// Converts one stored component to double, which holds each of the 32-bit integer types exactly,
// so indices survive the trip. The caller must have checked that enough bytes follow p. Normalized
// applies to the 8 and 16-bit types only; the others ignore it.
double ReadComponent(const unsigned char* p, int componentType, bool normalized) {
    switch (componentType) {
        case TINYGLTF_COMPONENT_TYPE_BYTE: {
            const auto v = static_cast<std::int8_t>(*p);
            // Signed bytes reach one step further below zero than above it: -128 / 127 is about
            // -1.008, so the result is clamped to -1.0. The 16-bit case has the same problem with
            // -32768.
            return normalized ? std::max(v / 127.0, -1.0) : v;
        }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
            return normalized ? *p / 255.0 : *p;
        case TINYGLTF_COMPONENT_TYPE_SHORT: {
            std::int16_t v;
            // Copied rather than read through a cast pointer, because the offset and stride come
            // from the file and p may not be aligned for the type.
            std::memcpy(&v, p, 2);
            return normalized ? std::max(v / 32767.0, -1.0) : v;
        }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
            std::uint16_t v;
            std::memcpy(&v, p, 2);
            return normalized ? v / 65535.0 : v;
        }
        case TINYGLTF_COMPONENT_TYPE_INT: {
            std::int32_t v;
            std::memcpy(&v, p, 4);
            return v;
        }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
            std::uint32_t v;
            std::memcpy(&v, p, 4);
            return v;
        }
        case TINYGLTF_COMPONENT_TYPE_FLOAT: {
            float v;
            std::memcpy(&v, p, 4);
            return v;
        }
        case TINYGLTF_COMPONENT_TYPE_DOUBLE: {
            double v;
            std::memcpy(&v, p, 8);
            return v;
        }
        default:
            return 0.0;
    }
}

// Reads `count` elements of `components` values from a buffer view, checking every byte is inside it.
bool ReadView(const tinygltf::Model& gm, int viewIndex, size_t offset, size_t count, int components, int componentType,
              bool normalized, std::vector<double>& out, size_t outStart, std::string& error) {
    // The caller must size out to at least outStart + count * components; only the source side is
    // checked here. Indices are tested from the outside in, view first and then its buffer, since
    // each one is used to fetch the next.
    if (viewIndex < 0 || viewIndex >= static_cast<int>(gm.bufferViews.size())) {
        error = "buffer view index out of range";
        return false;
    }
    const tinygltf::BufferView& view = gm.bufferViews[viewIndex];
    if (view.buffer < 0 || view.buffer >= static_cast<int>(gm.buffers.size())) {
        error = "buffer index out of range";
        return false;
    }
    const auto& data = gm.buffers[view.buffer].data;
    const size_t elementSize = static_cast<size_t>(ComponentSize(componentType)) * components;
    // A stride of 0 means the elements are packed tightly. Otherwise the stride is the distance
    // between element starts, as in interleaved vertices. It cannot be 0 once the elementSize test
    // below has passed, so the later division is well defined.
    const size_t stride = view.byteStride ? view.byteStride : elementSize;
    if (elementSize == 0) {
        error = "unknown component type";
        return false;
    }
    // Has to come before the range test, where count - 1 would wrap around for a count of 0.
    if (count == 0) return true;
    // Every sum is checked before it is formed: offsets near the top of size_t must not wrap around.
    const size_t size = data.size();
    // The last element needs only its own size, not a full stride. With a view of 100 bytes,
    // offset 4, elements of 12 and stride 16, (100 - 4 - 12) / 16 = 5, so up to 6 elements fit:
    // the sixth starts at 84 and ends at 96. The earlier conditions guarantee that none of these
    // subtractions goes below zero.
    if (view.byteOffset > size || view.byteLength > size - view.byteOffset || offset > view.byteLength ||
        elementSize > view.byteLength - offset || count - 1 > (view.byteLength - offset - elementSize) / stride) {
        error = "accessor reads past the end of its buffer";
        return false;
    }
    const unsigned char* base = data.data() + view.byteOffset + offset;
    const size_t componentSize = static_cast<size_t>(ComponentSize(componentType));
    for (size_t i = 0; i < count; ++i)
        for (int c = 0; c < components; ++c)
            out[outStart + i * components + c] =
                ReadComponent(base + i * stride + c * componentSize, componentType, normalized);
    return true;
}

// Reads a whole accessor into out as a flat list, so element i starts at out[i * components]. On
// success components is at least 1 and out holds exactly count * components values; callers divide
// by components on that promise. On failure error is set and out may be partly filled.
bool ReadAccessor(const tinygltf::Model& gm, int index, std::vector<double>& out, int& components, std::string& error) {
    if (index < 0 || index >= static_cast<int>(gm.accessors.size())) {
        error = "accessor index out of range";
        return false;
    }
    const tinygltf::Accessor& a = gm.accessors[index];
    components = ComponentCount(a.type);
    if (components == 0 || ComponentSize(a.componentType) == 0) {
        error = "accessor has an unknown type";
        return false;
    }
    // 67,108,864 elements at most, tested before the allocation so that a count taken from the
    // file cannot ask for an arbitrary amount of memory.
    if (a.count > (1u << 26)) {
        error = "accessor is too large";
        return false;
    }
    // Zeros are the starting values on purpose: an accessor without a buffer view consists of
    // zeros, with any sparse entries written over them afterwards.
    out.assign(a.count * components, 0.0);
    if (a.bufferView >= 0 &&
        !ReadView(gm, a.bufferView, a.byteOffset, a.count, components, a.componentType, a.normalized, out, 0, error))
        return false;
    if (a.sparse.isSparse) {
        // A sparse accessor replaces some of its own elements: never more than it has.
        if (a.sparse.count < 0 || static_cast<size_t>(a.sparse.count) > a.count) {
            error = "sparse count does not fit the accessor";
            return false;
        }
        if (a.sparse.indices.byteOffset < 0 || a.sparse.values.byteOffset < 0) {
            error = "sparse data has a negative offset";
            return false;
        }
        // The cast is only valid after the checks above have ruled out negative numbers, which
        // would turn into huge sizes.
        const size_t n = static_cast<size_t>(a.sparse.count);
        std::vector<double> indices(n);
        std::vector<double> values(n * components);
        if (!ReadView(gm, a.sparse.indices.bufferView, static_cast<size_t>(a.sparse.indices.byteOffset), n, 1,
                      a.sparse.indices.componentType, false, indices, 0, error) ||
            !ReadView(gm, a.sparse.values.bufferView, static_cast<size_t>(a.sparse.values.byteOffset), n, components,
                      a.componentType, a.normalized, values, 0, error))
            return false;
        for (size_t i = 0; i < n; ++i) {
            // Written as a negated range test so that NaN, which compares false with everything,
            // is refused too, before the conversion to an integer.
            if (!(indices[i] >= 0.0 && indices[i] < static_cast<double>(a.count))) {
                error = "sparse index out of range";
                return false;
            }
            const auto target = static_cast<size_t>(indices[i]);
            for (int c = 0; c < components; ++c) out[target * components + c] = values[i * components + c];
        }
    }
    return true;
}

// Buffers and images a glTF names by URI are read only from inside the assets folder (or, for a model outside
// it, from the model's own folder), with links followed: "../../secret.bin" or a link out is refused.
struct FileAccess {
    // Folder that AccessReadFile confines reads to. Load picks either the assets root or the
    // model's own folder.
    std::filesystem::path base;
};

// The loader also tries the working folder ("./name"): only absolute names (the model's folder joined to the
// uri) are looked at. A file that is there but leads outside the folder "exists", so that reading it is what
// refuses it, with a reason, rather than a "File not found".
bool AccessFileExists(const std::string& file, void*) {
    const std::filesystem::path path(file);
    std::error_code error;
    return path.is_absolute() && std::filesystem::is_regular_file(path, error);
}

// No shell expansion of names taken from a file. The loader's try in the working folder of an absolute uri
// (".//tmp/x.bin") is taken as that absolute name, so that reading it refuses it as outside the folder.
std::string AccessExpandPath(const std::string& file, void*) {
    if (file.starts_with(".//")) return file.substr(2);
    return file;
}

// Reads a file for tinygltf after two checks: it must lie inside the base folder and be within the
// size limit for its kind. A refusal returns false with a reason in err, which tinygltf may leave
// null.
bool AccessReadFile(std::vector<unsigned char>* out, std::string* err, const std::string& file, void* user) {
    // user is the address of the FileAccess local that Load passes with the callbacks, so that
    // object has to outlive the parsing.
    const auto& access = *static_cast<FileAccess*>(user);
    const std::filesystem::path path(file);
    if (!path.is_absolute() || !Resources::IsConfinedFile(path, access.base, false)) {
        if (err) *err = "outside the assets folder; refused";
        return false;
    }
    std::error_code error;
    // The size is looked up before anything is read, so an oversized file costs no memory. If the
    // size query itself fails, the open below decides. The shift turns bytes into megabytes:
    // 67,108,864 >> 20 is 64.
    if (const auto size = std::filesystem::file_size(path, error); !error && size > Resources::SizeLimit(path)) {
        if (err) *err = fmt::format("over the {} MB limit; refused", Resources::SizeLimit(path) >> 20);
        return false;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        if (err) *err = "cannot be read";
        return false;
    }
    out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// The callback set has a slot for writing; this one fills it and always fails, as the importer
// only reads.
bool AccessWriteFile(std::string* err, const std::string&, const std::vector<unsigned char>&, void*) {
    if (err) *err = "models are never written";
    return false;
}

// Images inside models: PNG only, decoded like every other texture (with its size limits).
bool DecodeModelImage(tinygltf::Image* image, const int, std::string* err, std::string*, int, int,
                      const unsigned char* bytes, int size, void*) {
    static constexpr unsigned char kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // The length test must come first, since the comparison reads eight bytes.
    if (size < 8 || std::memcmp(bytes, kPng, 8) != 0) {
        if (err) *err += "image '" + image->name + "' is not a PNG\n";
        return false;
    }
    // The 1 by 1 size is only a starting point; the real width and height are read back after
    // LoadImage has decoded the bytes.
    Texture texture(1, 1, TextureFormat::RGBA32);
    if (!texture.LoadImage(std::span<const std::uint8_t>(bytes, static_cast<size_t>(size)))) {
        if (err) *err += "image '" + image->name + "' cannot be decoded\n";
        return false;
    }
    const int w = texture.Width(), h = texture.Height();
    const auto& raw = texture.RawData();
    image->width = w;
    image->height = h;
    // Reported as four 8-bit channels whatever the PNG contained, because the pixels are copied
    // from an RGBA texture. ToTexture uses these fields to work out its offsets.
    image->component = 4;
    image->bits = 8;
    image->pixel_type = TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE;
    image->image.resize(static_cast<size_t>(w) * h * 4);
    // Our rows go bottom-up, glTF's top-down.
    for (int y = 0; y < h; ++y)
        std::memcpy(image->image.data() + static_cast<size_t>(y) * w * 4,
                    raw.data() + static_cast<size_t>(h - 1 - y) * w * 4, static_cast<size_t>(w) * 4);
    return true;
}

// Modes other than clamp and mirror, including unknown numbers, become Repeat, which is also
// glTF's default.
TextureWrapMode WrapFrom(int gl) {
    switch (gl) {
        case TINYGLTF_TEXTURE_WRAP_CLAMP_TO_EDGE:
            return TextureWrapMode::Clamp;
        case TINYGLTF_TEXTURE_WRAP_MIRRORED_REPEAT:
            return TextureWrapMode::Mirror;
        default:
            return TextureWrapMode::Repeat;
    }
}

}  // namespace

// Turns a parsed glTF document into a Model; every failure is a message, never a crash.
class GltfImporter {
public:
    // Keeps a reference to the parsed document, not a copy, so gm must stay alive and unchanged
    // for as long as the importer is used.
    GltfImporter(const tinygltf::Model& gm, std::string name) : m_gm(gm) {
        m_model = std::shared_ptr<Model>(new Model());
        m_model->m_name = std::move(name);
    }

    // The order matters: materials index m_textures, meshes built under BuildHierarchy index
    // m_materials, and clips need m_nodes and m_parents. The first failure stops the chain through
    // short-circuiting. Call it once per importer, as the lists are appended to and never cleared.
    std::shared_ptr<Model> Run(std::string& error) {
        // Set before any step runs, because Fail writes through this pointer.
        m_error = &error;
        if (!BuildTextures() || !BuildMaterials() || !BuildHierarchy() || !BuildClips()) return nullptr;
        return m_model;
    }

private:
    struct BuiltMesh {
        std::shared_ptr<const Mesh> mesh;
        std::vector<std::shared_ptr<const Material>> materials;  // one per submesh
    };

    // Stores the message and returns false, so a failing step can report and leave in one
    // statement.
    bool Fail(std::string message) {
        *m_error = std::move(message);
        return false;
    }

    // Adds exactly one entry per glTF texture, even when its image is unusable, so that a texture
    // index from the file is also an index into m_textures. Textures that share an image each get
    // their own copy of the pixels, since wrap and filter are set on the texture.
    bool BuildTextures() {
        for (size_t t = 0; t < m_gm.textures.size(); ++t) {
            const tinygltf::Texture& gt = m_gm.textures[t];
            std::shared_ptr<Texture> texture;
            if (gt.source >= 0 && gt.source < static_cast<int>(m_gm.images.size())) {
                const tinygltf::Image& image = m_gm.images[gt.source];
                texture = ToTexture(image);
            }
            // A missing or unusable image does not fail the model: a 1 by 1 placeholder takes its
            // slot and keeps the following indices right.
            if (!texture) texture = std::make_shared<Texture>(1, 1, TextureFormat::RGBA32);
            if (gt.sampler >= 0 && gt.sampler < static_cast<int>(m_gm.samplers.size())) {
                const tinygltf::Sampler& s = m_gm.samplers[gt.sampler];
                texture->SetWrapMode(WrapFrom(s.wrapS));
                texture->SetFilter(s.magFilter == TINYGLTF_TEXTURE_FILTER_NEAREST ? FilterMode::Point
                                                                                  : FilterMode::Bilinear);
            }
            // The image's name wins, then the texture's own, then one made from the index, such as
            // texture_3.
            if (texture->name.empty()) texture->name = gt.name.empty() ? "texture_" + std::to_string(t) : gt.name;
            m_textures.push_back(texture);
            m_model->m_textures.push_back(texture);
        }
        return true;
    }

    // Converts an image of 1 to 4 channels with 8 or 16 bits into a texture, or returns null when
    // its size is not positive or it holds fewer bytes than its size calls for. A 2 by 2 RGB image
    // with 8 bits needs 2 * 2 * 3 = 12 bytes.
    static std::shared_ptr<Texture> ToTexture(const tinygltf::Image& image) {
        const int w = image.width, h = image.height, comp = image.component;
        const int bytesPerChannel = image.bits == 16 ? 2 : 1;
        if (w <= 0 || h <= 0 || comp < 1 || comp > 4 ||
            image.image.size() < static_cast<size_t>(w) * h * comp * bytesPerChannel)
            return nullptr;
        auto texture =
            std::make_shared<Texture>(w, h, comp == 3 || comp == 1 ? TextureFormat::RGB24 : TextureFormat::RGBA32);
        texture->name = image.name;
        auto& raw = texture->RawData();
        for (int y = 0; y < h; ++y) {
            // glTF images go top-down; our rows go bottom-up.
            const unsigned char* src = image.image.data() + static_cast<size_t>(h - 1 - y) * w * comp * bytesPerChannel;
            for (int x = 0; x < w; ++x) {
                // Alpha starts opaque, so images with one or three channels need no further step
                // for it.
                std::uint8_t px[4] = {0, 0, 0, 255};
                for (int c = 0; c < comp; ++c) {
                    // 16-bit channels are little-endian; keep the high byte.
                    const size_t at = (static_cast<size_t>(x) * comp + c) * bytesPerChannel + (bytesPerChannel - 1);
                    // For the third channel (c = 2) of the second pixel (x = 1) in a 16-bit RGBA
                    // image, at is (1 * 4 + 2) * 2 + 1 = 13: the value sits in bytes 12 and 13,
                    // and 13 is the high one.
                    px[c] = src[at];
                }
                // One channel is grey: it is spread over red, green and blue.
                if (comp == 1) px[1] = px[2] = px[0];
                if (comp == 2) {
                    // Two channels are grey and alpha. Alpha has to be moved out of px[1] before
                    // the grey value overwrites it.
                    px[3] = px[1];
                    px[1] = px[2] = px[0];
                }
                // Four bytes are written per pixel for both texture formats, so the offset into
                // raw does not depend on the channel count of the source.
                std::memcpy(&raw[(static_cast<size_t>(y) * w + x) * 4], px, 4);
            }
        }
        return texture;
    }

    // Makes one material per glTF material, in file order, so BuildMesh can use a primitive's
    // material index directly. A base colour without exactly four factors, or a texture index out
    // of range, leaves the Material's own default in place.
    bool BuildMaterials() {
        for (size_t m = 0; m < m_gm.materials.size(); ++m) {
            const tinygltf::Material& gm = m_gm.materials[m];
            auto material = std::make_shared<Material>();
            material->name = gm.name.empty() ? "material_" + std::to_string(m) : gm.name;
            const auto& factor = gm.pbrMetallicRoughness.baseColorFactor;
            if (factor.size() == 4)
                material->baseColor = glm::vec4(static_cast<float>(factor[0]), static_cast<float>(factor[1]),
                                                static_cast<float>(factor[2]), static_cast<float>(factor[3]));
            const int textureIndex = gm.pbrMetallicRoughness.baseColorTexture.index;
            if (textureIndex >= 0 && textureIndex < static_cast<int>(m_textures.size()))
                material->baseColorTexture = m_textures[textureIndex];
            material->transparent = gm.alphaMode == "BLEND";
            // The cutoff is copied only for MASK; for other modes the file's value has no meaning
            // and the Material keeps its default.
            if (gm.alphaMode == "MASK") material->alphaCutoff = static_cast<float>(gm.alphaCutoff);
            material->doubleSided = gm.doubleSided;
            material->unlit = gm.extensions.count("KHR_materials_unlit") > 0;
            m_materials.push_back(material);
            m_model->m_materials.push_back(material);
        }
        return true;
    }

    // Material for primitives that name none or a bad index. It is made on first use and then
    // shared, so a model that never needs it does not list it. It goes into the model's list but
    // not into m_materials, whose positions must keep matching the glTF indices.
    std::shared_ptr<const Material> DefaultMaterial() {
        if (!m_defaultMaterial) {
            auto material = std::make_shared<Material>();
            material->name = "default";
            m_defaultMaterial = material;
            m_model->m_materials.push_back(material);
        }
        return m_defaultMaterial;
    }

    // Builds the object tree below a prototype root in two passes, first the nodes and then the
    // renderers. Only one scene is built: the default one if its index is valid, otherwise the
    // first.
    bool BuildHierarchy() {
        Engine& engine = Engine::Current();
        m_model->m_root = SceneObject::NewPrototype(m_model->m_name);
        std::vector<int> roots;
        if (!m_gm.scenes.empty()) {
            const int scene = m_gm.defaultScene >= 0 && m_gm.defaultScene < static_cast<int>(m_gm.scenes.size())
                                  ? m_gm.defaultScene
                                  : 0;
            roots = m_gm.scenes[scene].nodes;
        } else {
            // Without scenes, the roots are the nodes that no other node lists as a child. With
            // four nodes where node 0 has children 1 and 2, the roots are 0 and 3. Child indices
            // out of range are skipped here and reported by BuildNode if it reaches them.
            std::vector<bool> isChild(m_gm.nodes.size(), false);
            for (const auto& node : m_gm.nodes)
                for (int c : node.children)
                    if (c >= 0 && c < static_cast<int>(isChild.size())) isChild[c] = true;
            for (size_t i = 0; i < m_gm.nodes.size(); ++i)
                if (!isChild[i]) roots.push_back(static_cast<int>(i));
        }
        // Sized for all nodes of the document, not just the scene's. An entry that is still null
        // after the walk means that the node is outside the chosen scene, which the mesh pass and
        // BuildClips test for.
        m_nodes.assign(m_gm.nodes.size(), nullptr);
        m_parents.assign(m_gm.nodes.size(), -1);
        for (int r : roots)
            if (!BuildNode(engine, r, m_model->m_root->GetNode(), -1, 0)) return false;
        // Renderers once every node exists: bones may sit anywhere in the tree.
        for (size_t i = 0; i < m_gm.nodes.size(); ++i)
            if (m_nodes[i] && !AttachMesh(static_cast<int>(i))) return false;
        return true;
    }

    // Deeper than any rig: a longer chain is a broken or hostile file, and would only cost memory and stack.
    static constexpr int kMaxDepth = 256;

    // Creates the object for one node, sets its local transform and recurses into its children.
    // Scene roots start at depth 0, so depths 0 to 255 are accepted.
    bool BuildNode(Engine& engine, int index, Node& parent, int parentIndex, int depth) {
        if (index < 0 || index >= static_cast<int>(m_gm.nodes.size())) return Fail("node index out of range");
        if (depth >= kMaxDepth) return Fail("the node hierarchy is deeper than " + std::to_string(kMaxDepth));
        // Also what ends a cycle: a node that is its own descendant is met again with its entry
        // already set.
        if (m_nodes[index]) return Fail("node " + std::to_string(index) + " appears twice in the hierarchy");
        const tinygltf::Node& gn = m_gm.nodes[index];
        const std::string name = gn.name.empty() ? "node_" + std::to_string(index) : gn.name;
        SceneObject& object = engine.CreateObject(name, &parent);
        Node& node = object.GetNode();
        // Recorded before the recursion into the children, as the duplicate check above depends on
        // it.
        m_nodes[index] = &node;
        m_parents[index] = parentIndex;

        if (gn.matrix.size() == 16) {
            glm::mat4 m;
            // glTF and glm both store matrices column by column, so the 16 numbers can be copied
            // in order.
            for (int i = 0; i < 16; ++i) glm::value_ptr(m)[i] = static_cast<float>(gn.matrix[i]);
            glm::vec3 scale, translation, skew;
            glm::vec4 perspective;
            glm::quat rotation;
            // Only translation, rotation and scale are kept; skew and perspective are dropped. A
            // matrix that cannot be decomposed leaves the transform the object was created with.
            if (glm::decompose(m, scale, rotation, translation, skew, perspective)) {
                node.SetLocalPosition(translation);
                node.SetLocalRotation(glm::normalize(rotation));
                node.SetLocalScale(scale);
            }
        } else {
            if (gn.translation.size() == 3)
                node.SetLocalPosition(glm::vec3(gn.translation[0], gn.translation[1], gn.translation[2]));
            if (gn.rotation.size() == 4)
                node.SetLocalRotation(
                    glm::normalize(glm::quat(static_cast<float>(gn.rotation[3]), static_cast<float>(gn.rotation[0]),
                                             static_cast<float>(gn.rotation[1]), static_cast<float>(gn.rotation[2]))));
            if (gn.scale.size() == 3) node.SetLocalScale(glm::vec3(gn.scale[0], gn.scale[1], gn.scale[2]));
        }
        for (int child : gn.children)
            if (!BuildNode(engine, child, node, index, depth + 1)) return false;
        return true;
    }

    // Gives a node's object the renderer for its mesh, skinned or plain; a node without a mesh is
    // left alone. Mesh and skin indices are checked here, and BuildMesh uses both without testing
    // them again.
    bool AttachMesh(int nodeIndex) {
        const tinygltf::Node& gn = m_gm.nodes[nodeIndex];
        if (gn.mesh < 0) return true;
        if (gn.mesh >= static_cast<int>(m_gm.meshes.size())) return Fail("mesh index out of range");
        const tinygltf::Skin* skin = nullptr;
        if (gn.skin >= 0) {
            if (gn.skin >= static_cast<int>(m_gm.skins.size())) return Fail("skin index out of range");
            skin = &m_gm.skins[gn.skin];
        }
        const BuiltMesh* built = BuildMesh(gn.mesh, gn.skin);
        if (!built) return false;
        const std::shared_ptr<const Mesh>& mesh = built->mesh;
        const std::vector<std::shared_ptr<const Material>>& materials = built->materials;

        SceneObject& object = m_nodes[nodeIndex]->Owner();
        if (skin) {
            auto& renderer = object.AddComponent<SkinnedMeshRenderer>();
            renderer.sharedMesh = mesh;
            renderer.sharedMaterials = materials;
            if (skin->joints.size() > SkinnedMeshRenderer::kMaxBones)
                Log::Warning("model '{}': skin '{}' has {} bones; only the first {} move the mesh", m_model->m_name,
                             skin->name, skin->joints.size(), SkinnedMeshRenderer::kMaxBones);
            // An unusable joint still adds a null bone. Vertices and inverse bind matrices refer
            // to bones by position in this list, so leaving one out would shift those after it.
            for (int joint : skin->joints)
                renderer.bones.emplace_back(joint >= 0 && joint < static_cast<int>(m_nodes.size()) ? m_nodes[joint]
                                                                                                   : nullptr);
            // The skin's skeleton node if it names one, otherwise its first joint. With neither,
            // root is -1 and rootBone is not set.
            const int root = skin->skeleton >= 0 ? skin->skeleton : (skin->joints.empty() ? -1 : skin->joints.front());
            if (root >= 0 && root < static_cast<int>(m_nodes.size())) renderer.rootBone = Ref<Node>(m_nodes[root]);
        } else {
            auto& renderer = object.AddComponent<MeshRenderer>();
            renderer.sharedMesh = mesh;
            renderer.sharedMaterials = materials;
        }
        return true;
    }

    // Which vertex attributes any primitive of a mesh has: every primitive then gets them, defaults where its own
    // are missing, so the vertex arrays stay parallel.
    struct MeshAttributes {
        bool normals = false, uvs = false, colors = false, skin = false;
    };

    // Joints and weights count only when one primitive has both, since neither is of use without
    // the other.
    static MeshAttributes AttributesOf(const tinygltf::Mesh& gm) {
        MeshAttributes any;
        for (const auto& p : gm.primitives) {
            any.normals |= p.attributes.count("NORMAL") > 0;
            any.uvs |= p.attributes.count("TEXCOORD_0") > 0;
            any.colors |= p.attributes.count("COLOR_0") > 0;
            any.skin |= p.attributes.count("JOINTS_0") > 0 && p.attributes.count("WEIGHTS_0") > 0;
        }
        return any;
    }

    // A mesh (one per glTF mesh and skin) with a material per submesh, read once and shared by every node using it.
    const BuiltMesh* BuildMesh(int meshIndex, int skinIndex) {
        // The skin is part of the key because the inverse bind matrices are stored in the mesh.
        // Mesh 2 used once with skin 0 and once without a skin (-1) therefore gives two entries
        // and two Mesh objects.
        const auto key = std::make_pair(meshIndex, skinIndex);
        if (auto it = m_meshCache.find(key); it != m_meshCache.end()) return &it->second;
        const tinygltf::Mesh& gm = m_gm.meshes[meshIndex];
        auto mesh = std::make_shared<Mesh>();
        mesh->name = gm.name.empty() ? "mesh_" + std::to_string(meshIndex) : gm.name;
        const MeshAttributes attributes = AttributesOf(gm);
        BuiltMesh built;
        for (const auto& p : gm.primitives) {
            // -1 is tinygltf's value for a mode that was not set, and glTF's default is triangles,
            // so it is accepted as such.
            if (p.mode != TINYGLTF_MODE_TRIANGLES && p.mode != -1) {
                Log::Warning("model '{}': mesh '{}' has a primitive that is not triangles; skipped", m_model->m_name,
                             mesh->name);
                continue;
            }
            if (!AppendPrimitive(p, attributes, *mesh)) return nullptr;
            // Pushed only after AppendPrimitive has added a submesh, and not for skipped
            // primitives, so that materials and submeshes keep matching positions.
            built.materials.push_back(p.material >= 0 && p.material < static_cast<int>(m_materials.size())
                                          ? m_materials[p.material]
                                          : DefaultMaterial());
        }
        // Normals are computed only if no primitive brings any. Where just some do, the others
        // have already received the default (0, 1, 0).
        if (!attributes.normals) mesh->RecalculateNormals();
        if (skinIndex >= 0 && !ReadInverseBindMatrices(m_gm.skins[skinIndex], *mesh)) return nullptr;
        mesh->RecalculateBounds();
        m_model->m_meshes.push_back(mesh);
        built.mesh = std::move(mesh);
        // The returned address stays valid while further meshes are added, because std::map does
        // not move its entries. A failed build returns earlier and leaves nothing in the cache.
        return &(m_meshCache[key] = std::move(built));
    }

    // One triangle primitive: its vertices appended to the mesh's arrays and its indices as a new submesh.
    bool AppendPrimitive(const tinygltf::Primitive& p, const MeshAttributes& attributes, Mesh& mesh) {
        auto pos = p.attributes.find("POSITION");
        if (pos == p.attributes.end()) return Fail("mesh '" + mesh.name + "' has a primitive without positions");
        std::string error;
        int components = 0;
        // A successful read with the wrong shape leaves error empty, which is how the message
        // tells the two failures apart.
        if (!ReadAccessor(m_gm, pos->second, m_data, components, error) || components != 3)
            return Fail("mesh '" + mesh.name + "' positions: " + (error.empty() ? "not VEC3" : error));
        // Index of this primitive's first vertex in the shared arrays; it must be taken before the
        // positions are appended.
        const size_t base = mesh.positions.size();
        const size_t count = m_data.size() / 3;
        // Indices are stored in 32 bits, so the mesh's vertices must stay within that range for
        // base + index to fit.
        if (base + count > 0xFFFFFFFFu) return Fail("mesh '" + mesh.name + "' is too large");
        for (size_t i = 0; i < count; ++i)
            mesh.positions.emplace_back(m_data[i * 3], m_data[i * 3 + 1], m_data[i * 3 + 2]);
        // By now the positions are copied out of m_data, which both calls overwrite with their own
        // accessors. count is passed along so that the other attributes and the indices can be
        // checked against it.
        return ReadVertexAttributes(p, attributes, count, mesh) && AppendIndices(p, base, count, mesh);
    }

    // Reads one attribute of `count` vertices, `store` taking each vertex's components; `fill` gives a vertex its
    // default when the primitive lacks the attribute.
    template <typename Store, typename Fill>
    bool ReadAttribute(const tinygltf::Primitive& p, const char* attribute, int minComponents, size_t count,
                       const Mesh& mesh, Store&& store, Fill&& fill) {
        auto it = p.attributes.find(attribute);
        if (it == p.attributes.end()) {
            for (size_t i = 0; i < count; ++i) fill();
            return true;
        }
        std::string error;
        int components = 0;
        // The order protects the division: components is at least 1 once the read has succeeded.
        // The count must match the positions exactly, or the parallel arrays would drift apart.
        if (!ReadAccessor(m_gm, it->second, m_data, components, error) || components < minComponents ||
            m_data.size() / components != count)
            return Fail("mesh '" + mesh.name + "' " + attribute + ": " +
                        (error.empty() ? "wrong type or count" : error));
        // Steps by the accessor's real component count, which may exceed the minimum, as with VEC4
        // colours. The pointer given to store points into m_data and is only good until the next
        // read.
        for (size_t i = 0; i < count; ++i) store(&m_data[i * components], components);
        return true;
    }

    // Appends count entries to each array the mesh as a whole uses, from the primitive's data or
    // from defaults. Arrays that no primitive needs stay empty.
    bool ReadVertexAttributes(const tinygltf::Primitive& p, const MeshAttributes& attributes, size_t count,
                              Mesh& mesh) {
        if (attributes.normals &&
            !ReadAttribute(
                p, "NORMAL", 3, count, mesh, [&](const double* v, int) { mesh.normals.emplace_back(v[0], v[1], v[2]); },
                [&] { mesh.normals.emplace_back(0.0f, 1.0f, 0.0f); }))
            return false;
        // glTF puts v = 0 at the top of the image; our textures count rows from the bottom.
        if (attributes.uvs &&
            !ReadAttribute(
                p, "TEXCOORD_0", 2, count, mesh, [&](const double* v, int) { mesh.uvs.emplace_back(v[0], 1.0 - v[1]); },
                [&] { mesh.uvs.emplace_back(0.0f, 0.0f); }))
            return false;
        // Colours may be VEC3 or VEC4; alpha is 1 when there is no fourth component. Vertices
        // without colours become white, which leaves a tint unchanged when multiplied.
        if (attributes.colors &&
            !ReadAttribute(
                p, "COLOR_0", 3, count, mesh,
                [&](const double* v, int n) { mesh.colors.emplace_back(v[0], v[1], v[2], n >= 4 ? v[3] : 1.0); },
                [&] { mesh.colors.emplace_back(1.0f); }))
            return false;
        if (!attributes.skin) return true;
        // A joint that is not a small whole number (NaN, negative, huge) points at bone 0.
        const auto joint = [](double j) { return static_cast<std::uint16_t>(j >= 0.0 && j < 65536.0 ? j : 0.0); };
        // Joints and weights are read one after the other because they share m_data. A primitive
        // lacking them gets bone 0 with weight 0 for its vertices.
        return ReadAttribute(
                   p, "JOINTS_0", 4, count, mesh,
                   [&](const double* v, int) {
                       mesh.joints.emplace_back(joint(v[0]), joint(v[1]), joint(v[2]), joint(v[3]));
                   },
                   [&] { mesh.joints.emplace_back(0, 0, 0, 0); }) &&
               ReadAttribute(
                   p, "WEIGHTS_0", 4, count, mesh,
                   [&](const double* v, int) { mesh.weights.emplace_back(v[0], v[1], v[2], v[3]); },
                   [&] { mesh.weights.emplace_back(0.0f); });
    }

    // The primitive's indices (or its vertices in order, without an index accessor), offset by where its vertices
    // start in the mesh, as a new submesh.
    bool AppendIndices(const tinygltf::Primitive& p, size_t base, size_t count, Mesh& mesh) {
        SubMesh sub;
        // Taken before any index is added; the count at the end is the growth since then. If the
        // first primitive has 36 indices and the second 6, the second submesh starts at 36 and has
        // 6.
        sub.indexStart = static_cast<std::uint32_t>(mesh.indices.size());
        if (p.indices >= 0) {
            std::string error;
            int components = 0;
            if (!ReadAccessor(m_gm, p.indices, m_data, components, error) || components != 1)
                return Fail("mesh '" + mesh.name + "' indices: " + (error.empty() ? "not SCALAR" : error));
            for (double d : m_data) {
                // Negated so NaN fails too: it is never converted to an integer.
                if (!(d >= 0.0 && d < static_cast<double>(count)))
                    return Fail("mesh '" + mesh.name + "' has an index past its vertices");
                // The file counts vertices within the primitive, the mesh across all of them:
                // index 5 of a primitive whose vertices start at 100 becomes 105.
                mesh.indices.push_back(static_cast<std::uint32_t>(base + static_cast<size_t>(d)));
            }
        } else {
            for (size_t i = 0; i < count; ++i) mesh.indices.push_back(static_cast<std::uint32_t>(base + i));
        }
        sub.indexCount = static_cast<std::uint32_t>(mesh.indices.size()) - sub.indexStart;
        mesh.submeshes.push_back(sub);
        return true;
    }

    // Fills one matrix per joint, in the skin's joint order. Without an accessor they stay
    // identity, as glTF defines. An accessor with spare matrices is accepted and the rest ignored;
    // one with too few fails: 20 joints need at least 320 values.
    bool ReadInverseBindMatrices(const tinygltf::Skin& skin, Mesh& mesh) {
        mesh.inverseBindMatrices.assign(skin.joints.size(), glm::mat4(1.0f));
        if (skin.inverseBindMatrices < 0) return true;
        std::string error;
        int components = 0;
        if (!ReadAccessor(m_gm, skin.inverseBindMatrices, m_data, components, error) || components != 16 ||
            m_data.size() / 16 < skin.joints.size())
            return Fail("skin '" + skin.name +
                        "' inverse bind matrices: " + (error.empty() ? "wrong type or count" : error));
        for (size_t j = 0; j < skin.joints.size(); ++j)
            for (int k = 0; k < 16; ++k)
                glm::value_ptr(mesh.inverseBindMatrices[j])[k] = static_cast<float>(m_data[j * 16 + k]);
        return true;
    }

    // Makes one clip per animation. Channels with an unsupported target, or a node outside the
    // built scene, are skipped, while broken samplers and key data fail the whole model. A clip
    // whose channels were all skipped is still added.
    bool BuildClips() {
        std::string error;
        std::vector<double> times, values;
        int components = 0;
        for (size_t a = 0; a < m_gm.animations.size(); ++a) {
            const tinygltf::Animation& ga = m_gm.animations[a];
            auto clip = std::make_shared<AnimationClip>();
            clip->name = ga.name.empty() ? "clip_" + std::to_string(a) : ga.name;
            for (const auto& gc : ga.channels) {
                ChannelTarget target;
                if (gc.target_path == "translation")
                    target = ChannelTarget::Translation;
                else if (gc.target_path == "rotation")
                    target = ChannelTarget::Rotation;
                else if (gc.target_path == "scale")
                    target = ChannelTarget::Scale;
                else
                    continue;  // morph weights: not supported
                if (gc.target_node < 0 || gc.target_node >= static_cast<int>(m_nodes.size()) ||
                    !m_nodes[gc.target_node])
                    continue;  // a node outside the scene
                if (gc.sampler < 0 || gc.sampler >= static_cast<int>(ga.samplers.size()))
                    return Fail("clip '" + clip->name + "' has a channel without a sampler");
                const tinygltf::AnimationSampler& s = ga.samplers[gc.sampler];
                // components is shared by both reads, so the shape of the times is checked before
                // the values replace it.
                if (!ReadAccessor(m_gm, s.input, times, components, error) || components != 1)
                    return Fail("clip '" + clip->name + "' key times: " + (error.empty() ? "not SCALAR" : error));
                if (!ReadAccessor(m_gm, s.output, values, components, error))
                    return Fail("clip '" + clip->name + "' key values: " + error);
                const int want = target == ChannelTarget::Rotation ? 4 : 3;
                const bool cubic = s.interpolation == "CUBICSPLINE";
                // Cubic splines store in-tangent, value, out-tangent per key: we keep the values, linearly.
                const size_t perKey = cubic ? 3 : 1;
                // Extra values are allowed, missing ones are not. Five cubic keys for a
                // translation need 15 VEC3 elements, five linear keys need 5.
                if (components != want || values.size() / components < times.size() * perKey)
                    return Fail("clip '" + clip->name + "' key values do not match the key times");
                AnimationChannel channel;
                channel.nodePath = PathOf(gc.target_node);
                channel.target = target;
                // STEP is the one special case; everything else, cubic splines included, plays as
                // linear.
                channel.interpolation = s.interpolation == "STEP" ? KeyInterpolation::Step : KeyInterpolation::Linear;
                float last = -std::numeric_limits<float>::infinity();
                for (size_t k = 0; k < times.size(); ++k) {
                    const float t = static_cast<float>(times[k]);
                    // Equal neighbouring times pass, only a step backwards fails. Starting from
                    // minus infinity accepts any first number, and the negated comparison also
                    // refuses NaN.
                    if (!(t >= last)) return Fail("clip '" + clip->name + "' key times are not increasing");
                    last = t;
                    channel.times.push_back(t);
                    // Picks the middle of the three elements stored per cubic key. For key 2 of a
                    // cubic rotation the offset is (2 * 3 + 1) * 4 = 28; for key 2 of a linear
                    // translation it is 2 * 3 = 6.
                    const double* v = &values[(k * perKey + (cubic ? 1 : 0)) * components];
                    // Only rotations have a fourth component to read; for the other targets the
                    // slot is filled with 0.
                    channel.values.emplace_back(v[0], v[1], v[2], want == 4 ? v[3] : 0.0);
                }
                clip->channels.push_back(std::move(channel));
            }
            // Comes after the channel loop, once the key times are in place.
            clip->RecalculateLength();
            m_model->m_clips.push_back(clip);
        }
        return true;
    }

    // "parent/child" names from the model's root, made only for the nodes clips animate.
    const std::string& PathOf(int index) {
        // A new entry starts empty and is filled in below, so one lookup serves both the hit and
        // the miss. The returned reference remains valid as the map grows, because unordered_map
        // keeps its elements in place.
        auto [it, added] = m_paths.try_emplace(index);
        if (!added) return it->second;
        std::vector<int> chain;
        // Walks from the node up to its scene root, whose parent is -1; the list is then read
        // backwards. A hand below an arm below a body is collected as hand, arm, body and comes
        // out as body/arm/hand. The model's own root object is not part of the path.
        for (int i = index; i >= 0; i = m_parents[i]) chain.push_back(i);
        std::string path;
        for (auto c = chain.rbegin(); c != chain.rend(); ++c) {
            const std::string& name = m_gm.nodes[*c].name;
            if (!path.empty()) path += '/';
            // The fallback must be the same as in BuildNode, or the path would not match the name
            // the object was given.
            path += name.empty() ? "node_" + std::to_string(*c) : name;
        }
        it->second = std::move(path);
        return it->second;
    }

    const tinygltf::Model& m_gm;
    std::shared_ptr<Model> m_model;
    // Points at the string passed to Run, so Fail may only be called while Run is active.
    std::string* m_error = nullptr;
    std::vector<std::shared_ptr<Texture>> m_textures;
    std::vector<std::shared_ptr<const Material>> m_materials;
    std::shared_ptr<const Material> m_defaultMaterial;
    // By glTF node index; null for nodes that were not built. The Node objects belong to the
    // object tree, not to this list.
    std::vector<Node*> m_nodes;
    // By glTF node index; -1 for scene roots and for nodes that were not built.
    std::vector<int> m_parents;
    std::unordered_map<int, std::string> m_paths;
    std::map<std::pair<int, int>, BuiltMesh> m_meshCache;  // by glTF mesh and skin
    std::vector<double> m_data;                            // an accessor's values, reused from read to read
};

// Reads the file and passes on three things drawn from its path: the stem as the model's name
// (ship.glb gives ship), the folder against which relative URIs are resolved, and a display name
// for log messages.
std::shared_ptr<Model> Model::LoadFromFile(const std::filesystem::path& file) {
    const std::string label = Resources::DisplayName(file);
    const auto bytes = Resources::ReadFileBytes(file);
    if (!bytes) {
        Log::FileFault(LogLevel::Error, label, "", "cannot be read");
        return nullptr;
    }
    return Load(*bytes, file.stem().string(), file.parent_path(), label);
}

std::shared_ptr<Model> Model::LoadFromMemory(std::span<const std::uint8_t> bytes, std::string name,
                                             const std::filesystem::path& baseDir) {
    // Copied before name is moved from in the call below, so the log label keeps its text.
    std::string label = name;
    return Load(bytes, std::move(name), baseDir, label);
}

// Common end of both loaders: checks the input, works out which folder may be read, parses, logs
// warnings and runs the importer. Returns null after logging the reason when any of this fails.
std::shared_ptr<Model> Model::Load(std::span<const std::uint8_t> bytes, std::string name,
                                   const std::filesystem::path& baseDir, const std::string& label) {
    const auto fail = [&](std::string_view what) -> std::shared_ptr<Model> {
        Log::FileFault(LogLevel::Error, label, "", what);
        return nullptr;
    };
    // BuildHierarchy creates its objects through Engine::Current(), so the test has to be made
    // before importing.
    if (!Engine::HasCurrent()) return fail("no engine exists to hold the model's objects");
    // The upper limit is 2,147,483,647 bytes, which keeps the casts to unsigned in the loader
    // calls from cutting the size short.
    if (bytes.empty() || bytes.size() > 0x7FFFFFFFu) return fail("empty or too large to be a model");
    // Copies keep the node paths of clips and the bone lists of skins right.
    RegisterMediaComponents();

    tinygltf::TinyGLTF loader;
    FileAccess access;
    std::string folderText;
    {
        std::error_code ignored;
        // Links are resolved on both sides before comparing, otherwise a linked folder could look
        // as if it were inside or outside the root when it is not.
        const auto root = std::filesystem::weakly_canonical(Resources::Root(), ignored);
        const auto folder = std::filesystem::weakly_canonical(std::filesystem::absolute(baseDir, ignored), ignored);
        const auto relative = folder.lexically_relative(root);
        // With root /game/assets, the folder /game/assets/ships gives the relative path ships and
        // counts as inside, while /game/other gives ../other and does not. An empty result means
        // that the paths have no relation, such as different drives.
        const bool inRoot = !relative.empty() && *relative.begin() != "..";
        access.base = inRoot ? root : folder;
        // The full folder path is what tinygltf joins to each URI, which yields the absolute names
        // that the file callbacks insist on.
        folderText = folder.string();
    }
    loader.SetFsCallbacks({AccessFileExists, AccessExpandPath, AccessReadFile, AccessWriteFile, &access});
    loader.SetImageLoader(DecodeModelImage, nullptr);
    tinygltf::Model gm;
    std::string err, warn;
    bool ok = false;
    try {
        // Binary glTF starts with these four characters. Anything else is tried as JSON text, and
        // the parser's own message explains the failure.
        const bool binary = bytes.size() >= 4 && std::memcmp(bytes.data(), "glTF", 4) == 0;
        if (binary)
            ok = loader.LoadBinaryFromMemory(&gm, &err, &warn, bytes.data(), static_cast<unsigned>(bytes.size()),
                                             folderText);
        else
            ok = loader.LoadASCIIFromString(&gm, &err, &warn, reinterpret_cast<const char*>(bytes.data()),
                                            static_cast<unsigned>(bytes.size()), folderText);
    } catch (const std::exception& e) {
        // An exception during parsing is turned into the same kind of failure as a false return,
        // so the reporting below handles both.
        err = e.what();
        ok = false;
    }
    if (!ok) {
        // Falls back to the warnings when there is no error text. Newlines become spaces so that
        // the reason fits on one log line.
        std::string reason = err.empty() ? warn : err;
        std::replace(reason.begin(), reason.end(), '\n', ' ');
        while (!reason.empty() && reason.back() == ' ') reason.pop_back();
        return fail(reason.empty() ? "not a glTF 2.0 file" : reason);
    }
    // What the reader let pass but left out (an image that is missing or not a PNG, say) is said, once a line.
    for (size_t start = 0; start < warn.size();) {
        // Without a final newline, find returns npos and min brings it down to the end of the
        // text. Empty lines are passed over, so "a", a blank line and "b" give two log entries.
        const size_t end = std::min(warn.find('\n', start), warn.size());
        if (end > start)
            Log::FileFault(LogLevel::Warning, label, "", std::string_view(warn).substr(start, end - start));
        start = end + 1;
    }
    std::string error;
    GltfImporter importer(gm, name);
    auto model = importer.Run(error);
    if (!model) return fail(error);
    return model;
}

// Linear search for an exact, case-sensitive name. If several clips share a name, the first in
// file order is returned; null means there is none.
std::shared_ptr<const AnimationClip> Model::FindClip(std::string_view clipName) const {
    for (const auto& clip : m_clips)
        if (clip->name == clipName) return clip;
    return nullptr;
}

}  // namespace engine
