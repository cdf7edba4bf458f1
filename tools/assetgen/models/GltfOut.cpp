/*
 * Assembles a glTF 2.0 model in memory and writes it as one binary file. Builder packs vertex,
 * index, matrix and animation data into a single buffer and hands back index numbers, which the
 * free functions store in nodes, skins and animations. WriteGlb fixes the order: bone nodes come
 * first because skin joints and animation channels use a bone's number as its node number, then
 * skinned meshes, static meshes and clips. The scene collects root nodes along the way and joins
 * the model at the end, just before writing.
 */
#include "GltfOut.h"

#include <tiny_gltf.h>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <cstring>
#include <iostream>

namespace assetgen {

namespace {

// Appends to a model it does not own, which must outlive it. Each method returns the index of what
// it added or reused, and these stay valid because nothing is removed. Use one Builder per model:
// the constructor adds the buffer that View fills, and the material cache lives here.
class Builder {
public:
    explicit Builder(tinygltf::Model& model) : m_model(model) {
        m_model.buffers.emplace_back();
        m_model.asset.version = "2.0";
        m_model.asset.generator = "Encore assetgen";
    }

    // A tightly packed buffer view of raw bytes, 4-byte aligned.
    int View(const void* data, size_t bytes, int target) {
        // Padding goes in before the offset is taken, since glTF wants data aligned to its
        // component size. After 6 bytes of 16-bit indices, the next view starts at 8, and the
        // padding belongs to neither view's length.
        auto& buffer = m_model.buffers[0].data;
        while (buffer.size() % 4 != 0) buffer.push_back(0);
        tinygltf::BufferView view;
        view.buffer = 0;
        view.byteOffset = buffer.size();
        view.byteLength = bytes;
        // A target of 0 is passed for data that is neither vertices nor indices, such as bind
        // matrices and key times.
        view.target = target;
        const auto* p = static_cast<const unsigned char*>(data);
        buffer.insert(buffer.end(), p, p + bytes);
        m_model.bufferViews.push_back(view);
        return static_cast<int>(m_model.bufferViews.size() - 1);
    }

    // `values` is flat, so its length must be a multiple of `components`: 12 floats as VEC3 make 4
    // elements. Bounds are requested for positions and key times, where glTF requires them.
    int Floats(const std::vector<float>& values, int type, int components, int target, bool bounds) {
        tinygltf::Accessor a;
        a.bufferView = View(values.data(), values.size() * sizeof(float), target);
        a.componentType = TINYGLTF_COMPONENT_TYPE_FLOAT;
        a.type = type;
        a.count = values.size() / static_cast<size_t>(components);
        if (bounds) {
            // The seeds lie far outside any expected value, so the first element replaces them.
            // For the points (1, 2, 3) and (-1, 5, 0) the bounds become (-1, 2, 0) and (1, 5, 3).
            a.minValues.assign(static_cast<size_t>(components), 1e30);
            a.maxValues.assign(static_cast<size_t>(components), -1e30);
            for (size_t i = 0; i < a.count; ++i)
                for (int c = 0; c < components; ++c) {
                    const double v = values[i * static_cast<size_t>(components) + static_cast<size_t>(c)];
                    a.minValues[static_cast<size_t>(c)] = std::min(a.minValues[static_cast<size_t>(c)], v);
                    a.maxValues[static_cast<size_t>(c)] = std::max(a.maxValues[static_cast<size_t>(c)], v);
                }
        }
        m_model.accessors.push_back(a);
        return static_cast<int>(m_model.accessors.size() - 1);
    }

    // Takes four joint numbers per vertex, in the same vertex order as the weights.
    int Joints(const std::vector<std::uint16_t>& values) {
        tinygltf::Accessor a;
        a.bufferView = View(values.data(), values.size() * sizeof(std::uint16_t), TINYGLTF_TARGET_ARRAY_BUFFER);
        a.componentType = TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT;
        a.type = TINYGLTF_TYPE_VEC4;
        a.count = values.size() / 4;
        m_model.accessors.push_back(a);
        return static_cast<int>(m_model.accessors.size() - 1);
    }

    int Indices(const std::vector<std::uint32_t>& values, size_t vertexCount) {
        tinygltf::Accessor a;
        a.type = TINYGLTF_TYPE_SCALAR;
        a.count = values.size();
        // The vertex count decides, not the number of indices. With 65535 vertices the highest
        // index is 65534, which leaves out 65535, a value glTF forbids as an index because it
        // means primitive restart.
        if (vertexCount <= 65535) {
            // A temporary is enough because View copies the bytes.
            std::vector<std::uint16_t> shorts(values.begin(), values.end());
            a.bufferView = View(shorts.data(), shorts.size() * 2, TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER);
            a.componentType = TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT;
        } else {
            a.bufferView = View(values.data(), values.size() * 4, TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER);
            a.componentType = TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT;
        }
        m_model.accessors.push_back(a);
        return static_cast<int>(m_model.accessors.size() - 1);
    }

    // Creates a material on first use and reuses it afterwards, so the file lists just the
    // surfaces that occur, numbered in order of first use. The enum value indexes `m_materials`,
    // so a new Surface needs a larger array as well as a case here.
    int Material(Surface surface) {
        const int key = static_cast<int>(surface);
        if (m_materials[key] >= 0) return m_materials[key];
        tinygltf::Material m;
        // glTF multiplies the base colour by COLOR_0, so white lets the vertex colours through
        // unchanged.
        m.pbrMetallicRoughness.baseColorFactor = {1.0, 1.0, 1.0, 1.0};
        m.pbrMetallicRoughness.metallicFactor = 0.0;
        m.pbrMetallicRoughness.roughnessFactor = 0.5;
        switch (surface) {
            case Surface::Lit:
                m.name = "lit";
                break;
            case Surface::Glow:
                m.name = "glow";
                m.extensions["KHR_materials_unlit"] = tinygltf::Value(tinygltf::Value::Object());
                break;
            case Surface::Glass:
                m.name = "glass";
                m.alphaMode = "BLEND";
                m.doubleSided = true;
                m.extensions["KHR_materials_unlit"] = tinygltf::Value(tinygltf::Value::Object());
                break;
        }
        // glTF requires used extensions to be declared. Testing for an empty list is enough to
        // avoid duplicates while this is the one extension added; a second would need a test by
        // name.
        if (surface != Surface::Lit && m_model.extensionsUsed.empty())
            m_model.extensionsUsed.push_back("KHR_materials_unlit");
        m_model.materials.push_back(m);
        m_materials[key] = static_cast<int>(m_model.materials.size() - 1);
        return m_materials[key];
    }

    // Makes one primitive per part that has indices. `scale` multiplies positions alone, since a
    // uniform scale leaves normal directions as they are.
    int Mesh(const MeshData& data, bool skinned, float scale) {
        tinygltf::Mesh mesh;
        mesh.name = data.name;
        for (const Part& part : data.parts) {
            if (part.indices.empty()) continue;
            std::vector<float> positions, normals, colors, weights;
            std::vector<std::uint16_t> joints;
            for (const Vertex& v : part.vertices) {
                const glm::vec3 p = v.position * scale;
                positions.insert(positions.end(), {p.x, p.y, p.z});
                // Normalizing a zero vector would give NaN, so such a normal points up instead.
                const glm::vec3 n = glm::length(v.normal) > 0.0f ? glm::normalize(v.normal) : glm::vec3(0, 1, 0);
                normals.insert(normals.end(), {n.x, n.y, n.z});
                colors.insert(colors.end(), {v.color.r, v.color.g, v.color.b, v.color.a});
                if (skinned) {
                    for (int i = 0; i < 4; ++i) {
                        // Unused slots are written as joint 0 with weight 0, so whatever number
                        // the slot held never reaches the file. Weights are not rescaled here and
                        // must already sum to 1.
                        const bool used = v.skin.weights[static_cast<size_t>(i)] > 0.0f;
                        joints.push_back(static_cast<std::uint16_t>(used ? v.skin.joints[static_cast<size_t>(i)] : 0));
                        weights.push_back(used ? v.skin.weights[static_cast<size_t>(i)] : 0.0f);
                    }
                }
            }
            tinygltf::Primitive primitive;
            primitive.mode = TINYGLTF_MODE_TRIANGLES;
            primitive.attributes["POSITION"] =
                Floats(positions, TINYGLTF_TYPE_VEC3, 3, TINYGLTF_TARGET_ARRAY_BUFFER, true);
            primitive.attributes["NORMAL"] =
                Floats(normals, TINYGLTF_TYPE_VEC3, 3, TINYGLTF_TARGET_ARRAY_BUFFER, false);
            primitive.attributes["COLOR_0"] =
                Floats(colors, TINYGLTF_TYPE_VEC4, 4, TINYGLTF_TARGET_ARRAY_BUFFER, false);
            if (skinned) {
                primitive.attributes["JOINTS_0"] = Joints(joints);
                primitive.attributes["WEIGHTS_0"] =
                    Floats(weights, TINYGLTF_TYPE_VEC4, 4, TINYGLTF_TARGET_ARRAY_BUFFER, false);
            }
            primitive.indices = Indices(part.indices, part.vertices.size());
            primitive.material = Material(part.surface);
            mesh.primitives.push_back(primitive);
        }
        m_model.meshes.push_back(mesh);
        return static_cast<int>(m_model.meshes.size() - 1);
    }

private:
    tinygltf::Model& m_model;
    // Index of each surface's material in the model, or -1 until it is first needed.
    int m_materials[3] = {-1, -1, -1};
};

std::vector<double> Vec(const glm::vec3& v) {
    return {v.x, v.y, v.z};
}

// One node per bone, each bone a child of its parent; the root bone carries the figure's scale and is the scene's
// first root.
void AddBoneNodes(tinygltf::Model& model, tinygltf::Scene& scene, const Skeleton& skeleton, float rootScale) {
    // Expects an empty node list, so that node numbers equal bone numbers, and expects bone 0 to
    // be the root, because the scene is given node 0.
    for (const Bone& bone : skeleton.Bones()) {
        tinygltf::Node node;
        node.name = bone.name;
        if (bone.parent < 0) {
            // The root's own offset is not written; clips set its translation.
            if (rootScale != 1.0f) node.scale = {rootScale, rootScale, rootScale};
        } else {
            node.translation = Vec(bone.offset);
        }
        model.nodes.push_back(node);
    }
    // Children are linked in a second pass, once every parent's node exists, whatever order the
    // bones come in.
    for (size_t b = 0; b < skeleton.Bones().size(); ++b) {
        const int parent = skeleton.Bones()[b].parent;
        if (parent >= 0) model.nodes[static_cast<size_t>(parent)].children.push_back(static_cast<int>(b));
    }
    scene.nodes.push_back(0);
}

// The one skin over every bone, and a node for each skinned mesh bound to it.
void AddSkinnedMeshes(tinygltf::Model& model, Builder& builder, tinygltf::Scene& scene, const Skeleton& skeleton,
                      const GltfContent& content) {
    // Inverse bind matrices of the rest pose, the root's scale included.
    Pose rest;
    std::vector<glm::mat4> world = Solve(skeleton, rest);
    const glm::mat4 scale = glm::scale(glm::mat4(1.0f), glm::vec3(content.rootScale));
    std::vector<float> ibm;
    for (const glm::mat4& w : world) {
        // Mesh stores skinned vertices already scaled, so the bind matrix must undo the scale too.
        // With a root scale of 2, a vertex at height 1 is stored at 2; this matrix takes it into
        // unscaled bone space, and the scaled root brings it back to 2. Change the two together.
        const glm::mat4 inv = glm::inverse(scale * w);
        // Both glm and glTF store matrices by column, so the 16 floats are copied without
        // transposing.
        ibm.insert(ibm.end(), glm::value_ptr(inv), glm::value_ptr(inv) + 16);
    }
    tinygltf::Skin skin;
    skin.name = "skeleton";
    skin.skeleton = 0;
    for (size_t b = 0; b < skeleton.Bones().size(); ++b) skin.joints.push_back(static_cast<int>(b));
    skin.inverseBindMatrices = builder.Floats(ibm, TINYGLTF_TYPE_MAT4, 16, 0, false);
    model.skins.push_back(skin);
    for (const MeshData& mesh : content.skinned) {
        tinygltf::Node node;
        node.name = mesh.name;
        node.mesh = builder.Mesh(mesh, true, content.rootScale);
        node.skin = 0;
        model.nodes.push_back(node);
        scene.nodes.push_back(static_cast<int>(model.nodes.size() - 1));
    }
}

// A scene root for each static mesh, at its position.
void AddStaticMeshes(tinygltf::Model& model, Builder& builder, tinygltf::Scene& scene,
                     const std::vector<StaticNode>& statics) {
    for (const StaticNode& s : statics) {
        tinygltf::Node node;
        node.name = s.name;
        // Static meshes are not under the root bone and ignore the figure's scale.
        node.mesh = builder.Mesh(s.mesh, false, 1.0f);
        if (s.position != glm::vec3(0.0f)) node.translation = Vec(s.position);
        model.nodes.push_back(node);
        scene.nodes.push_back(static_cast<int>(model.nodes.size() - 1));
    }
}

// A clip as one animation: a rotation channel per bone (the head's nub has none), the root's and the pelvis's
// translations, all sampled at the clip's frame times.
void AddClip(tinygltf::Model& model, Builder& builder, const Skeleton& skeleton, const Clip& clip) {
    tinygltf::Animation animation;
    animation.name = clip.name;
    std::vector<float> times;
    // Frame 15 at 30 fps lands at 0.5 s, and a clip of n frames lasts (n - 1) / fps.
    for (size_t i = 0; i < clip.frames.size(); ++i) times.push_back(static_cast<float>(i) / clip.fps);
    // All channels share this one time accessor, so each must supply exactly one value per frame.
    const int input = builder.Floats(times, TINYGLTF_TYPE_SCALAR, 1, 0, true);
    auto channel = [&](int node, const char* path, const std::vector<float>& values, int type) {
        tinygltf::AnimationSampler sampler;
        sampler.input = input;
        sampler.output = builder.Floats(values, type, type == TINYGLTF_TYPE_VEC4 ? 4 : 3, 0, false);
        sampler.interpolation = "LINEAR";
        animation.samplers.push_back(sampler);
        tinygltf::AnimationChannel c;
        c.sampler = static_cast<int>(animation.samplers.size() - 1);
        c.target_node = node;
        c.target_path = path;
        animation.channels.push_back(c);
    };
    for (int b = 0; b < kBoneCount; ++b) {
        if (b == kHeadNub) continue;
        std::vector<float> values;
        for (const Pose& pose : clip.frames) {
            // glTF wants unit quaternions in x, y, z, w order, whereas glm's constructor takes w
            // first.
            const glm::quat q = glm::normalize(pose.rotation[static_cast<size_t>(b)]);
            values.insert(values.end(), {q.x, q.y, q.z, q.w});
        }
        channel(b, "rotation", values, TINYGLTF_TYPE_VEC4);
    }
    std::vector<float> root, pelvis;
    for (const Pose& pose : clip.frames) {
        root.insert(root.end(), {pose.rootPosition.x, pose.rootPosition.y, pose.rootPosition.z});
        // An animated translation replaces the node's own, so the rest offset has to be added back
        // or the pelvis would drop to the root. It is scaled by the root node above it; the root's
        // translation is not, because a node's scale does not affect its own translation.
        const glm::vec3 p = skeleton[kPelvis].offset + pose.pelvisOffset;
        pelvis.insert(pelvis.end(), {p.x, p.y, p.z});
    }
    channel(kRoot, "translation", root, TINYGLTF_TYPE_VEC3);
    channel(kPelvis, "translation", pelvis, TINYGLTF_TYPE_VEC3);
    model.animations.push_back(animation);
}

// The binary file: the JSON chunk and the buffer, embedded, the buffer padded to whole words.
bool WriteFile(tinygltf::Model& model, const std::filesystem::path& file) {
    // Rounds up to a multiple of 4, as binary glTF chunks require: 10 bytes become 12.
    model.buffers[0].data.resize((model.buffers[0].data.size() + 3) / 4 * 4, 0);
    std::error_code ec;
    // An error here is not reported by itself; if the folder is unusable, the write below fails
    // and returns false.
    std::filesystem::create_directories(file.parent_path(), ec);
    tinygltf::TinyGLTF writer;
    // The flags embed images and buffers, turn off pretty printing and choose the binary form.
    if (!writer.WriteGltfSceneToFile(&model, file.string(), true, true, false, true)) {
        std::cerr << "assetgen: cannot write " << file.string() << "\n";
        return false;
    }
    return true;
}

}  // namespace

// Skinned meshes and clips need `content.skeleton` set, because both refer to bones by node
// number. Clips without frames are skipped, as glTF has no empty accessors.
bool WriteGlb(const std::filesystem::path& file, const Skeleton& skeleton, const GltfContent& content) {
    tinygltf::Model model;
    Builder builder(model);
    tinygltf::Scene scene;
    scene.name = file.stem().string();
    // Nodes, skin, accessors and buffer views are numbered in the order they are added: bones first.
    if (content.skeleton) AddBoneNodes(model, scene, skeleton, content.rootScale);
    if (!content.skinned.empty()) AddSkinnedMeshes(model, builder, scene, skeleton, content);
    AddStaticMeshes(model, builder, scene, content.statics);
    for (const Clip& clip : content.clips)
        if (!clip.frames.empty()) AddClip(model, builder, skeleton, clip);
    // The scene is copied into the model, so this has to follow every step that adds root nodes.
    model.scenes.push_back(scene);
    model.defaultScene = 0;
    return WriteFile(model, file);
}

}  // namespace assetgen
