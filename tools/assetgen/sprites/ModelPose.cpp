/*
 * Reads glTF figures and clips, poses them, and turns the posed skin into 2D silhouettes. LoadRig
 * and LoadClips fill plain structures; PoseRig turns a rig and a clip time into world matrices
 * indexed like the rig's nodes; SkinTriangles applies those to a mesh and returns a flat list with
 * three points a triangle, which TurnedAboutY can turn and DrawTriangles rasterises. Clips and
 * meshes refer to nodes by name, not index, so files exported apart can be combined as long as the
 * names agree.
 */
#include "tools/assetgen/sprites/ModelPose.h"

#include <tiny_gltf.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

namespace assetgen {

namespace {

// Every element of an accessor as floats (normalised integers scaled to 0..1), `components` per element.
bool ReadAccessor(const tinygltf::Model& model, int index, int components, std::vector<float>& out) {
    // An index of -1 stands for an absent attribute and returns false, so callers need no test of
    // their own. The component count must match exactly, and `out` is meaningful only on true.
    if (index < 0 || static_cast<size_t>(index) >= model.accessors.size()) return false;
    const tinygltf::Accessor& a = model.accessors[static_cast<size_t>(index)];
    if (tinygltf::GetNumComponentsInType(static_cast<uint32_t>(a.type)) != components) return false;
    if (a.bufferView < 0 || static_cast<size_t>(a.bufferView) >= model.bufferViews.size()) return false;
    const tinygltf::BufferView& view = model.bufferViews[static_cast<size_t>(a.bufferView)];
    if (view.buffer < 0 || static_cast<size_t>(view.buffer) >= model.buffers.size()) return false;
    const std::vector<unsigned char>& data = model.buffers[static_cast<size_t>(view.buffer)].data;
    const int size = tinygltf::GetComponentSizeInBytes(static_cast<uint32_t>(a.componentType));
    if (size <= 0) return false;
    const size_t stride = view.byteStride ? view.byteStride : static_cast<size_t>(size * components);
    const size_t start = view.byteOffset + a.byteOffset;
    // The last element needs its own size, not a full stride: 3 elements of 12 bytes at stride 16
    // end at 16 * 2 + 12 = 44, and a buffer may stop there.
    if (a.count > 0 && start + stride * (a.count - 1) + static_cast<size_t>(size * components) > data.size())
        return false;
    out.resize(a.count * static_cast<size_t>(components));
    for (size_t i = 0; i < a.count; ++i)
        for (int c = 0; c < components; ++c) {
            const unsigned char* p = data.data() + start + stride * i + static_cast<size_t>(size * c);
            float v = 0.0f;
            switch (a.componentType) {
                case TINYGLTF_COMPONENT_TYPE_FLOAT:
                    std::memcpy(&v, p, 4);
                    break;
                case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
                    v = static_cast<float>(*p) / (a.normalized ? 255.0f : 1.0f);
                    break;
                case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
                    uint16_t s;
                    std::memcpy(&s, p, 2);
                    v = static_cast<float>(s) / (a.normalized ? 65535.0f : 1.0f);
                    break;
                }
                case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
                    uint32_t u;
                    std::memcpy(&u, p, 4);
                    v = static_cast<float>(u);
                    break;
                }
                default:
                    return false;
            }
            out[i * static_cast<size_t>(components) + static_cast<size_t>(c)] = v;
        }
    return true;
}

bool LoadModel(const std::filesystem::path& file, tinygltf::Model& model, std::string& error) {
    tinygltf::TinyGLTF loader;
    // Icons need no textures.
    loader.SetImageLoader([](tinygltf::Image*, const int, std::string*, std::string*, int, int, const unsigned char*,
                             int, void*) { return true; },
                          nullptr);
    std::string warning;
    const std::string path = file.string();
    const bool binary = file.extension() == ".glb";
    const bool ok = binary ? loader.LoadBinaryFromFile(&model, &error, &warning, path)
                           : loader.LoadASCIIFromFile(&model, &error, &warning, path);
    if (!ok && error.empty()) error = "cannot read '" + path + "'";
    return ok;
}

// Scale applies first, then rotation, then translation, as glTF defines it: with no rotation,
// scale 2 and translation 1 take 3 to 7.
glm::mat4 Local(const Rig::Node& n) {
    return glm::translate(glm::mat4(1.0f), n.translation) * glm::mat4_cast(n.rotation) *
           glm::scale(glm::mat4(1.0f), n.scale);
}

// The channel's value at time t, held at the first or last key outside its range. Relies on
// LoadClips keeping as many values as times.
glm::vec4 Sample(const Clip::Channel& c, float t) {
    if (c.times.empty()) return glm::vec4(0.0f);
    if (t <= c.times.front()) return c.values.front();
    if (t >= c.times.back()) return c.values.back();
    // The checks above leave t strictly between the first and last keys, so hi is at least 1 and
    // within the list: times {0, 1, 2} and t = 1.25 give hi 2, lo 1 and u 0.25.
    const size_t hi = static_cast<size_t>(std::upper_bound(c.times.begin(), c.times.end(), t) - c.times.begin());
    const size_t lo = hi - 1;
    if (c.step) return c.values[lo];
    const float u = (t - c.times[lo]) / std::max(c.times[hi] - c.times[lo], 1e-6f);
    if (c.path == Clip::Channel::Path::Rotation) {
        const glm::vec4 a = c.values[lo], b = c.values[hi];
        // Keys hold x, y, z, w, but the glm::quat constructor takes w first. Slerp keeps the
        // result a unit rotation, where a plain mix would shorten it.
        const glm::quat q = glm::slerp(glm::quat(a.w, a.x, a.y, a.z), glm::quat(b.w, b.x, b.y, b.z), u);
        return {q.x, q.y, q.z, q.w};
    }
    return glm::mix(c.values[lo], c.values[hi], u);
}

}  // namespace

// Returns the first node of that name, or -1. Clips and garments find their nodes through it, so a
// duplicate name resolves to the earlier node.
int Rig::Find(const std::string& name) const {
    for (size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i].name == name) return static_cast<int>(i);
    return -1;
}

std::optional<Rig> LoadRig(const std::filesystem::path& file, std::string& error) {
    tinygltf::Model model;
    if (!LoadModel(file, model, error)) return std::nullopt;
    Rig rig;
    rig.nodes.resize(model.nodes.size());
    for (size_t i = 0; i < model.nodes.size(); ++i) {
        const tinygltf::Node& n = model.nodes[i];
        // Filled field by field, since a parent earlier in the file may already have set r.parent;
        // assigning a whole node would lose it.
        Rig::Node& r = rig.nodes[i];
        r.name = n.name;
        if (n.translation.size() == 3) r.translation = glm::vec3(n.translation[0], n.translation[1], n.translation[2]);
        if (n.rotation.size() == 4)
            r.rotation = glm::quat(static_cast<float>(n.rotation[3]), static_cast<float>(n.rotation[0]),
                                   static_cast<float>(n.rotation[1]), static_cast<float>(n.rotation[2]));
        if (n.scale.size() == 3) r.scale = glm::vec3(n.scale[0], n.scale[1], n.scale[2]);
        // glTF lists children, but PoseRig climbs from child to parent, so the link is turned
        // round here.
        for (int child : n.children)
            if (child >= 0 && static_cast<size_t>(child) < rig.nodes.size())
                rig.nodes[static_cast<size_t>(child)].parent = static_cast<int>(i);
    }
    // Nodes without both a mesh and a skin are passed over, so a file of plain meshes loads with
    // no parts; callers check for that themselves.
    for (const tinygltf::Node& n : model.nodes) {
        if (n.mesh < 0 || n.skin < 0 || static_cast<size_t>(n.mesh) >= model.meshes.size() ||
            static_cast<size_t>(n.skin) >= model.skins.size())
            continue;
        // Every skinned mesh of a figure uses the one skeleton; the first skin names the joints.
        const tinygltf::Skin& skin = model.skins[static_cast<size_t>(n.skin)];
        if (rig.jointNames.empty()) {
            // A bad joint index still gets a slot, since the vertices' joint numbers count
            // positions in this list.
            for (int j : skin.joints)
                rig.jointNames.push_back(j >= 0 && static_cast<size_t>(j) < model.nodes.size()
                                             ? model.nodes[static_cast<size_t>(j)].name
                                             : "");
            std::vector<float> ibm;
            if (skin.inverseBindMatrices >= 0 && ReadAccessor(model, skin.inverseBindMatrices, 16, ibm))
                for (size_t j = 0; j + 16 <= ibm.size(); j += 16) rig.inverseBind.push_back(glm::make_mat4(&ibm[j]));
            // Pads with identity when matrices are missing or too few, so that inverseBind[j]
            // exists for each joint name SkinTriangles visits.
            rig.inverseBind.resize(rig.jointNames.size(), glm::mat4(1.0f));
        }
        for (const tinygltf::Primitive& prim : model.meshes[static_cast<size_t>(n.mesh)].primitives) {
            if (prim.mode != TINYGLTF_MODE_TRIANGLES && prim.mode != -1) continue;
            SkinnedPart part;
            std::vector<float> pos, joints, weights, indices;
            const auto attr = [&](const char* name) {
                const auto it = prim.attributes.find(name);
                return it == prim.attributes.end() ? -1 : it->second;
            };
            if (!ReadAccessor(model, attr("POSITION"), 3, pos)) continue;
            const size_t count = pos.size() / 3;
            for (size_t v = 0; v < count; ++v) part.positions.emplace_back(pos[v * 3], pos[v * 3 + 1], pos[v * 3 + 2]);
            // Joints and weights are taken together or not at all; a part left without them keeps
            // its file positions in SkinTriangles.
            if (ReadAccessor(model, attr("JOINTS_0"), 4, joints) &&
                ReadAccessor(model, attr("WEIGHTS_0"), 4, weights) && joints.size() == count * 4 &&
                weights.size() == count * 4) {
                for (size_t v = 0; v < count; ++v) {
                    part.joints.emplace_back(
                        static_cast<uint32_t>(joints[v * 4]), static_cast<uint32_t>(joints[v * 4 + 1]),
                        static_cast<uint32_t>(joints[v * 4 + 2]), static_cast<uint32_t>(joints[v * 4 + 3]));
                    part.weights.emplace_back(weights[v * 4], weights[v * 4 + 1], weights[v * 4 + 2],
                                              weights[v * 4 + 3]);
                }
            }
            std::vector<float> colours;
            if (ReadAccessor(model, attr("COLOR_0"), 4, colours) && colours.size() == count * 4) {
                for (size_t v = 0; v < count; ++v)
                    part.colours.emplace_back(colours[v * 4], colours[v * 4 + 1], colours[v * 4 + 2],
                                              colours[v * 4 + 3]);
            } else if (ReadAccessor(model, attr("COLOR_0"), 3, colours) && colours.size() == count * 3) {
                for (size_t v = 0; v < count; ++v)
                    part.colours.emplace_back(colours[v * 3], colours[v * 3 + 1], colours[v * 3 + 2], 1.0f);
            }
            if (prim.indices >= 0 && ReadAccessor(model, prim.indices, 1, indices)) {
                for (float i : indices)
                    if (static_cast<size_t>(i) < count) part.triangles.push_back(static_cast<uint32_t>(i));
            } else {
                for (size_t i = 0; i < count; ++i) part.triangles.push_back(static_cast<uint32_t>(i));
            }
            // Drops a trailing partial triangle: 8 indices become 6. SkinTriangles and
            // TriangleColours need whole triples to stay in step with each other.
            part.triangles.resize(part.triangles.size() / 3 * 3);
            part.material = std::max(prim.material, 0);
            if (prim.material >= 0 && static_cast<size_t>(prim.material) < model.materials.size()) {
                const auto& f =
                    model.materials[static_cast<size_t>(prim.material)].pbrMetallicRoughness.baseColorFactor;
                if (f.size() == 4) part.colour = glm::vec4(f[0], f[1], f[2], f[3]);
            }
            rig.parts.push_back(std::move(part));
        }
    }
    return rig;
}

// Clips are keyed by name, and a later animation of the same name replaces the earlier. A channel
// that cannot be read, or that targets something other than translation, rotation or scale, is
// left out while the rest of the clip is kept.
std::optional<std::map<std::string, Clip>> LoadClips(const std::filesystem::path& file, std::string& error) {
    tinygltf::Model model;
    if (!LoadModel(file, model, error)) return std::nullopt;
    std::map<std::string, Clip> clips;
    for (const tinygltf::Animation& a : model.animations) {
        Clip clip;
        clip.name = a.name;
        for (const tinygltf::AnimationChannel& ch : a.channels) {
            if (ch.sampler < 0 || static_cast<size_t>(ch.sampler) >= a.samplers.size() || ch.target_node < 0 ||
                static_cast<size_t>(ch.target_node) >= model.nodes.size())
                continue;
            const tinygltf::AnimationSampler& s = a.samplers[static_cast<size_t>(ch.sampler)];
            Clip::Channel c;
            // Stored by name, so that a clip from one file can drive a rig from another whose node
            // order differs.
            c.node = model.nodes[static_cast<size_t>(ch.target_node)].name;
            int components = 3;
            if (ch.target_path == "rotation")
                c.path = Clip::Channel::Path::Rotation, components = 4;
            else if (ch.target_path == "translation")
                c.path = Clip::Channel::Path::Translation;
            else if (ch.target_path == "scale")
                c.path = Clip::Channel::Path::Scale;
            else
                continue;
            c.step = s.interpolation == "STEP";
            std::vector<float> values;
            if (!ReadAccessor(model, s.input, 1, c.times) || !ReadAccessor(model, s.output, components, values))
                continue;
            // Cubic splines carry tangents around each value; the value is the middle one.
            const bool cubic = s.interpolation == "CUBICSPLINE";
            // For a cubic vec3 a key holds 9 floats: in-tangent 0..2, value 3..5, out-tangent
            // 6..8. The tangents are dropped, so Sample blends such keys as linear ones.
            const size_t per = static_cast<size_t>(components) * (cubic ? 3 : 1);
            for (size_t k = 0; k + per <= values.size(); k += per) {
                const float* v = &values[k + (cubic ? static_cast<size_t>(components) : 0)];
                c.values.emplace_back(v[0], v[1], v[2], components == 4 ? v[3] : 0.0f);
            }
            // Sample uses positions found in `times` to index `values`, so the two must be equally
            // long; an empty channel has nothing to play.
            if (c.values.size() != c.times.size() || c.times.empty()) continue;
            clip.duration = std::max(clip.duration, c.times.back());
            clip.channels.push_back(std::move(c));
        }
        clips[clip.name] = std::move(clip);
    }
    return clips;
}

// Returns one world matrix per node, in the order of rig.nodes; a null clip gives the rest pose. A
// channel replaces just one of a node's translation, rotation and scale, and the others stay at
// rest. Channels for nodes this rig lacks are skipped.
std::vector<glm::mat4> PoseRig(const Rig& rig, const Clip* clip, float time) {
    std::vector<Rig::Node> nodes = rig.nodes;
    if (clip)
        for (const Clip::Channel& c : clip->channels) {
            const int i = rig.Find(c.node);
            if (i < 0) continue;
            const glm::vec4 v = Sample(c, time);
            Rig::Node& n = nodes[static_cast<size_t>(i)];
            switch (c.path) {
                case Clip::Channel::Path::Translation:
                    n.translation = glm::vec3(v);
                    break;
                case Clip::Channel::Path::Rotation:
                    n.rotation = glm::normalize(glm::quat(v.w, v.x, v.y, v.z));
                    break;
                case Clip::Channel::Path::Scale:
                    n.scale = glm::vec3(v);
                    break;
            }
        }
    std::vector<glm::mat4> world(nodes.size(), glm::mat4(1.0f));
    std::vector<bool> done(nodes.size(), false);
    // Parents may come after their children in a file; resolve each chain once.
    for (size_t i = 0; i < nodes.size(); ++i) {
        // Climbs from the node to the nearest finished ancestor or the root, then works back down,
        // so a parent's matrix is ready before its child's. If node 0 hangs from 2 and 2 from 5,
        // the chain is 0, 2, 5 and is resolved as 5, 2, 0. The size test ends the climb if the
        // parents form a loop.
        std::vector<size_t> chain;
        for (int n = static_cast<int>(i); n >= 0 && !done[static_cast<size_t>(n)] && chain.size() <= nodes.size();
             n = nodes[static_cast<size_t>(n)].parent)
            chain.push_back(static_cast<size_t>(n));
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            const int parent = nodes[*it].parent;
            world[*it] = (parent >= 0 ? world[static_cast<size_t>(parent)] : glm::mat4(1.0f)) * Local(nodes[*it]);
            done[*it] = true;
        }
    }
    return world;
}

// `world` must come from PoseRig on `skeleton`, whose node indexes pick the matrices. The mesh may
// be from another file, as joints are matched by name; that is how ItemArt puts a garment on the
// dancer.
std::vector<glm::vec3> SkinTriangles(const Rig& mesh, const Rig& skeleton, const std::vector<glm::mat4>& world,
                                     int onlyMaterial) {
    std::vector<glm::mat4> joints(mesh.jointNames.size(), glm::mat4(1.0f));
    for (size_t j = 0; j < joints.size(); ++j) {
        const int node = skeleton.Find(mesh.jointNames[j]);
        // The inverse bind matrix carries a vertex from the bind pose into the joint's space, and
        // the world matrix carries it on to the posed place. A joint the skeleton lacks keeps the
        // identity, so its share of a vertex stays where the mesh file has it.
        if (node >= 0) joints[j] = world[static_cast<size_t>(node)] * mesh.inverseBind[j];
    }
    std::vector<glm::vec3> out;
    for (const SkinnedPart& part : mesh.parts) {
        if (onlyMaterial >= 0 && part.material != onlyMaterial) continue;
        std::vector<glm::vec3> skinned(part.positions.size());
        for (size_t v = 0; v < part.positions.size(); ++v) {
            if (part.joints.empty()) {
                skinned[v] = part.positions[v];
                continue;
            }
            glm::mat4 m(0.0f);
            for (int k = 0; k < 4; ++k) {
                const uint32_t j = part.joints[v][k];
                if (j < joints.size()) m += joints[j] * part.weights[v][k];
            }
            skinned[v] = glm::vec3(m * glm::vec4(part.positions[v], 1.0f));
        }
        for (uint32_t i : part.triangles) out.push_back(skinned[i]);
    }
    return out;
}

// Walks parts and triangles in the same order and with the same filter as SkinTriangles, so colour
// t belongs to points 3t to 3t + 2. ClusterColours and ItemArt depend on that pairing.
std::vector<glm::vec4> TriangleColours(const Rig& mesh, int onlyMaterial) {
    std::vector<glm::vec4> out;
    for (const SkinnedPart& part : mesh.parts) {
        if (onlyMaterial >= 0 && part.material != onlyMaterial) continue;
        for (size_t i = 0; i + 2 < part.triangles.size(); i += 3) {
            // The mean of the corner colours is multiplied by the material colour: corners 0, 0.3
            // and 0.9 with a factor of 0.5 give 0.4 * 0.5 = 0.2. Without vertex colours the
            // material colour stands alone.
            glm::vec4 c = part.colour;
            if (!part.colours.empty())
                c *= (part.colours[part.triangles[i]] + part.colours[part.triangles[i + 1]] +
                      part.colours[part.triangles[i + 2]]) /
                     3.0f;
            out.push_back(c);
        }
    }
    return out;
}

// A positive angle swings +Z towards +X: 90 degrees take (0, 0, 1) to (1, 0, 0). Heights do not
// change.
std::vector<glm::vec3> TurnedAboutY(std::vector<glm::vec3> triangles, float degrees) {
    const glm::mat3 turn = glm::mat3(glm::rotate(glm::mat4(1.0f), glm::radians(degrees), glm::vec3(0, 1, 0)));
    for (glm::vec3& p : triangles) p = turn * p;
    return triangles;
}

float TellingMoment(const Rig& rig, const Clip& clip) {
    if (clip.duration <= 0.0f) return 0.0f;
    // How far the skin has moved, so a turned hand or foot counts as much as a moved joint.
    auto skin = [&](float t) { return SkinTriangles(rig, rig, PoseRig(rig, &clip, t)); };
    const std::vector<glm::vec3> start = skin(0.0f);
    float best = clip.duration * 0.5f, bestSpread = -1.0f;
    constexpr int kSamples = 36;
    for (int s = 0; s <= kSamples; ++s) {
        // 37 samples from 15% to 85% of the clip leave out its opening and closing poses: a 4
        // second clip is tried from 0.6 to 3.4 seconds.
        const float t = clip.duration * (0.15f + 0.7f * static_cast<float>(s) / kSamples);
        const std::vector<glm::vec3> now = skin(t);
        float spread = 0.0f;
        for (size_t i = 0; i < now.size() && i < start.size(); i += 3) spread += glm::length(now[i] - start[i]);
        // A later sample must win by a small margin, so rounding noise in a held pose does not
        // shift the choice. A clip with no movement gives the first sample, at 15%.
        if (spread > bestSpread * 1.0001f + 1e-6f) best = t, bestSpread = spread;
    }
    return best;
}

std::shared_ptr<DistanceField> DrawTriangles(const std::vector<glm::vec3>& triangles, const FrontView& view, int width,
                                             int height) {
    // Cells a quarter of a pixel wide give a finer outline: a 64 by 64 sprite is tested on a 256
    // by 256 grid, and DistanceField is told the factor.
    constexpr int kOversample = 4;
    const int w = width * kOversample, h = height * kOversample;
    std::vector<uint8_t> inside(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
    for (size_t t = 0; t + 2 < triangles.size(); t += 3) {
        glm::vec2 p[3];
        for (int k = 0; k < 3; ++k)
            p[k] = view.ToPixels(triangles[t + static_cast<size_t>(k)]) * static_cast<float>(kOversample);
        const float area = (p[1].x - p[0].x) * (p[2].y - p[0].y) - (p[2].x - p[0].x) * (p[1].y - p[0].y);
        // Three corners falling on one point would make each edge value 0 and pass both tests
        // below, filling the cells around that point.
        if (std::abs(area) < 1e-6f) continue;
        const int x0 = std::max(0, static_cast<int>(std::floor(std::min({p[0].x, p[1].x, p[2].x}))));
        const int x1 = std::min(w - 1, static_cast<int>(std::ceil(std::max({p[0].x, p[1].x, p[2].x}))));
        const int y0 = std::max(0, static_cast<int>(std::floor(std::min({p[0].y, p[1].y, p[2].y}))));
        const int y1 = std::min(h - 1, static_cast<int>(std::ceil(std::max({p[0].y, p[1].y, p[2].y}))));
        // Both windings count: a silhouette has no back faces.
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                const glm::vec2 c(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
                auto edge = [&](glm::vec2 a, glm::vec2 b) {
                    return (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
                };
                // Each value tells by its sign on which side of an edge the cell centre lies;
                // agreement of the three means inside. Zero counts as inside, so triangles sharing
                // an edge leave no gap between them.
                const float e0 = edge(p[0], p[1]), e1 = edge(p[1], p[2]), e2 = edge(p[2], p[0]);
                if ((e0 >= 0 && e1 >= 0 && e2 >= 0) || (e0 <= 0 && e1 <= 0 && e2 <= 0))
                    inside[static_cast<size_t>(y) * w + x] = 1;
            }
    }
    return std::make_shared<DistanceField>(w, h, kOversample, std::move(inside));
}

}  // namespace assetgen
