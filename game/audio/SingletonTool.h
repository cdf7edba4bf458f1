#pragma once
// The game's plain-object singletons: made with their parameterless constructor on first use, then Init().
#include <memory>

class SingletonBase {
public:
    virtual ~SingletonBase() = default;
    virtual void Init() = 0;
    // An update hook for singletons that want one; nothing calls it.
    virtual void Update() {}
    virtual void Retain() {}
};

template <typename T>
class SingletonTool : public SingletonBase {
public:
    static T& GetInstance() {
        if (!m_instance) {
            m_instance = std::make_unique<T>();
            m_instance->Init();
        }
        return *m_instance;
    }

private:
    static inline std::unique_ptr<T> m_instance;
};
