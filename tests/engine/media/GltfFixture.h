/*
 * Builds complete glTF documents in memory, so tests need no model files of their own. GltfDoc
 * gathers raw data in one binary block and describes each piece in JSON; SkinnedModel adds nodes,
 * mesh, skin and clips that refer to those pieces by index. Text() or Write() comes last and
 * embeds the block. The indices tie the parts together, so reordering nodes or joints means
 * changing every place that names them.
 */
#pragma once
// Small glTF files written by the tests themselves: a two-bone skeleton ("Bip001" with child "Bone1" one unit
// up) and a skinned mesh on it, optionally with clips. Buffers are embedded as base64 data URIs.
#include <nlohmann/json.hpp>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fixture {

// Packs three bytes into 24 bits and emits them as four 6-bit characters. A remainder of one or
// two bytes is padded with '=' to a full group: the single byte 77 gives the values 19 and 16,
// hence "TQ==". Empty input gives an empty string.
inline std::string Base64(const std::vector<std::uint8_t>& bytes) {
    static const char* table = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    // Written as i + 2 < size because size() - 2 is unsigned and would wrap round for fewer than
    // two bytes.
    for (; i + 2 < bytes.size(); i += 3) {
        const unsigned v = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
        out += table[(v >> 18) & 63];
        out += table[(v >> 12) & 63];
        out += table[(v >> 6) & 63];
        out += table[v & 63];
    }
    if (i + 1 == bytes.size()) {
        const unsigned v = bytes[i] << 16;
        out += table[(v >> 18) & 63];
        out += table[(v >> 12) & 63];
        out += "==";
    } else if (i + 2 == bytes.size()) {
        const unsigned v = (bytes[i] << 16) | (bytes[i + 1] << 8);
        out += table[(v >> 18) & 63];
        out += table[(v >> 12) & 63];
        out += table[(v >> 6) & 63];
        out += '=';
    }
    return out;
}

// Collects binary data and accessors for one glTF document.
class GltfDoc {
public:
    // Open to callers, who add nodes, meshes and the rest directly. The buffers entry is filled in
    // by Text().
    nlohmann::json json = {{"asset", {{"version", "2.0"}}}};

    // Appends the values to the binary block with one buffer view and one accessor, and returns
    // the accessor's index for use elsewhere in the document. count is in elements, not numbers:
    // eight values of type "VEC4" are a count of 2. componentType has to match T, as the bytes are
    // copied unchanged.
    template <typename T>
    int Accessor(const std::vector<T>& values, int componentType, const char* type, size_t count) {
        while (m_bin.size() % 4) m_bin.push_back(0);
        // Read after the padding, so each view starts on a multiple of 4. Six bytes of 16-bit
        // indices would otherwise leave the floats after them misaligned, which glTF forbids.
        const size_t offset = m_bin.size();
        const size_t bytes = values.size() * sizeof(T);
        m_bin.resize(offset + bytes);
        std::memcpy(m_bin.data() + offset, values.data(), bytes);
        // The first push_back turns the missing entry into an array, so neither list needs setting
        // up.
        json["bufferViews"].push_back({{"buffer", 0}, {"byteOffset", offset}, {"byteLength", bytes}});
        json["accessors"].push_back({{"bufferView", json["bufferViews"].size() - 1},
                                     {"componentType", componentType},
                                     {"type", type},
                                     {"count", count}});
        return static_cast<int>(json["accessors"].size()) - 1;
    }
    // perElement must agree with type, 3 for "VEC3" or 16 for "MAT4", since the count is derived
    // from it.
    int Floats(const std::vector<float>& v, const char* type, int perElement) {
        return Accessor(v, 5126, type, v.size() / perElement);
    }

    std::string Text() const {
        // Works on a copy, so the document can still be extended and written again with a buffer
        // entry that fits.
        nlohmann::json doc = json;
        doc["buffers"] = nlohmann::json::array(
            {{{"byteLength", m_bin.size()}, {"uri", "data:application/octet-stream;base64," + Base64(m_bin)}}});
        return doc.dump();
    }
    void Write(const std::filesystem::path& file) const {
        std::filesystem::create_directories(file.parent_path());
        // The temporary stream closes at the end of the statement, so a test can load the file
        // straight away.
        std::ofstream(file, std::ios::binary) << Text();
    }

private:
    std::vector<std::uint8_t> m_bin;
};

// Both channels share times, so a list that isn't empty needs one entry per time.
struct ClipKeys {
    std::string name;
    std::vector<float> times;
    std::vector<float> bone1RotationZDegrees;  // Bone1's local rotation about Z per key (empty: no channel)
    std::vector<glm::vec3> rootTranslation;    // Bip001's local position per key (empty: no channel)
    bool stepTranslation = false;
};

// The skeleton, a skinned mesh named `meshObject` whose vertices are bound rigidly to bone 0 or bone 1, and clips.
inline GltfDoc SkinnedModel(const std::string& meshObject, const std::vector<glm::vec3>& positions,
                            const std::vector<int>& boneOfVertex, const std::vector<ClipKeys>& clips = {},
                            glm::vec4 baseColor = glm::vec4(1.0f)) {
    GltfDoc doc;
    auto& j = doc.json;
    j["scene"] = 0;
    // Only roots are listed: the skeleton's and the mesh node. Bone1 is reached as a child of
    // Bip001.
    j["scenes"] = {{{"nodes", {0, 2}}}};
    // Positions in this list are the node indices 0, 1 and 2 used by the scene, the skin's joints
    // and the animation targets.
    j["nodes"] = {{{"name", "Bip001"}, {"children", {1}}},
                  {{"name", "Bone1"}, {"translation", {0.0, 1.0, 0.0}}},
                  {{"name", meshObject}, {"mesh", 0}, {"skin", 0}}};

    std::vector<float> pos, weights;
    std::vector<std::uint16_t> joints;
    std::vector<std::uint16_t> indices;
    for (size_t i = 0; i < positions.size(); ++i) {
        pos.insert(pos.end(), {positions[i].x, positions[i].y, positions[i].z});
        // Each vertex has four joint slots, but only the first carries weight, so it follows one
        // bone rigidly. boneOfVertex needs an entry of 0 or 1 for every position.
        joints.insert(joints.end(), {static_cast<std::uint16_t>(boneOfVertex[i]), 0, 0, 0});
        weights.insert(weights.end(), {1.0f, 0.0f, 0.0f, 0.0f});
        // The vertices are used in order, three to a triangle. The loop below repeats the last
        // index to fill up the final triangle: four vertices give 0 1 2 3 3 3, where the last
        // triangle has no area.
        indices.push_back(static_cast<std::uint16_t>(i));
    }
    while (indices.size() % 3) indices.push_back(indices.back());
    const int posAcc = doc.Floats(pos, "VEC3", 3);
    const int jointAcc = doc.Accessor(joints, 5123, "VEC4", positions.size());
    const int weightAcc = doc.Floats(weights, "VEC4", 4);
    const int indexAcc = doc.Accessor(indices, 5123, "SCALAR", indices.size());
    nlohmann::json primitive = nlohmann::json::object();
    primitive["attributes"] = {{"POSITION", posAcc}, {"JOINTS_0", jointAcc}, {"WEIGHTS_0", weightAcc}};
    primitive["indices"] = indexAcc;
    primitive["material"] = 0;
    nlohmann::json mesh = nlohmann::json::object();
    mesh["name"] = meshObject + "_mesh";
    // array() is spelled out because a brace list with one element could also be read as a copy of
    // that element.
    mesh["primitives"] = nlohmann::json::array({primitive});
    j["meshes"] = nlohmann::json::array({mesh});
    nlohmann::json material = nlohmann::json::object();
    material["name"] = meshObject + "_material";
    material["pbrMetallicRoughness"]["baseColorFactor"] = {baseColor.r, baseColor.g, baseColor.b, baseColor.a};
    j["materials"] = nlohmann::json::array({material});
    // Bind pose: Bip001 at the origin, Bone1 one unit up.
    std::vector<float> ibm = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0,  0, 1,  //
                              1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -1, 0, 1};
    // glTF stores matrices column by column, so the translation sits in the last four numbers. The
    // -1 undoes Bone1's bind height: a vertex at y 1.5 is at 0.5 in the bone's own space.
    const int ibmAcc = doc.Floats(ibm, "MAT4", 16);
    // The joint numbers stored in the vertices index this list, not the nodes; here the two happen
    // to agree.
    j["skins"] = {{{"joints", {0, 1}}, {"skeleton", 0}, {"inverseBindMatrices", ibmAcc}}};

    for (const ClipKeys& clip : clips) {
        nlohmann::json anim = {
            {"name", clip.name}, {"channels", nlohmann::json::array()}, {"samplers", nlohmann::json::array()}};
        const int timeAcc = doc.Floats(clip.times, "SCALAR", 1);
        if (!clip.bone1RotationZDegrees.empty()) {
            std::vector<float> q;
            for (float deg : clip.bone1RotationZDegrees) {
                const glm::quat r = glm::angleAxis(glm::radians(deg), glm::vec3(0, 0, 1));
                // glTF wants x, y, z, w, whereas glm's constructor takes w first. A turn of 90
                // degrees is written as about 0, 0, 0.707, 0.707.
                q.insert(q.end(), {r.x, r.y, r.z, r.w});
            }
            // No interpolation is given, which in glTF means LINEAR.
            anim["samplers"].push_back({{"input", timeAcc}, {"output", doc.Floats(q, "VEC4", 4)}});
            // The sampler has to be added first, as size() - 1 picks the one just pushed. The
            // index therefore stays right when a clip has only one of the two channels.
            anim["channels"].push_back(
                {{"sampler", anim["samplers"].size() - 1}, {"target", {{"node", 1}, {"path", "rotation"}}}});
        }
        if (!clip.rootTranslation.empty()) {
            std::vector<float> t;
            for (const glm::vec3& v : clip.rootTranslation) t.insert(t.end(), {v.x, v.y, v.z});
            anim["samplers"].push_back({{"input", timeAcc},
                                        {"output", doc.Floats(t, "VEC3", 3)},
                                        {"interpolation", clip.stepTranslation ? "STEP" : "LINEAR"}});
            anim["channels"].push_back(
                {{"sampler", anim["samplers"].size() - 1}, {"target", {{"node", 0}, {"path", "translation"}}}});
        }
        // Without clips this never runs and the document has no animations entry at all.
        j["animations"].push_back(anim);
    }
    return doc;
}

// The standard test dancer: three vertices, the first on Bip001, the others on Bone1.
inline GltfDoc Dancer(const std::vector<ClipKeys>& clips = {}) {
    // With Bone1 turned 90 degrees about Z, the third vertex goes from (0, 2, 0) to (-1, 1, 0),
    // while the first stays put.
    return SkinnedModel("Body", {{0.5f, 0.5f, 0.0f}, {0.5f, 1.5f, 0.0f}, {0.0f, 2.0f, 0.0f}}, {0, 1, 1}, clips);
}

}  // namespace fixture
