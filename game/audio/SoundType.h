#pragma once
// The sound layers. Their names are also the mixer groups they play through and the prefixes of the mixer's
// volume parameters ("BGM_Volume", "SFX_Volume").
#include <string_view>

enum class SoundType { BGM = 0, SFX = 1 };

[[nodiscard]] constexpr std::string_view SoundTypeName(SoundType type) {
    switch (type) {
        case SoundType::BGM:
            return "BGM";
        case SoundType::SFX:
            return "SFX";
    }
    return "SFX";
}
