#pragma once
// One lazily made instance per class, for plain objects, components and data assets. A class derives from a base
// instantiated with itself and a provider that knows how to make or load the one instance:
//
//     class LocalizationMgr : public core::GeneralDefaultSingleton<LocalizationMgr>,
//                             public core::ISingletonCreateHandler { ... };
//
//     LocalizationMgr* mgr = LocalizationMgr::Instance();   // made on first use, then the same object
//
// Every instance made here, and every component singleton that wakes in a scene, is bound in the InstanceContainer
// under its runtime type. The static state of a base exists once per instantiation (per singleton class).
#include "core/InstanceContainer.h"
#include "core/ObjectUtil.h"
#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/resources/DataAsset.h"
#include "engine/resources/Resources.h"

#include <fmt/core.h>

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>

namespace core {

// ---- Handler and provider interfaces ------------------------------------------------------------------------

template <typename TSingleton>
class ISingletonProvider {
public:
    virtual ~ISingletonProvider() = default;
    // Makes or loads the instance; null when it cannot. A component is returned without ownership (its scene
    // object owns it).
    virtual std::shared_ptr<TSingleton> ProvideSingleton() = 0;
};

class IResourceSingletonProvider {
public:
    virtual ~IResourceSingletonProvider() = default;
    [[nodiscard]] virtual std::string SingletonResourcePath() const = 0;
};

class ISingletonCreateHandler {
public:
    virtual ~ISingletonCreateHandler() = default;
    virtual void OnSingletonCreated() = 0;
};

class IMonoSingletonAwakeHandler {
public:
    virtual ~IMonoSingletonAwakeHandler() = default;
    virtual void OnSingletonAwake() = 0;
};

class IMonoSingletonDestroyHandler {
public:
    virtual ~IMonoSingletonDestroyHandler() = default;
    virtual void OnSingletonDestroy() = 0;
};

// ---- SingletonUtil ----------------------------------------------------------------------------------------

class SingletonUtil {
public:
    template <typename TSingleton, typename TProvider>
    static TSingleton* Create() {
        static_assert(std::is_base_of_v<ISingletonProvider<TSingleton>, TProvider>,
                      "the provider must implement ISingletonProvider for the singleton");
        if (TSingleton* bound = Get<TSingleton>()) return bound;
        TProvider provider;
        std::shared_ptr<TSingleton> made = provider.ProvideSingleton();
        if (made) {
            Bind(made);
            // The container refuses a type already bound to an object of another class; the refused object would
            // die with `made`, so it must not be handed out.
            if (!InstanceContainer::IsBoundAs(made.get(), typeid(TSingleton))) {
                engine::Log::Error(
                    "SingletonUtil->Create: can NOT bind singleton [{}], its type is bound to another "
                    "instance",
                    SimpleName(typeid(TSingleton)));
                return nullptr;
            }
            CallOnCreateIfPossible(made.get());
            return made.get();
        }
        engine::Log::Error("SingletonUtil->Create: can NOT create singleton [{}] by provider [{}]",
                           SimpleName(typeid(TSingleton)), SimpleName(typeid(TProvider)));
        return nullptr;
    }

    // The object bound to TSingleton's type, or null. An object of another class bound under that type (through
    // an explicit type list) counts as none, with an error line.
    template <typename TSingleton>
    static TSingleton* Get() {
        try {
            return InstanceContainer::Get<TSingleton>();
        } catch (const InvalidCastException& error) {
            engine::Log::Error("SingletonUtil->Get: {}", error.what());
            return nullptr;
        }
    }

    template <typename T>
    static void Bind(const std::shared_ptr<T>& singleton) {
        InstanceContainer::Bind(singleton);
    }
    template <typename T>
    static void Bind(T* singleton) {
        InstanceContainer::Bind(singleton);
    }
    template <typename T>
    static void Unbind(const T* singleton) {
        InstanceContainer::UnbindAll(singleton);
    }

    template <typename T>
    static void CallOnCreateIfPossible(T* singleton) {
        if (auto* handler = As<ISingletonCreateHandler>(singleton)) handler->OnSingletonCreated();
    }
    template <typename T>
    static void CallOnAwakeIfPossible(T* singleton) {
        if (auto* handler = As<IMonoSingletonAwakeHandler>(singleton)) handler->OnSingletonAwake();
    }
    template <typename T>
    static void CallOnDestroyIfPossible(T* singleton) {
        if (auto* handler = As<IMonoSingletonDestroyHandler>(singleton)) handler->OnSingletonDestroy();
    }

    // "singleton/" followed by the class's simple name.
    template <typename TSingleton>
    [[nodiscard]] static std::string DefaultResourcePath() {
        return fmt::format("singleton/{}", SimpleName(typeid(TSingleton)));
    }

private:
    template <typename Handler, typename T>
    static Handler* As(T* singleton) {
        if constexpr (std::is_polymorphic_v<T>)
            return dynamic_cast<Handler*>(singleton);
        else
            return nullptr;
    }
};

// ---- Providers ----------------------------------------------------------------------------------------------

template <typename TSingleton>
class GeneralSingletonProvider : public ISingletonProvider<TSingleton> {
public:
    std::shared_ptr<TSingleton> ProvideSingleton() override { return std::make_shared<TSingleton>(); }
};

namespace detail {
// A component's scene object owns it: the container only refers to it.
template <typename T>
std::shared_ptr<T> Unowned(T* component) {
    return component ? std::shared_ptr<T>(std::shared_ptr<void>(), component) : nullptr;
}
}  // namespace detail

template <typename TSingleton>
class ComponentSingletonProvider : public ISingletonProvider<TSingleton> {
public:
    std::shared_ptr<TSingleton> ProvideSingleton() override {
        engine::SceneObject& object =
            engine::Engine::Current().CreateObject("_Singleton_" + SimpleName(typeid(TSingleton)));
        return detail::Unowned(&object.AddComponent<TSingleton>());
    }
};

template <typename TSingleton>
class ComponentResourceSingletonProvider : public ISingletonProvider<TSingleton>, public IResourceSingletonProvider {
public:
    std::shared_ptr<TSingleton> ProvideSingleton() final {
        return detail::Unowned(
            ObjectUtil::Instantiate<TSingleton>(SingletonResourcePath(), nullptr, ObjectUtil::StayOption::Local));
    }
    [[nodiscard]] std::string SingletonResourcePath() const override {
        return SingletonUtil::DefaultResourcePath<TSingleton>();
    }
};

template <typename TSingleton>
class InstantiateResourceSingletonProvider : public ISingletonProvider<TSingleton>, public IResourceSingletonProvider {
public:
    std::shared_ptr<TSingleton> ProvideSingleton() final {
        const auto loaded = engine::Resources::Load<TSingleton>(SingletonResourcePath());
        return loaded ? std::make_shared<TSingleton>(*loaded) : nullptr;
    }
    [[nodiscard]] std::string SingletonResourcePath() const override {
        return SingletonUtil::DefaultResourcePath<TSingleton>();
    }
};

template <typename TSingleton>
class ResourceSingletonProvider : public ISingletonProvider<TSingleton>, public IResourceSingletonProvider {
public:
    // The shared asset itself, no copy.
    std::shared_ptr<TSingleton> ProvideSingleton() final {
        return std::const_pointer_cast<TSingleton>(engine::Resources::Load<TSingleton>(SingletonResourcePath()));
    }
    [[nodiscard]] std::string SingletonResourcePath() const override {
        return SingletonUtil::DefaultResourcePath<TSingleton>();
    }
};

template <typename TSingleton>
class ScriptableSingletonProvider : public ISingletonProvider<TSingleton> {
public:
    std::shared_ptr<TSingleton> ProvideSingleton() override { return TSingleton::Create(); }
};

template <typename TSingleton>
class ScriptableResourceSingletonProvider : public ScriptableSingletonProvider<TSingleton>,
                                            public IResourceSingletonProvider {
public:
    std::shared_ptr<TSingleton> ProvideSingleton() override {
        const std::string path = SingletonResourcePath();
        if (auto loaded = engine::Resources::Load<TSingleton>(path)) return std::const_pointer_cast<TSingleton>(loaded);
        engine::Log::Warning("{}->ProvideSingleton: can NOT load from resource path {}, provide default.",
                             SimpleName(typeid(*this)), path);
        return ScriptableSingletonProvider<TSingleton>::ProvideSingleton();
    }
    [[nodiscard]] std::string SingletonResourcePath() const override {
        return SingletonUtil::DefaultResourcePath<TSingleton>();
    }
};

// ---- Plain-object singletons ----------------------------------------------------------------------------------

namespace detail {
// A plain or asset singleton's object is owned by its binding in the container, so an unbind or a rebind may destroy
// it: the pointer is trusted only while the container is unchanged, and looked up again after any change.
template <typename TSingleton>
class BoundInstance {
public:
    TSingleton* Get() {
        if (m_generation != InstanceContainer::Generation()) Set(SingletonUtil::Get<TSingleton>());
        return m_object;
    }
    void Set(TSingleton* object) {
        m_object = object;
        m_generation = InstanceContainer::Generation();
    }

private:
    TSingleton* m_object = nullptr;
    std::uint64_t m_generation = 0;
};
}  // namespace detail

template <typename TSingleton, typename TProvider>
class GeneralSingleton {
public:
    // Made on first use; a failed creation is tried again on the next read.
    static TSingleton* Instance() {
        if (TSingleton* bound = instance.Get()) return bound;
        TSingleton* made = SingletonUtil::Create<TSingleton, TProvider>();
        instance.Set(made);
        return made;
    }

    // Unbinds and lets go of the instance, so that the next read makes a new one (a test's fresh start).
    static void ReleaseInstance() {
        TSingleton* held = instance.Get();
        instance.Set(nullptr);
        if (held) SingletonUtil::Unbind(held);
    }

protected:
    GeneralSingleton() = default;
    virtual ~GeneralSingleton() = default;

private:
    inline static detail::BoundInstance<TSingleton> instance;  // owned by the container's binding
};

template <typename TSingleton>
class GeneralDefaultSingleton : public GeneralSingleton<TSingleton, GeneralSingletonProvider<TSingleton>> {};

// ---- Component singletons -------------------------------------------------------------------------------------

template <typename TSingleton, typename TProvider>
class MonoSingleton : public engine::Component {
public:
    static TSingleton* Instance() {
        if (isOnDestroying) return nullptr;
        if (instance == nullptr) {
            isCreatedByProvider = true;
            instance = engine::Ref<TSingleton>(SingletonUtil::Create<TSingleton, TProvider>());
        }
        return instance.get();
    }
    [[nodiscard]] static bool IsOnDestroying() { return isOnDestroying; }
    [[nodiscard]] static bool IsCreatedByProvider() { return isCreatedByProvider; }

    // Wake-up: the engine creates the component.
    void OnCreate() final {
        TSingleton* self = static_cast<TSingleton*>(this);
        if (instance == nullptr) instance = engine::Ref<TSingleton>(SingletonUtil::Get<TSingleton>());
        if (instance == nullptr) {
            instance = engine::Ref<TSingleton>(self);
            // A creation through Instance binds and notifies once the provider returns.
            if (!isCreatedByProvider) {
                SingletonUtil::Bind(self);
                SingletonUtil::CallOnCreateIfPossible(self);
            }
        } else if (instance.get() != self) {
            DestroyDuplicate();
            return;
        }
        isOnDestroying = false;
        if (IsGlobal()) engine::Engine::Current().MarkSurvivesSceneChange(Owner());
        SingletonUtil::CallOnAwakeIfPossible(instance.get());
    }

    void OnDestroy() final {
        TSingleton* current = instance.get();
        if (current == nullptr || current != static_cast<TSingleton*>(this)) return;
        SingletonUtil::CallOnDestroyIfPossible(current);
        SingletonUtil::Unbind(current);
        instance = nullptr;
        isOnDestroying = true;
        isCreatedByProvider = false;
    }

protected:
    void OnQuit() override { isOnDestroying = true; }
    // The instance's scene object survives scene changes.
    [[nodiscard]] virtual bool IsGlobal() const { return true; }
    // A duplicate removes its whole scene object, not only itself.
    [[nodiscard]] virtual bool DestroySceneObjectIfDuplicate() const { return true; }

private:
    void DestroyDuplicate() {
        engine::Log::Warning("{}->DestroyDuplicate: destroy self [{}] because instance [{}] ALREADY exists.",
                             SimpleName(typeid(*this)), Owner().Name(), instance->Owner().Name());
        if (DestroySceneObjectIfDuplicate())
            engine::Engine::Current().Destroy(&Owner());
        else
            engine::Engine::Current().Destroy(this);
    }

    inline static bool isOnDestroying = false;
    inline static bool isCreatedByProvider = false;
    inline static engine::Ref<TSingleton> instance;
};

template <typename TSingleton>
class MonoDefaultSingleton : public MonoSingleton<TSingleton, ComponentSingletonProvider<TSingleton>> {};

template <typename TSingleton>
class MonoResourceDefaultSingleton : public MonoSingleton<TSingleton, ComponentResourceSingletonProvider<TSingleton>> {
};

// ---- Data-asset singletons ------------------------------------------------------------------------------------

template <typename TSingleton, typename TProvider>
class ScriptableSingleton : public engine::DataAssetOf<TSingleton> {
public:
    static TSingleton* Instance() {
        TSingleton* bound = instance.Get();
        if (!engine::IsNullOrDestroyed(bound)) return bound;
        TSingleton* made = SingletonUtil::Create<TSingleton, TProvider>();
        instance.Set(made);
        return made;
    }

    static void ReleaseInstance() {
        TSingleton* held = instance.Get();
        instance.Set(nullptr);
        if (held) SingletonUtil::Unbind(held);
    }

private:
    inline static detail::BoundInstance<TSingleton> instance;  // owned by the container's binding
};

template <typename TSingleton>
class ScriptableDefaultSingleton : public ScriptableSingleton<TSingleton, ScriptableSingletonProvider<TSingleton>> {};

template <typename TSingleton>
class ScriptableResourceDefaultSingleton
    : public ScriptableSingleton<TSingleton, ScriptableResourceSingletonProvider<TSingleton>> {};

}  // namespace core
