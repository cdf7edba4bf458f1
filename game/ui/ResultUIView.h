#pragma once
// The result screen: three scores pop in one after another, then the Get button, which pays the level's cash
// reward, advances the unlock slider by one level's share of the day and hands back to the game flow.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/sequence/Sequence.h"
#include "engine/ui/Text.h"

#include <string>

class NormalButton;

class ResultUIView : public engine::Component {
public:
    engine::Ref<engine::Text> Score1;
    engine::Ref<engine::Text> Score2;
    engine::Ref<engine::Text> Score3;
    engine::Ref<NormalButton> GetButton;
    // The sound of each score popping in, set in the scene.
    std::string scoreSound;

    void ShowResultUI();
    void InitScore();
    void ShowScore();
    engine::Sequence ShowScoreAni();
    void InitGetButton();
    void ShowGetButton();
    void HideNormalButton();
    void GetButtonClick();

private:
    // A score the audience gives: 7 to 10.
    static int DrawScore();
    static void Pop(engine::Node& node);
};
