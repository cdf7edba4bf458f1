#pragma once
// Markers for the inspector: how a field is shown while editing. Nothing reads them while the game runs.
#include <string>

namespace core {

// Shows an enum field as a set of flags.
struct EnumFlagAttribute {
    std::string DisplayName;
};

// Shows a field read-only; with OnlyOnPlayMode, only while the game runs.
struct ReadOnlyAttribute {
    bool OnlyOnPlayMode = false;
};

}  // namespace core
