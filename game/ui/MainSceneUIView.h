#pragma once
// The first screen of every level: the day, one marker per level of the day, and, once the dancer has walked
// in, the move the audience wants and the tap-to-start button that leads to the routine builder.
#include "engine/core/Component.h"
#include "engine/core/Node.h"
#include "engine/core/Ref.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/ui/LevelRootView.h"
#include "game/ui/NormalButton.h"

#include <vector>

class MainSceneUIView : public engine::Component {
public:
    // Set in the scene; the button's click is bound there to TapToStartBtnClick.
    engine::Ref<NormalButton> tapToStartBtn;
    engine::Ref<engine::Text> Day;
    engine::Ref<engine::Node> NeedDanceRoot;
    engine::Ref<engine::Image> NeedRootImg;
    // The level markers, the first for level 1; at least as many as the longest day has levels.
    std::vector<engine::Ref<LevelRootView>> LevelRoot;

    // The entry, once the screen is active: button hidden, day and markers shown, wanted move at scale zero.
    void ShowMainSceneUI();
    void InitTapToStartBtn();
    void UpdateDay();
    void InitNeedDanceRoot();
    void UpdateLevel();
    // Pops the wanted move in.
    void ShowNeedDanceRoot();
    void ShowTapToStartBtn();
    // The button hides itself first, so one visit starts the level once.
    void TapToStartBtnClick();
};
