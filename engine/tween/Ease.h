#pragma once
// Easing curves of tweens: tweeny's curves, named the way the game names them.
#include <cstdint>
#include <string_view>

namespace engine {

// Linear is the default of every tween. The back curves overshoot by the standard 1.70158.
enum class Ease : std::uint8_t {
    Linear,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InSine,
    OutSine,
    InOutSine,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InBack,
    OutBack,
    InOutBack,
    InElastic,
    OutElastic,
    InOutElastic,
    InBounce,
    OutBounce,
    InOutBounce,
    Count
};

// A curve maps the tween's progress (0 at the start, 1 at the end) to its eased fraction.
using EaseCurve = float (*)(float progress);

// The curve of an easing; an unknown value gives linear.
[[nodiscard]] EaseCurve CurveOf(Ease ease);
// The eased fraction at `progress` (0..1); overshooting curves leave 0..1 between the ends.
[[nodiscard]] inline float Evaluate(Ease ease, float progress) {
    return CurveOf(ease)(progress);
}

// "OutBack" -> Ease::OutBack, for settings files; false when the name is unknown.
[[nodiscard]] bool EaseFromName(std::string_view name, Ease& ease);
[[nodiscard]] std::string_view EaseName(Ease ease);

}  // namespace engine
