#pragma once
// Dresses a dancer model in one outfit and one pair of shoes. An item's model holds a skinned mesh made for the
// dancers' common skeleton; wearing it builds a new mesh part from the asset's shared mesh and materials, bound
// by bone name to the dancer's own skeleton under "Bip001", so the garment follows her animation.
#include "engine/core/Component.h"
#include "engine/core/Node.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"

#include <string>

class PlayerDress : public engine::Component {
public:
    // This dancer's default outfit and shoes (set on the model); "suit_000_01" and "shoes_000_01" stand for them.
    std::string SuitName;
    std::string ShoesName;

    // Finds the skeleton and puts the defaults on.
    void OnStart() override;

    // Puts an outfit on: true when a new part was built, false when it is already worn or cannot be worn.
    bool AddDress(const std::string& pDressName);
    // The same for shoes.
    bool AddShoes(const std::string& pShoesName);
    void DressDefault();

    // The item this dancer really wears for pItemName: her own default for the default outfit or shoes.
    [[nodiscard]] const std::string& OwnItem(const std::string& pItemName) const;

    // The parts worn now, or nullptr.
    [[nodiscard]] engine::SceneObject* DressPart() const { return DressObj.get(); }
    [[nodiscard]] engine::SceneObject* ShoesPart() const { return ShoeObj.get(); }

private:
    bool Wear(const std::string& pItemName, const std::string& pDefaultAlias, const std::string& pDefaultName,
              engine::Ref<engine::SceneObject>& pWorn);
    engine::Node* Skeleton();

    engine::Ref<engine::SceneObject> DressObj;
    engine::Ref<engine::SceneObject> ShoeObj;
    engine::Ref<engine::Node> bip001;
    bool m_toldNoSkeleton = false;  // a dancer without a skeleton is named once
};
