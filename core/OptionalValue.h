#pragma once
// Optional settings values: a value plus a flag that says whether the setting is in use at all. Settings records
// declare them as fields; in a file each one is an object of the two, {"inUse": true, "value": 2.5}, and members
// it leaves out keep their defaults.
//
//     core::OptionalFloat speed;         // not in use: Value() warns "OptionalFloat: NOT in use!" and reads 0
//     core::OptionalFloat boost(2.5f);   // in use, 2.5
//     boost.SetInUse(false);
//     boost.SetValue(7.0f);              // warns and keeps 2.5: writing never switches the flag on
#include "core/ValueText.h"
#include "engine/core/Geometry.h"
#include "engine/physics/LayerMask.h"
#include "engine/resources/FieldCodec.h"
#include "engine/resources/JsonFile.h"

#include <fmt/core.h>
#include <glm/glm.hpp>

#include <concepts>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <typeinfo>
#include <utility>

namespace engine {
class Sprite;
}

namespace core {

// The common base of every optional value, so that a debug screen can find optional fields without knowing
// their value type.
class OptionalValueBase {
public:
    virtual ~OptionalValueBase() = 0;

protected:
    OptionalValueBase() = default;
    OptionalValueBase(const OptionalValueBase&) = default;
    OptionalValueBase& operator=(const OptionalValueBase&) = default;
};
inline OptionalValueBase::~OptionalValueBase() = default;

namespace detail {
// Values that can be null (a string that is not there, a sprite reference): two nulls are equal.
template <typename T>
struct NullableValue : std::false_type {};
template <typename T>
struct NullableValue<std::optional<T>> : std::true_type {};
template <typename T>
struct NullableValue<std::shared_ptr<T>> : std::true_type {};

// "{0}: NOT in use!" with the holder's own class name.
void WarnNotInUse(const std::type_info& holder);
}  // namespace detail

template <typename T>
class OptionalValue : public OptionalValueBase {
public:
    using ValueType = T;

    [[nodiscard]] bool InUse() const { return inUse; }
    void SetInUse(bool use) { inUse = use; }

    // The stored value while in use; otherwise a warning and the type's default, not what is stored.
    [[nodiscard]] T Value() const {
        if (inUse) return value;
        detail::WarnNotInUse(typeid(*this));
        return T{};
    }
    // Stores while in use; otherwise a warning and the stored value stays.
    void SetValue(T newValue) {
        if (!inUse) {
            detail::WarnNotInUse(typeid(*this));
            return;
        }
        value = std::move(newValue);
    }

    // Shows the stored value even when not in use.
    [[nodiscard]] std::string ToString() const {
        return fmt::format("InUse: {}, Value: {}", ValueText(inUse), ValueText(value));
    }

    // Two settings that are both off are the same setting, whatever they still hold.
    [[nodiscard]] bool ValueIsEquals(const OptionalValue* other) const {
        if (other == nullptr) return false;
        if (inUse != other->inUse) return false;
        if (!inUse) return true;
        if constexpr (detail::NullableValue<T>::value) {
            const bool mineIsNull = !value;
            const bool otherIsNull = !other->value;
            if (mineIsNull || otherIsNull) return mineIsNull == otherIsNull;
        }
        return ValueNonNullIsEquals(other->Value());
    }
    // Null equals only null.
    [[nodiscard]] static bool ValueIsEquals(const OptionalValue* p1, const OptionalValue* p2) {
        return p1 != nullptr ? p1->ValueIsEquals(p2) : p2 == nullptr;
    }

protected:
    OptionalValue() = default;
    explicit OptionalValue(T initial) : inUse(true), value(std::move(initial)) {}

    // Exact equality: floats, vectors, colours and rectangles component by component, masks by their bits,
    // strings by their text, sprites by identity.
    [[nodiscard]] virtual bool ValueNonNullIsEquals(const T& otherValue) const { return value == otherValue; }

private:
    // The field registry reads and writes the two members.
    template <typename>
    friend struct engine::RecordFields;

    bool inUse = false;
    T value{};
};

class OptionalInt : public OptionalValue<std::int32_t> {
public:
    OptionalInt() = default;
    explicit OptionalInt(std::int32_t initial) : OptionalValue(initial) {}
};

class OptionalFloat : public OptionalValue<float> {
public:
    OptionalFloat() = default;
    explicit OptionalFloat(float initial) : OptionalValue(initial) {}
};

// The string itself may be null (std::nullopt), which is not the same as "".
class OptionalString : public OptionalValue<std::optional<std::string>> {
public:
    OptionalString() = default;
    explicit OptionalString(std::optional<std::string> initial) : OptionalValue(std::move(initial)) {}
};

class OptionalVector2 : public OptionalValue<glm::vec2> {
public:
    OptionalVector2() = default;
    explicit OptionalVector2(const glm::vec2& initial) : OptionalValue(initial) {}
};

class OptionalVector3 : public OptionalValue<glm::vec3> {
public:
    OptionalVector3() = default;
    explicit OptionalVector3(const glm::vec3& initial) : OptionalValue(initial) {}
};

// RGBA, four floats in 0..1.
class OptionalColor : public OptionalValue<glm::vec4> {
public:
    OptionalColor() = default;
    explicit OptionalColor(const glm::vec4& initial) : OptionalValue(initial) {}
};

class OptionalLayerMask : public OptionalValue<engine::LayerMask> {
public:
    OptionalLayerMask() = default;
    explicit OptionalLayerMask(engine::LayerMask initial) : OptionalValue(initial) {}
    // A plain integer is the mask's bits.
    explicit OptionalLayerMask(std::int32_t bits) : OptionalValue(engine::LayerMask(bits)) {}
};

class OptionalRect : public OptionalValue<engine::Rect> {
public:
    OptionalRect() = default;
    explicit OptionalRect(const engine::Rect& initial) : OptionalValue(initial) {}
};

// A sprite asset by reference; null when there is none.
class OptionalSprite : public OptionalValue<std::shared_ptr<const engine::Sprite>> {
public:
    OptionalSprite() = default;
    explicit OptionalSprite(std::shared_ptr<const engine::Sprite> initial) : OptionalValue(std::move(initial)) {}
};

}  // namespace core

// Every optional value reads from a file as {"inUse": ..., "value": ...}.
template <typename T>
requires std::derived_from<T, core::OptionalValueBase>
struct engine::RecordFields<T> {
    using Holder = core::OptionalValue<typename T::ValueType>;
    static constexpr auto fields =
        std::tuple{engine::RecordField{"inUse", &Holder::inUse}, engine::RecordField{"value", &Holder::value}};
};

// A layer mask in a file is its bits as an integer; all 32 layers may be written -1 or 4294967295. The engine
// reads masks nowhere else, so the codec lives with the one holder that needs it.
template <>
struct engine::FieldCodec<engine::LayerMask> {
    static bool Read(const nlohmann::json& value, engine::LayerMask& out, engine::SceneReader& reader) {
        std::int64_t bits = 0;
        if (!engine::FieldCodec<std::int64_t>::Read(value, bits, reader)) return false;
        if (bits < INT32_MIN || bits > UINT32_MAX) {
            reader.Error("{} is not a 32-bit layer mask", engine::JsonExcerpt(value));
            return false;
        }
        out = engine::LayerMask(static_cast<std::int32_t>(static_cast<std::uint32_t>(bits)));
        return true;
    }
};
