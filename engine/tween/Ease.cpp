/*
 * Looks up easing curves and their names in one constant table indexed by the Ease value. CurveOf
 * and EaseName go from value to row and fall back to linear outside the table, while EaseFromName
 * searches the rows for a name and turns the row number back into an Ease.
 */
#include "engine/tween/Ease.h"

#include <tweeny/tweeny.h>

#include <array>

namespace engine {
namespace {

// Every tweeny curve is affine in its end points, so running it from 0 to 1 gives the fraction to blend by.
template <typename Curve>
float Run(float progress) {
    return Curve::template run<float>(progress, 0.0f, 1.0f);
}

// Serves both as the Linear row and as the fallback of CurveOf.
float Linear(float progress) {
    return progress;
}

using E = tweeny::easing;

struct Entry {
    std::string_view name;
    EaseCurve curve;
};

// Rows must stand in the order of enum Ease: OutBack has the value 23, so its row is at index 23.
// A row too many does not compile, but a missing one does and leaves an empty name and a null
// curve at the end.
constexpr std::array<Entry, static_cast<size_t>(Ease::Count)> kCurves{{
    {"Linear", &Linear},
    {"InQuad", &Run<E::quadraticInEasing>},
    {"OutQuad", &Run<E::quadraticOutEasing>},
    {"InOutQuad", &Run<E::quadraticInOutEasing>},
    {"InCubic", &Run<E::cubicInEasing>},
    {"OutCubic", &Run<E::cubicOutEasing>},
    {"InOutCubic", &Run<E::cubicInOutEasing>},
    {"InQuart", &Run<E::quarticInEasing>},
    {"OutQuart", &Run<E::quarticOutEasing>},
    {"InOutQuart", &Run<E::quarticInOutEasing>},
    {"InQuint", &Run<E::quinticInEasing>},
    {"OutQuint", &Run<E::quinticOutEasing>},
    {"InOutQuint", &Run<E::quinticInOutEasing>},
    {"InSine", &Run<E::sinusoidalInEasing>},
    {"OutSine", &Run<E::sinusoidalOutEasing>},
    {"InOutSine", &Run<E::sinusoidalInOutEasing>},
    {"InExpo", &Run<E::exponentialInEasing>},
    {"OutExpo", &Run<E::exponentialOutEasing>},
    {"InOutExpo", &Run<E::exponentialInOutEasing>},
    {"InCirc", &Run<E::circularInEasing>},
    {"OutCirc", &Run<E::circularOutEasing>},
    {"InOutCirc", &Run<E::circularInOutEasing>},
    {"InBack", &Run<E::backInEasing>},
    {"OutBack", &Run<E::backOutEasing>},
    {"InOutBack", &Run<E::backInOutEasing>},
    {"InElastic", &Run<E::elasticInEasing>},
    {"OutElastic", &Run<E::elasticOutEasing>},
    {"InOutElastic", &Run<E::elasticInOutEasing>},
    {"InBounce", &Run<E::bounceInEasing>},
    {"OutBounce", &Run<E::bounceOutEasing>},
    {"InOutBounce", &Run<E::bounceInOutEasing>},
}};

}  // namespace

// Ease::Count itself is 31, one past the last row, and so gives linear too.
EaseCurve CurveOf(Ease ease) {
    const auto index = static_cast<size_t>(ease);
    return index < kCurves.size() ? kCurves[index].curve : &Linear;
}

// The match is exact, including case. On failure ease keeps the value it had, so a caller can
// preset a default.
bool EaseFromName(std::string_view name, Ease& ease) {
    for (size_t i = 0; i < kCurves.size(); ++i) {
        if (kCurves[i].name == name) {
            ease = static_cast<Ease>(i);
            return true;
        }
    }
    return false;
}

std::string_view EaseName(Ease ease) {
    const auto index = static_cast<size_t>(ease);
    return index < kCurves.size() ? kCurves[index].name : std::string_view("Linear");
}

}  // namespace engine
