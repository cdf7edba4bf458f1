/*
 * Gives callers that already hold a node, component, scene object, dictionary or animation a
 * static entry point that passes its arguments on and hands back the utility's result untouched.
 * No state is kept here, so the calls need no order among themselves beyond what the utilities ask
 * for. Subjects are taken by reference, which leaves the absent-dictionary branches of
 * DictionaryUtil out of reach. Behaviour is decided in the utilities, while default arguments are
 * settled here.
 */
#pragma once
// The utilities again as operations named after the thing they act on; each one only forwards.
#include "core/AnimationUtil.h"
#include "core/DictionaryUtil.h"
#include "core/ObjectUtil.h"
#include "core/TransformUtil.h"

namespace core {

class TransformExtensions {
public:
    using StayOption = TransformUtil::StayOption;
    static void SetPosX(engine::Node& node, float x) { TransformUtil::SetPosX(node, x); }
    static void SetPosY(engine::Node& node, float y) { TransformUtil::SetPosY(node, y); }
    static void SetPosZ(engine::Node& node, float z) { TransformUtil::SetPosZ(node, z); }
    static void SetLocalPosX(engine::Node& node, float x) { TransformUtil::SetLocalPosX(node, x); }
    static void SetLocalPosY(engine::Node& node, float y) { TransformUtil::SetLocalPosY(node, y); }
    static void SetLocalPosZ(engine::Node& node, float z) { TransformUtil::SetLocalPosZ(node, z); }
    static void AddPosX(engine::Node& node, float x) { TransformUtil::AddPosX(node, x); }
    static void AddPosY(engine::Node& node, float y) { TransformUtil::AddPosY(node, y); }
    static void AddPosZ(engine::Node& node, float z) { TransformUtil::AddPosZ(node, z); }
    static void AddLocalPosX(engine::Node& node, float x) { TransformUtil::AddLocalPosX(node, x); }
    static void AddLocalPosY(engine::Node& node, float y) { TransformUtil::AddLocalPosY(node, y); }
    static void AddLocalPosZ(engine::Node& node, float z) { TransformUtil::AddLocalPosZ(node, z); }
    static void RemoveAllChildren(engine::Node& node) { TransformUtil::RemoveAllChildren(node); }
    static void SetChildLayer(engine::Node& node, int layer) { TransformUtil::SetChildLayer(node, layer); }
    static void SetSelfAndChildLayer(engine::Node& node, int layer) {
        TransformUtil::SetSelfAndChildLayer(node, layer);
    }
    // The option is passed on explicitly, so the Local default is this wrapper's own: a default
    // declared on TransformUtil::SetParent has no effect on calls made through here.
    static void SetParent(engine::Node& node, engine::Node* parent, StayOption stayOption = StayOption::Local) {
        TransformUtil::SetParent(node, parent, stayOption);
    }
    static void Reset(engine::Node& node) { TransformUtil::Reset(node); }
};

class ComponentExtensions {
public:
    // T appears in no parameter, so it can't be deduced and callers must name it.
    template <typename T>
    static T* GetOrAddComponent(const engine::Component& component) {
        return ObjectUtil::GetOrAddComponent<T>(component);
    }
    // Works on the component's owner, so the result sits beside `component` on the same scene
    // object; null when the type can't be added.
    static engine::Component* GetOrAddComponent(const engine::Component& component, std::type_index type) {
        return ObjectUtil::GetOrAddComponent(component, type);
    }
    template <typename T>
    static void RemoveComponent(const engine::Component& component) {
        ObjectUtil::RemoveComponent<T>(component);
    }
};

class SceneObjectExtensions {
public:
    template <typename T>
    static T* GetOrAddComponent(engine::SceneObject& object) {
        return ObjectUtil::GetOrAddComponent<T>(object);
    }
    static engine::Component* GetOrAddComponent(engine::SceneObject& object, std::type_index type) {
        return ObjectUtil::GetOrAddComponent(object, type);
    }
    template <typename T>
    static void RemoveComponent(engine::SceneObject& object) {
        ObjectUtil::RemoveComponent<T>(object);
    }
    // Matches the exact runtime type: naming a base class leaves a derived component in place, and
    // a type the object doesn't hold is silently ignored.
    static void RemoveComponent(engine::SceneObject& object, std::type_index type) {
        ObjectUtil::RemoveComponent(object, type);
    }
};

class DictionaryExtensions {
public:
    // Returns a copy and adds nothing: a missing key in a string-to-int map reads as 0 and the
    // size stays the same, so a stored 0 and a missing key look alike.
    template <typename Map>
    static typename Map::mapped_type GetValue(const Map& dict, const typename Map::key_type& key) {
        return DictionaryUtil::GetValue(dict, key);
    }
    // The address of a reference is passed, so the result always points at an entry inside the
    // map; writing through it changes the stored value.
    template <typename Map>
    static typename Map::mapped_type* GetOrAddNewValue(Map& dict, const typename Map::key_type& key) {
        return DictionaryUtil::GetOrAddNewValue(&dict, key);
    }
    template <typename Map>
    static typename Map::mapped_type& GetOrAddDefaultValue(Map& dict, const typename Map::key_type& key) {
        return DictionaryUtil::GetOrAddDefaultValue(dict, key);
    }
    // Action stays a template parameter so that DictionaryUtil can choose between its (key, value)
    // and (value) forms by what the callable accepts. One that accepts both, such as a variadic
    // generic lambda, makes the call ambiguous.
    template <typename Map, typename Action>
    static void ForEach(const Map& dict, const Action& action) {
        DictionaryUtil::ForEach(dict, action);
    }
};

class AnimationExtensions {
public:
    static engine::AnimationPlayerState* GetAnimState(engine::AnimationPlayer& animation,
                                                      std::string_view clipName = {}) {
        return AnimationUtil::GetAnimState(animation, clipName);
    }
    static void Sample(engine::AnimationPlayer& animation, float time, std::string_view clipName = {},
                       bool normalized = false) {
        AnimationUtil::Sample(animation, time, clipName, normalized);
    }
    // A controller has no default state name, unlike the clip name of a player, so it must be
    // given.
    static void Sample(engine::AnimationController& controller, float time, std::string_view stateName,
                       bool normalized = false) {
        AnimationUtil::Sample(controller, time, stateName, normalized);
    }
};

}  // namespace core
