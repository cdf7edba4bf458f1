/*
 * Builds a tree of volume groups from JSON and works out how loud each one is. Parse checks the
 * whole document and gives up at the first fault, so a caller gets a complete mixer or none. A
 * group holds no volume itself: its index picks its entry in two parallel lists, the volumes from
 * the file and the live ones. Exposed parameters store the same index, so SetFloat changes a live
 * entry and the next Gain call picks it up, with nothing cached between them.
 */
#include "engine/audio/AudioMixer.h"

#include "engine/core/Log.h"
#include "engine/resources/JsonFile.h"
#include "engine/resources/Resources.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

namespace engine {

namespace {

// The parts are views into the given text, which has to outlive them. An empty path gives no parts
// at all, while "Master//SFX" gives an empty one in the middle, which Parse refuses.
std::vector<std::string_view> Segments(std::string_view path) {
    std::vector<std::string_view> parts;
    while (!path.empty()) {
        const size_t slash = path.find('/');
        parts.push_back(path.substr(0, slash));
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return parts;
}

}  // namespace

// At or below the floor the gain is exactly 0, not the 0.0001 the formula would give for -80.
// Above it, 0 dB gives 1, -6 dB about 0.5, and 20 dB or more gives 10.
float AudioMixer::DecibelsToGain(float db) {
    if (!(db > kSilenceDb)) return 0.0f;  // also NaN
    return std::pow(10.0f, std::min(db, kMaxDb) / 20.0f);
}

// Multiplies the gains from this group up to the root: SFX at -6 dB under a Master at -6 dB comes
// to about 0.5 * 0.5 = 0.25. One silent group silences everything below it. Parents belong to the
// same mixer, so this group's m_mixer serves for the whole walk.
float AudioMixerGroup::Gain() const {
    float gain = 1.0f;
    for (const AudioMixerGroup* g = this; g; g = g->m_parent)
        gain *= AudioMixer::DecibelsToGain(m_mixer->GroupVolume(*g));
    return gain;
}

std::shared_ptr<AudioMixer> AudioMixer::LoadFromFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        Log::FileFault(LogLevel::Error, Resources::DisplayName(file), "", "cannot be read");
        return nullptr;
    }
    std::stringstream text;
    text << in.rdbuf();
    auto mixer = Parse(text.str(), Resources::DisplayName(file));
    if (mixer) {
        std::string name = file.filename().string();
        // Cuts at the first dot, because the extension has two parts: "Main.mixer.json" becomes
        // "Main", where dropping only the last part would leave "Main.mixer".
        if (const size_t dot = name.find('.'); dot != std::string::npos) name.resize(dot);
        mixer->m_name = std::move(name);
    }
    return mixer;
}

std::shared_ptr<AudioMixer> AudioMixer::Parse(std::string_view text, const std::string& label) {
    const auto document = ParseJsonText(text, label);
    if (!document) return nullptr;
    const nlohmann::json& json = *document;
    // Logs one line with the JSON pointer of the fault and yields the null result. The half-built
    // mixer is released when Parse returns.
    auto fail = [&](const std::string& where, const std::string& what) -> std::shared_ptr<AudioMixer> {
        Log::FileFault(LogLevel::Error, label, where, what);
        return nullptr;
    };
    if (!json.is_object() || !json.contains("groups") || !json["groups"].is_array() || json["groups"].empty())
        return fail("/groups", "expected a non-empty array");

    auto mixer = std::make_shared<AudioMixer>();
    mixer->m_name = "AudioMixer";
    const nlohmann::json& groups = json["groups"];
    for (size_t i = 0; i < groups.size(); ++i) {
        const std::string pointer = fmt::format("/groups/{}", i);
        const nlohmann::json& g = groups[i];
        if (!g.is_object() || !g.contains("path") || !g["path"].is_string())
            return fail(pointer + "/path", "expected a string");
        const std::string path = g["path"];
        const auto parts = Segments(path);
        if (parts.empty() || std::any_of(parts.begin(), parts.end(), [](std::string_view s) { return s.empty(); }))
            return fail(pointer + "/path", fmt::format("'{}' is not a group path", path));
        // The first group must have exactly one segment and every later one more than one, so
        // there is a single root: "Music" as the second entry is refused, "Master/Music" is
        // accepted.
        if ((i == 0) != (parts.size() == 1) || (i == 0 && parts[0] != "Master"))
            return fail(pointer + "/path",
                        fmt::format("'{}': the first group is \"Master\", every other one is below it", path));
        float volume = 0.0f;
        if (g.contains("volume")) {
            if (!g["volume"].is_number()) return fail(pointer + "/volume", "expected a number (dB)");
            volume = std::clamp(g["volume"].get<float>(), kSilenceDb, kMaxDb);
        }
        const AudioMixerGroup* parent = nullptr;
        if (parts.size() > 1) {
            // The parent must already be in the list, so a group listed ahead of its parent is an
            // error. This order also means a chain of parents cannot form a loop.
            const std::string parentPath = path.substr(0, path.rfind('/'));
            for (const auto& existing : mixer->m_groups)
                if (existing->m_path == parentPath) parent = existing.get();
            if (!parent) return fail(pointer + "/path", fmt::format("'{}': no group '{}' before it", path, parentPath));
        }
        if (std::any_of(mixer->m_groups.begin(), mixer->m_groups.end(),
                        [&](const auto& e) { return e->m_path == path; }))
            return fail(pointer + "/path", fmt::format("'{}' is listed twice", path));
        auto group = std::make_unique<AudioMixerGroup>();
        group->m_name = std::string(parts.back());
        group->m_path = path;
        group->m_mixer = mixer.get();
        // A plain pointer is enough, because each group is its own allocation: when the list grows
        // only the owning pointers move, and the groups stay where they are.
        group->m_parent = parent;
        // Must be taken before the push, and one volume is pushed for each group, so the index
        // fits the group list and both volume lists.
        group->m_index = mixer->m_groups.size();
        mixer->m_groups.push_back(std::move(group));
        mixer->m_fileVolumes.push_back(volume);
    }
    // The live volumes start out as the file's. The file's list is kept apart so that ClearFloat
    // can go back to it.
    mixer->m_volumes = mixer->m_fileVolumes;

    if (json.contains("exposedParameters")) {
        const nlohmann::json& params = json["exposedParameters"];
        if (!params.is_array()) return fail("/exposedParameters", "expected an array");
        for (size_t i = 0; i < params.size(); ++i) {
            const std::string pointer = fmt::format("/exposedParameters/{}", i);
            const nlohmann::json& p = params[i];
            if (!p.is_object() || !p.contains("name") || !p["name"].is_string() || !p.contains("group") ||
                !p["group"].is_string())
                return fail(pointer, "expected a \"name\" and a \"group\" string");
            const std::string name = p["name"];
            const std::string groupPath = p["group"];
            auto it = std::find_if(mixer->m_groups.begin(), mixer->m_groups.end(),
                                   [&](const auto& g) { return g->m_path == groupPath; });
            if (it == mixer->m_groups.end())
                return fail(pointer + "/group", fmt::format("'{}' is not a group of this mixer", groupPath));
            // A name may appear once, but two names may drive the same group. They then share one
            // value, and the last one set counts.
            if (mixer->FindParameter(name)) return fail(pointer + "/name", fmt::format("'{}' is exposed twice", name));
            mixer->m_parameters.push_back({name, static_cast<size_t>(it - mixer->m_groups.begin())});
        }
    }
    return mixer;
}

// Slides the wanted segments along each group's path. "SFX" matches "Master/SFX/UI" at the second
// segment but not "Master/SFX2", since whole segments are compared. A search longer than the path
// never enters the loop and finds nothing.
std::vector<std::shared_ptr<const AudioMixerGroup>> AudioMixer::FindMatchingGroups(std::string_view subPath) const {
    const auto wanted = Segments(subPath);
    std::vector<std::shared_ptr<const AudioMixerGroup>> found;
    // Handles share the mixer's ownership (a mixer not held by a shared_ptr hands out plain pointers).
    const std::shared_ptr<const AudioMixer> self = weak_from_this().lock();
    for (const auto& group : m_groups) {
        const auto parts = Segments(group->m_path);
        bool match = wanted.empty();
        for (size_t start = 0; !match && start + wanted.size() <= parts.size(); ++start)
            match = std::equal(wanted.begin(), wanted.end(), parts.begin() + static_cast<std::ptrdiff_t>(start));
        // The handle points at the group but shares ownership of the mixer, so a source that keeps
        // only its group still keeps the mixer, and the group's m_mixer and m_parent pointers,
        // alive.
        if (match) found.emplace_back(self, group.get());
    }
    return found;
}

// Parse puts "Master" first, so the front of the list is the root. The result is null only for a
// mixer without groups, such as one made by the default constructor.
std::shared_ptr<const AudioMixerGroup> AudioMixer::Master() const {
    if (m_groups.empty()) return nullptr;
    return std::shared_ptr<const AudioMixerGroup>(weak_from_this().lock(), m_groups.front().get());
}

const AudioMixer::Parameter* AudioMixer::FindParameter(std::string_view name) const {
    for (const Parameter& p : m_parameters)
        if (p.name == name) return &p;
    return nullptr;
}

// NaN is refused and leaves the old value. Any other number is stored unclamped, so setting 30
// reads back as 30 through GetFloat while the gain is that of 20 dB.
bool AudioMixer::SetFloat(std::string_view name, float value) const {
    const Parameter* p = FindParameter(name);
    if (!p || std::isnan(value)) return false;
    m_volumes[p->group] = value;  // kept as given; the gain clamps it
    return true;
}

// When the name is unknown, `value` is left untouched, so a caller can put a default in it
// beforehand.
bool AudioMixer::GetFloat(std::string_view name, float& value) const {
    const Parameter* p = FindParameter(name);
    if (!p) return false;
    value = m_volumes[p->group];
    return true;
}

bool AudioMixer::ClearFloat(std::string_view name) const {
    const Parameter* p = FindParameter(name);
    if (!p) return false;
    // The file's volume was clamped when it was loaded, so this may differ from the number written
    // in the JSON: 30 there comes back as 20.
    m_volumes[p->group] = m_fileVolumes[p->group];
    return true;
}

}  // namespace engine
