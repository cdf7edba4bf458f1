#pragma once
// The HUD: the money counter and the unlock slider (a filled bar, its percentage and the icon of the item this
// day unlocks). Each panel slides in and out along its local X; added money and progress count up over one
// second while the progress record already holds the new value.
#include "engine/core/Component.h"
#include "engine/core/Node.h"
#include "engine/core/Ref.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

#include <string>

class NormalUiView : public engine::Component {
public:
    // Set in the scene.
    engine::Ref<engine::Node> MoneyTrans;
    engine::Ref<engine::Text> MoneyNum;
    engine::Ref<engine::Node> SliderTrans;
    engine::Ref<engine::Image> BarImage;
    engine::Ref<engine::Image> DanceIcon;
    engine::Ref<engine::Text> NumText;

    void InitNormalUIView();
    void UpdateMoneyNum();
    void UpdateSlider();

    void ShowMoney();
    void HideMoney();
    void ShowSlider();
    void HideSlider();

    void AddMoney(int value);
    void AddSliderValue(float value);

    // A progress value as a whole percentage, truncated in single precision: 2/3 reads "66%".
    [[nodiscard]] static std::string PercentText(float progress);
};
