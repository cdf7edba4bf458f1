/*
 * Changes a dancer's outfit and shoes by rebuilding mesh parts on her skeleton. AddDress and
 * AddShoes only choose the slot and the default; Wear does the work for both, from resolving the
 * name to filling the slot. The worn part's object name is the record of which item is on, so it
 * must stay equal to the item name. Skeleton caches the root that bones are matched under.
 */
#include "game/characters/PlayerDress.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/media/Model.h"
#include "engine/media/SkinnedMeshRenderer.h"
#include "engine/resources/Resources.h"

#include <unordered_map>
#include <vector>

namespace {

constexpr const char* kDefaultSuit = "suit_000_01";
constexpr const char* kDefaultShoes = "shoes_000_01";

using BonesByName = std::unordered_map<std::string, engine::Node*>;

// The active nodes of the skeleton by name, depth first from its root; the first of a name wins.
void CollectBones(engine::Node& node, BonesByName& bones) {
    // Skips the whole branch below an inactive node, so a garment that needs a bone in there is
    // refused by Wear.
    if (!node.Owner().ActiveInHierarchy()) return;
    bones.try_emplace(node.Owner().Name(), &node);
    for (engine::Node* child : node.Children()) CollectBones(*child, bones);
}

}  // namespace

void PlayerDress::OnStart() {
    Skeleton();
    // The result is dropped, so dressing at the start plays no "pose"; PlayerManager::ChangeDress
    // triggers that only on true.
    AddDress(SuitName);
    AddShoes(ShoesName);
}

bool PlayerDress::AddDress(const std::string& pDressName) {
    return Wear(pDressName, kDefaultSuit, SuitName, DressObj);
}

bool PlayerDress::AddShoes(const std::string& pShoesName) {
    return Wear(pShoesName, kDefaultShoes, ShoesName, ShoeObj);
}

void PlayerDress::DressDefault() {
    AddDress(SuitName);
    AddShoes(ShoesName);
}

// Returns a reference to a member or to the argument itself, so a caller that passes a temporary
// must not keep the result.
const std::string& PlayerDress::OwnItem(const std::string& pItemName) const {
    if (pItemName == kDefaultSuit && !SuitName.empty()) return SuitName;
    if (pItemName == kDefaultShoes && !ShoesName.empty()) return ShoesName;
    return pItemName;
}

engine::Node* PlayerDress::Skeleton() {
    // A failed search sets the flag, which also stops later searches: a skeleton added afterwards
    // is not found.
    if (!bip001 && !m_toldNoSkeleton) {
        bip001 = GetNode().Find("Bip001");
        m_toldNoSkeleton = !bip001;
        if (!bip001) engine::Log::Error("PlayerDress: dancer '{}' has no skeleton 'Bip001'", Owner().Name());
    }
    return bip001.get();
}

// Builds the part of item pItemName (pDefaultAlias stands for pDefaultName) and wears it in place of pWorn.
// Everything is checked before the old part goes, so an item that cannot be worn changes nothing.
bool PlayerDress::Wear(const std::string& pItemName, const std::string& pDefaultAlias, const std::string& pDefaultName,
                       engine::Ref<engine::SceneObject>& pWorn) {
    // With SuitName "suit_002_01", a request for "suit_000_01" becomes "suit_002_01"; other names
    // pass unchanged.
    const std::string& name = pItemName == pDefaultAlias ? pDefaultName : pItemName;
    if (pWorn && pWorn->Name() == name) return false;

    engine::Node* skeleton = Skeleton();
    if (!skeleton) return false;
    const auto model = engine::Resources::Load<engine::Model>(name);
    if (!model) {
        engine::Log::Error("PlayerDress: no model for item '{}'", name);
        return false;
    }
    const std::vector<engine::SkinnedMeshRenderer*> meshes =
        model->Root().GetComponentsInChildren<engine::SkinnedMeshRenderer>(true);
    if (meshes.empty()) {
        engine::Log::Error("PlayerDress: item '{}' has no skinned mesh", name);
        return false;
    }

    BonesByName dancerBones;
    CollectBones(*skeleton, dancerBones);
    // One list per mesh, in the order of meshes, because the build loop below pairs them by index.
    std::vector<std::vector<engine::Ref<engine::Node>>> boneLists;
    for (const engine::SkinnedMeshRenderer* mesh : meshes) {
        std::vector<engine::Ref<engine::Node>>& bones = boneLists.emplace_back();
        for (const engine::Ref<engine::Node>& bone : mesh->bones) {
            const std::string boneName = bone ? bone->Owner().Name() : std::string();
            const auto found = dancerBones.find(boneName);
            if (found == dancerBones.end()) {
                engine::Log::Error("PlayerDress: item '{}' needs bone '{}', which dancer '{}' lacks", name, boneName,
                                   Owner().Name());
                return false;
            }
            // Keeps the asset's bone order: the shared mesh's skin weights refer to bones by their
            // index in this list.
            bones.emplace_back(found->second);
        }
    }

    // From here on nothing returns early, so the slot is always refilled after the old part goes.
    if (engine::SceneObject* old = pWorn.get()) engine::Destroy(old);

    // One part per item, named after it so a second pick of the same item is recognised; an item made of
    // several meshes hangs the others below the first.
    engine::Engine& engine = engine::Engine::Current();
    engine::SceneObject& part = engine.CreateObject(name, &GetNode());
    for (size_t i = 0; i < meshes.size(); ++i) {
        engine::SceneObject& holder = i == 0 ? part : engine.CreateObject(meshes[i]->Owner().Name(), &part.GetNode());
        holder.SetLayer(Owner().Layer());
        holder.GetNode().SetLocalPosition(glm::vec3(0.0f));
        holder.GetNode().SetLocalRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
        holder.GetNode().SetLocalScale(glm::vec3(1.0f));
        auto& renderer = holder.AddComponent<engine::SkinnedMeshRenderer>();
        renderer.sharedMesh = meshes[i]->sharedMesh;
        renderer.sharedMaterials = meshes[i]->sharedMaterials;
        // Moved out, since each list is used by one renderer only.
        renderer.bones = std::move(boneLists[i]);
        const engine::Node* assetRoot = meshes[i]->rootBone.get();
        const auto root = assetRoot ? dancerBones.find(assetRoot->Owner().Name()) : dancerBones.end();
        // Unlike a missing skinning bone, a missing root bone does not refuse the item; the
        // dancer's "Bip001" takes its place.
        renderer.rootBone = root != dancerBones.end() ? root->second : skeleton;
        renderer.updateWhenOffscreen = true;
        // Needs bones and rootBone set first.
        renderer.UpdateSkinMatrices();
    }
    pWorn = &part;
    return true;
}
