#pragma once
// From/to pairs for settings records. Nothing orders them: `from` may be greater than `to`, and a caller that
// needs the smaller end takes it. In a file a range is {"from": 1, "to": 5}.
//
//     core::RangeFloat delay(0.5f, 2.0f);
//     delay.ToString();   // "(0.5 <-> 2)"
#include "core/ValueText.h"
#include "engine/resources/FieldCodec.h"

#include <fmt/core.h>
#include <glm/glm.hpp>

#include <concepts>
#include <cstdint>
#include <string>
#include <tuple>

namespace core {

// The common base of every range.
class RangeValueBase {
public:
    virtual ~RangeValueBase() = 0;

protected:
    RangeValueBase() = default;
    RangeValueBase(const RangeValueBase&) = default;
    RangeValueBase& operator=(const RangeValueBase&) = default;
};
inline RangeValueBase::~RangeValueBase() = default;

template <typename T>
class RangeValue : public RangeValueBase {
public:
    using ValueType = T;

    T from{};
    T to{};

    [[nodiscard]] std::string ToString() const { return fmt::format("({} <-> {})", ValueText(from), ValueText(to)); }

protected:
    RangeValue() = default;
    RangeValue(T pFrom, T pTo) : from(pFrom), to(pTo) {}
};

// Each range also has an empty constructor (both ends zero), so that lists and files can make one.
class RangeInt : public RangeValue<std::int32_t> {
public:
    RangeInt() = default;
    RangeInt(std::int32_t pFrom, std::int32_t pTo) : RangeValue(pFrom, pTo) {}
};

class RangeFloat : public RangeValue<float> {
public:
    RangeFloat() = default;
    RangeFloat(float pFrom, float pTo) : RangeValue(pFrom, pTo) {}
};

class RangeVector2 : public RangeValue<glm::vec2> {
public:
    RangeVector2() = default;
    RangeVector2(const glm::vec2& pFrom, const glm::vec2& pTo) : RangeValue(pFrom, pTo) {}
};

class RangeVector3 : public RangeValue<glm::vec3> {
public:
    RangeVector3() = default;
    RangeVector3(const glm::vec3& pFrom, const glm::vec3& pTo) : RangeValue(pFrom, pTo) {}
};

// RGBA, four floats in 0..1 at each end.
class RangeColor : public RangeValue<glm::vec4> {
public:
    RangeColor() = default;
    RangeColor(const glm::vec4& pFrom, const glm::vec4& pTo) : RangeValue(pFrom, pTo) {}
};

}  // namespace core

// Every range reads from a file as {"from": ..., "to": ...}.
template <typename T>
requires std::derived_from<T, core::RangeValueBase>
struct engine::RecordFields<T> {
    using Holder = core::RangeValue<typename T::ValueType>;
    static constexpr auto fields =
        std::tuple{engine::RecordField{"from", &Holder::from}, engine::RecordField{"to", &Holder::to}};
};
