#pragma once
// The audio mixer asset (*.mixer.json): a tree of groups under "Master" and float parameters exposed by name.
//
//     {
//       "groups": [ {"path": "Master"}, {"path": "Master/BGM"}, {"path": "Master/SFX", "volume": -6} ],
//       "exposedParameters": [ {"name": "BGM_Volume", "group": "Master/BGM"},
//                              {"name": "SFX_Volume", "group": "Master/SFX"} ]
//     }
//
// Groups are listed parents first; "volume" is in dB (0 when left out). An exposed parameter drives its group's
// volume. Gains clamp volumes to -80..20 dB; -80 dB and below is silence. A sound's gain is the product of the gains of
// its group and every group above it.
//
// The mixer is shared like every asset, and its parameters are its live state (SetFloat is const for that
// reason): setting "SFX_Volume" quietens every source routed to the SFX group. Main thread only.
#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class AudioMixer;

class AudioMixerGroup {
public:
    [[nodiscard]] const std::string& Name() const { return m_name; }
    [[nodiscard]] const std::string& Path() const { return m_path; }
    [[nodiscard]] const AudioMixer& Mixer() const { return *m_mixer; }
    [[nodiscard]] const AudioMixerGroup* Parent() const { return m_parent; }
    // Linear gain of this group and every group above it, from their volumes now.
    [[nodiscard]] float Gain() const;

private:
    friend class AudioMixer;
    std::string m_name;
    std::string m_path;
    const AudioMixer* m_mixer = nullptr;
    const AudioMixerGroup* m_parent = nullptr;
    size_t m_index = 0;
};

class AudioMixer : public std::enable_shared_from_this<AudioMixer> {
public:
    static constexpr float kSilenceDb = -80.0f;
    static constexpr float kMaxDb = 20.0f;
    static constexpr std::array<std::string_view, 1> kExtensions{".mixer.json"};

    // nullptr and one error line naming the file on a malformed mixer.
    static std::shared_ptr<AudioMixer> LoadFromFile(const std::filesystem::path& file);
    // From the JSON text; `label` names it in error lines.
    static std::shared_ptr<AudioMixer> Parse(std::string_view json, const std::string& label);

    AudioMixer() = default;
    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;

    [[nodiscard]] const std::string& Name() const { return m_name; }
    // Groups whose path contains `subPath` as whole segments, the group at or below the match, in file order:
    // "SFX" and "Master/SFX" both find Master/SFX (and any group under it); "Master" finds every group;
    // "" finds every group. The handles keep the mixer alive.
    [[nodiscard]] std::vector<std::shared_ptr<const AudioMixerGroup>> FindMatchingGroups(
        std::string_view subPath) const;
    [[nodiscard]] std::shared_ptr<const AudioMixerGroup> Master() const;

    // An exposed parameter, in dB, kept as given. False (and no change) when the mixer exposes no such parameter.
    bool SetFloat(std::string_view name, float value) const;
    bool GetFloat(std::string_view name, float& value) const;
    // Back to the volume the file gives the group.
    bool ClearFloat(std::string_view name) const;

    [[nodiscard]] float GroupVolume(const AudioMixerGroup& group) const { return m_volumes[group.m_index]; }
    [[nodiscard]] static float DecibelsToGain(float db);

private:
    struct Parameter {
        std::string name;
        size_t group;
    };
    [[nodiscard]] const Parameter* FindParameter(std::string_view name) const;

    std::string m_name;
    std::vector<std::unique_ptr<AudioMixerGroup>> m_groups;  // parents first; never changes after loading
    std::vector<float> m_fileVolumes;
    mutable std::vector<float> m_volumes;  // dB, the live values
    std::vector<Parameter> m_parameters;
};

}  // namespace engine
