/*
 * Connects the two safe-area components to the scene loader and defines how their enum fields are
 * written in JSON. Refresh modes are single names, while sides are flags that can be combined, so
 * they have a codec of their own. Both specializations stand before the registration because they
 * must be declared before the templates that use them are instantiated.
 */
#include "game/safearea/SafeAreaComponents.h"

#include "engine/resources/ComponentFields.h"
#include "engine/resources/FieldCodec.h"
#include "engine/resources/JsonFile.h"
#include "game/safearea/SafeAreaChildAntiFitter.h"
#include "game/safearea/SafeAreaFitter.h"

#include <array>
#include <string>
#include <string_view>
#include <utility>

using Brindle::SafeAreaFitter;

namespace engine {

template <>
struct EnumNames<SafeAreaFitter::RefreshMode> {
    using Mode = SafeAreaFitter::RefreshMode;
    static constexpr std::array values{std::pair{Mode::OnAwake, "OnAwake"}, std::pair{Mode::OnStart, "OnStart"},
                                       std::pair{Mode::AfterStart, "AfterStart"},
                                       std::pair{Mode::OnUpdateOnce, "OnUpdateOnce"},
                                       std::pair{Mode::OnUpdateContinuously, "OnUpdateContinuously"}};
};

// Sides are a set: 15, "Top", or ["Left", "Right", "Top"].
template <>
struct FieldCodec<SafeAreaFitter::FitMode> {
    using FitMode = SafeAreaFitter::FitMode;
    static constexpr std::array kSides{std::pair{FitMode::Left, "Left"}, std::pair{FitMode::Right, "Right"},
                                       std::pair{FitMode::Top, "Top"}, std::pair{FitMode::Bottom, "Bottom"}};

    // `out` is written only on success, so a refused value leaves the field as it was.
    static bool Read(const nlohmann::json& value, FitMode& out, SceneReader& reader) {
        if (value.is_number_integer()) {
            const auto number = value.get<long long>();
            // The check is made on the wide integer before the cast; narrowed first, 4294967297
            // could wrap to 1 and pass.
            if (number < 0 || number > static_cast<int>(SafeAreaFitter::FIT_MODE_ALL)) {
                reader.Error("sides are a number from 0 to 15, not {}", number);
                return false;
            }
            out = static_cast<FitMode>(number);
            return true;
        }
        if (value.is_string()) return ReadSide(value, out, reader);
        if (!value.is_array()) {
            reader.Error("expected sides (a number, a name or a list of names), got {}", engine::JsonExcerpt(value));
            return false;
        }
        // Starting from no sides, an empty list means none, and a name listed twice changes
        // nothing because the flags are ORed.
        int sides = 0;
        for (const nlohmann::json& item : value) {
            FitMode side{};
            // Each item is read into a local, so one bad name rejects the whole list without
            // leaving half of it in `out`. Items must be names: [1] is refused although a plain 1
            // is accepted.
            if (!ReadSide(item, side, reader)) return false;
            sides |= static_cast<int>(side);
        }
        out = static_cast<FitMode>(sides);
        return true;
    }

    // Names match exactly, including case, so "left" is refused. The type check comes first
    // because taking a string reference from another JSON type throws.
    static bool ReadSide(const nlohmann::json& value, FitMode& out, SceneReader& reader) {
        if (value.is_string()) {
            const std::string& name = value.get_ref<const std::string&>();
            for (const auto& [side, sideName] : kSides) {
                if (name == std::string_view(sideName)) {
                    out = side;
                    return true;
                }
            }
        }
        reader.Error("'{}' is none of Left, Right, Top, Bottom",
                     value.is_string() ? value.get<std::string>() : engine::JsonExcerpt(value));
        return false;
    }
};

}  // namespace engine

// This must stay a global function with this name: SafeAreaChildAntiFitter befriends it so that it
// can take the address of the private `_antiFitMode`.
void RegisterSafeAreaGameComponents() {
    using Brindle::SafeAreaChildAntiFitter;
    engine::ComponentFields<SafeAreaFitter>("SafeAreaFitter")
        .Field("_refreshMode", &SafeAreaFitter::_refreshMode)
        .Field("_fitMode", &SafeAreaFitter::_fitMode)
        .Field("_panel", &SafeAreaFitter::_panel);
    engine::ComponentFields<SafeAreaChildAntiFitter>("SafeAreaChildAntiFitter")
        .Field("_antiFitMode", &SafeAreaChildAntiFitter::_antiFitMode);
}
