#pragma once
// A move-only callable that keeps a small target (a lambda holding two handles, or a std::function) in place,
// where std::function would allocate for anything over two pointers. Larger targets go to the heap. Tweens keep
// their callbacks in these; any callable converts to one where a tween option takes it.
#include <cstddef>
#include <functional>
#include <new>
#include <type_traits>
#include <utility>

namespace engine {

template <typename Signature, std::size_t Capacity = 32>
class InlineFunction;

template <typename R, typename... Args, std::size_t Capacity>
class InlineFunction<R(Args...), Capacity> {
public:
    InlineFunction() = default;
    InlineFunction(std::nullptr_t) {}

    template <typename F>
    requires(!std::is_same_v<std::decay_t<F>, InlineFunction> && std::is_invocable_r_v<R, std::decay_t<F>&, Args...>)
        InlineFunction(F&& target) {  // NOLINT(google-explicit-constructor): a lambda passes where a callback goes
        using T = std::decay_t<F>;
        // An empty std::function or a null function pointer makes an empty callback, as it would in a std::function.
        if constexpr (std::is_pointer_v<T> || std::is_member_pointer_v<T> || IsStdFunction<T>::value)
            if (!target) return;
        if constexpr (FitsInline<T>()) {
            ::new (static_cast<void*>(m_storage)) T(std::forward<F>(target));
            m_ops = &kInlineOps<T>;
        } else {
            ::new (static_cast<void*>(m_storage)) T*(new T(std::forward<F>(target)));
            m_ops = &kHeapOps<T>;
        }
    }

    InlineFunction(InlineFunction&& other) noexcept { TakeFrom(other); }
    InlineFunction& operator=(InlineFunction&& other) noexcept {
        if (this != &other) {
            Reset();
            TakeFrom(other);
        }
        return *this;
    }
    InlineFunction(const InlineFunction&) = delete;
    InlineFunction& operator=(const InlineFunction&) = delete;
    ~InlineFunction() { Reset(); }

    explicit operator bool() const { return m_ops != nullptr; }

    R operator()(Args... args) {
        if (!m_ops) throw std::bad_function_call();
        return m_ops->call(m_storage, std::forward<Args>(args)...);
    }

private:
    struct Ops {
        R (*call)(void* storage, Args&&... args);
        void (*move)(void* to, void* from) noexcept;  // move-constructs at `to` and destroys at `from`
        void (*destroy)(void* storage) noexcept;
    };

    template <typename T>
    struct IsStdFunction : std::false_type {};
    template <typename S>
    struct IsStdFunction<std::function<S>> : std::true_type {};

    template <typename T>
    static constexpr bool FitsInline() {
        return sizeof(T) <= Capacity && alignof(T) <= alignof(std::max_align_t) &&
               std::is_nothrow_move_constructible_v<T>;
    }

    template <typename T>
    static constexpr Ops kInlineOps{[](void* storage, Args&&... args) -> R {
                                        return std::invoke(*std::launder(static_cast<T*>(storage)),
                                                           std::forward<Args>(args)...);
                                    },
                                    [](void* to, void* from) noexcept {
                                        T* source = std::launder(static_cast<T*>(from));
                                        ::new (to) T(std::move(*source));
                                        source->~T();
                                    },
                                    [](void* storage) noexcept { std::launder(static_cast<T*>(storage))->~T(); }};

    template <typename T>
    static constexpr Ops kHeapOps{
        [](void* storage, Args&&... args) -> R {
            return std::invoke(**std::launder(static_cast<T**>(storage)), std::forward<Args>(args)...);
        },
        [](void* to, void* from) noexcept { ::new (to) T*(*std::launder(static_cast<T**>(from))); },
        [](void* storage) noexcept { delete *std::launder(static_cast<T**>(storage)); }};

    void TakeFrom(InlineFunction& other) noexcept {
        if (!other.m_ops) return;
        other.m_ops->move(m_storage, other.m_storage);
        m_ops = other.m_ops;
        other.m_ops = nullptr;
    }
    void Reset() noexcept {
        if (!m_ops) return;
        const Ops* ops = m_ops;
        m_ops = nullptr;
        ops->destroy(m_storage);
    }

    alignas(std::max_align_t) unsigned char m_storage[Capacity];
    const Ops* m_ops = nullptr;
};

}  // namespace engine
