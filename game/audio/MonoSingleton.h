#pragma once
// The game's own lazy component singleton: the first use of Instance() makes a scene object named after the
// type, adds a T to it and keeps it across scene changes. After the application has begun to quit it makes
// nothing any more and answers none, so a late caller (a button's sound during shutdown) cannot resurrect it.
#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"

#include <memory>
#include <mutex>
#include <string>
#include <typeinfo>

namespace singleton_detail {
// The bare class name of T, for the object's name and the log line.
std::string TypeName(const std::type_info& type);
}  // namespace singleton_detail

template <typename T>
class MonoSingleton : public engine::Component {
public:
    static T* Instance() {
        if (ApplicationIsQuitting()) {
#ifndef NDEBUG
            engine::Log::Warning(
                "[Singleton] {} already destroyed on application quit. Won't create again - returning null.",
                singleton_detail::TypeName(typeid(T)));
#endif
            return nullptr;
        }
        std::lock_guard<std::mutex> hold(*Lock());
        if (!m_instance && engine::Engine::HasCurrent()) {
            engine::Engine& engine = engine::Engine::Current();
            engine::SceneObject& object = engine.CreateObject(singleton_detail::TypeName(typeid(T)));
            m_instance = engine::Ref<T>(&object.AddComponent<T>());
            engine.MarkSurvivesSceneChange(object);
        }
        return m_instance.get();
    }

    [[nodiscard]] static bool ApplicationIsQuitting() {
        return s_applicationIsQuitting;
    }

    // Does nothing; calling it through Instance() makes sure the instance exists.
    virtual void Retain() {}

    void OnQuit() override {
        s_applicationIsQuitting = true;
    }

private:
    static std::mutex* Lock() {
        static std::mutex lock;
        return &lock;
    }
    static inline engine::Ref<T> m_instance;
    static inline bool s_applicationIsQuitting = false;
};
