#pragma once
// One entry of the outfit or shoes list: the item's icon, a lock with the day it opens and the highlight of the
// item being worn. A tap on an open item dresses the dancer in it.
#include "engine/core/Component.h"
#include "engine/core/Node.h"
#include "engine/core/Ref.h"
#include "engine/media/Sprite.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

#include <memory>
#include <string>

class DressAndShoesItemView : public engine::Component {
public:
    // The selection highlight.
    engine::Ref<engine::Image> bg;
    engine::Ref<engine::Image> danceIcon;
    // The item, e.g. "suit_000_01".
    std::string IconName;
    // 1 an outfit, 2 shoes.
    int ButtonType = 0;
    engine::Ref<engine::Node> LockRoot;
    engine::Ref<engine::Text> LockText;
    // The padlock that shakes when a locked entry is tapped; the whole overlay when unset.
    engine::Ref<engine::Node> LockIcon;

    void Init(int pButtonType, const std::string& pIconNum);
    void ShowSelectBg();
    void HideSelectBg();
    void ButtonClick();

    [[nodiscard]] bool IsLocked() const;

private:
    void ShakeLock();
    [[nodiscard]] static std::shared_ptr<const engine::Sprite> IconOf(const std::string& pItem);

    bool allow = false;
    int unlockDay = 0;
};
