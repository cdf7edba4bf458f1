/*
 * Keeps two maps in step: type to object identity, and identity to the object's record with its
 * set of types. Binding and unbinding change both maps and raise the generation, so the holder of
 * a looked-up object can compare numbers instead of searching again. A lookup goes from type to
 * identity to record. A record lasts only while it holds at least one type, and dropping it
 * releases the shared pointer that may keep the object alive.
 */
#include "core/InstanceContainer.h"

#include "engine/core/Log.h"
#include "engine/core/TypeName.h"

#include <cstdlib>
#include <map>
#include <memory>
#include <unordered_map>

namespace core {

std::string SimpleName(const std::type_info& type) {
    return SimpleName(std::type_index(type));
}

std::string SimpleName(std::type_index type) {
    return engine::SimpleTypeName(type);
}

namespace {

struct Bound {
    void* object = nullptr;
    std::type_index type = typeid(void);
    std::string typeName;
    std::shared_ptr<const void> keepAlive;
    void (*raise)(void*) = nullptr;
    std::set<std::type_index> types;
};

// typeInstanceMaps: each type to the identity of its one object; instanceTypeMaps: each object with its types.
// A type maps to an object exactly when the type is in that object's set.
struct Maps {
    std::unordered_map<std::type_index, const void*> typeInstanceMaps;
    std::map<const void*, Bound> instanceTypeMaps;
    std::uint64_t generation = 0;
};

Maps& TheMaps() {
    // Built on first use, so a bind made during static initialisation already finds the maps.
    static Maps maps;
    return maps;
}

void RemoveTypes(const void* identity, const std::vector<std::type_index>& types) {
    Maps& maps = TheMaps();
    auto found = maps.instanceTypeMaps.find(identity);
    if (found == maps.instanceTypeMaps.end()) return;
    for (const std::type_index& type : types) {
        // A type this object does not hold is left alone, even when another object holds it.
        if (found->second.types.erase(type) == 0) continue;
        maps.typeInstanceMaps.erase(type);
    }
    // Losing its last type drops the record and its keepAlive, which can destroy the object.
    if (found->second.types.empty()) maps.instanceTypeMaps.erase(found);
}

}  // namespace

// Each type is settled on its own. Say A holds X, and B is bound to X and Y: without force X stays
// with A, a warning is logged and B gets only Y; with force A loses X first, and its record too if
// X was its last type.
void InstanceContainer::BindCore(const Entry& instance, bool force, const Types& types) {
    Maps& maps = TheMaps();
    ++maps.generation;
    auto [slot, added] = maps.instanceTypeMaps.try_emplace(instance.identity);
    // An object already present keeps the pointer, keepAlive and raise of its first bind; later
    // calls only add types.
    if (added)
        slot->second = Bound{instance.object, instance.type, instance.typeName, instance.keepAlive, instance.raise, {}};
    for (const std::type_index& type : types) {
        Bound& bound = maps.instanceTypeMaps.at(instance.identity);
        if (bound.types.contains(type)) continue;
        // bound.types lacks this type, so by the invariant a holder found here is another object.
        if (auto other = maps.typeInstanceMaps.find(type); other != maps.typeInstanceMaps.end()) {
            const void* otherIdentity = other->second;
            if (!force) {
                engine::Log::Warning(
                    "InstanceContainer->Bind: can NOT bind type [{}] to instance [{}], because type ALREADY bind to "
                    "other instance [{}]",
                    SimpleName(type), instance.typeName, maps.instanceTypeMaps.at(otherIdentity).typeName);
                continue;
            }
            RemoveTypes(otherIdentity, {type});
        }
        maps.typeInstanceMaps[type] = instance.identity;
        maps.instanceTypeMaps.at(instance.identity).types.insert(type);
    }
    // Binding only types held elsewhere leaves the object with no entry, as the invariant wants.
    if (auto entry = maps.instanceTypeMaps.find(instance.identity);
        entry != maps.instanceTypeMaps.end() && entry->second.types.empty())
        maps.instanceTypeMaps.erase(entry);
}

void InstanceContainer::UnbindCore(const void* identity, const Types& types) {
    // Goes up even when nothing is removed; a holder then merely looks up again.
    ++TheMaps().generation;
    RemoveTypes(identity, types);
}

void InstanceContainer::UnbindAllCore(const void* identity) {
    Maps& maps = TheMaps();
    ++maps.generation;
    auto found = maps.instanceTypeMaps.find(identity);
    if (found == maps.instanceTypeMaps.end()) return;
    // The set lives in the record, so the type entries go first.
    for (const std::type_index& type : found->second.types) maps.typeInstanceMaps.erase(type);
    maps.instanceTypeMaps.erase(found);
}

const InstanceContainer::Entry* InstanceContainer::Find(std::type_index type) {
    // One entry per call is enough: Get copies out what it needs before the next call.
    static thread_local Entry scratch;
    Maps& maps = TheMaps();
    auto bound = maps.typeInstanceMaps.find(type);
    if (bound == maps.typeInstanceMaps.end()) return nullptr;
    const Bound& object = maps.instanceTypeMaps.at(bound->second);
    // keepAlive stays null so that scratch does not prolong the object's life past its unbinding.
    scratch = Entry{object.object, bound->second, object.type, object.typeName, nullptr, object.raise};
    return &scratch;
}

const void* InstanceContainer::Get(std::type_index type) {
    const Entry* entry = Find(type);
    return entry ? entry->identity : nullptr;
}

std::set<std::type_index> InstanceContainer::TypesOfCore(const void* identity) {
    const Maps& maps = TheMaps();
    auto found = maps.instanceTypeMaps.find(identity);
    return found == maps.instanceTypeMaps.end() ? std::set<std::type_index>{} : found->second.types;
}

void InstanceContainer::Clear() {
    ++TheMaps().generation;
    TheMaps().typeInstanceMaps.clear();
    TheMaps().instanceTypeMaps.clear();
}

std::uint64_t InstanceContainer::Generation() {
    return TheMaps().generation;
}

}  // namespace core
