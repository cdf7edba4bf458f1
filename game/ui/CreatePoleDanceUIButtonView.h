#pragma once
// One entry of the routine builder's move list: the move's icon, a lock with the day it opens, the star of the
// move the audience wants and the pointing hand. A tap on an open move places it in the routine.
#include "engine/core/Component.h"
#include "engine/core/Node.h"
#include "engine/core/Ref.h"
#include "engine/media/Sprite.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

#include <memory>

class CreatePoleDanceUIButtonView : public engine::Component {
public:
    // The entry's background; set in the template.
    engine::Ref<engine::Image> bg;
    engine::Ref<engine::Image> danceIcon;
    // Category art and the entry's number in the template; nothing reads them.
    std::shared_ptr<const engine::Sprite> AcrobaticBg;
    std::shared_ptr<const engine::Sprite> WorkoutBg;
    std::shared_ptr<const engine::Sprite> ExoticBg;
    int ButtonNum = 0;
    // The move this entry places.
    int DanceNum = 0;
    engine::Ref<engine::Node> LockRoot;
    engine::Ref<engine::Text> LockText;
    // The padlock that shakes when a locked entry is tapped; the whole overlay when unset.
    engine::Ref<engine::Node> LockIcon;
    // Marks the wanted move.
    engine::Ref<engine::Image> Star;
    engine::Ref<engine::Node> handTip;

    void Init(int pIconNum);
    // Places the move when it is open; a locked move ignores the tap.
    void ButtonClick();
    void ShowTip();
    void HideTip();

    [[nodiscard]] bool IsLocked() const;

private:
    void ShakeLock();

    bool allow = false;
    int unlockDay = 0;
};
