// The HUD's money counter and unlock slider as the game flow and the result screen drive them.
#include "GameUiFixture.h"

#include "engine/media/Sprite.h"
#include "engine/ui/Text.h"
#include "game/ui/NormalUiView.h"
#include "game/ui/UIManager.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// A small HUD built by hand: two panels with their texts, bar and icon, wired into NormalUiView
// and UIManager before any frame runs. Tests set the progress data, call the manager as the flow
// does, step frames, then compare what the view shows with what is stored.
class Hud : public gameui::GameUiTest {
protected:
    Hud() {
        engine::SceneObject& money = Box("Money", {600, 1250}, {260, 90});
        moneyText = &Box("MoneyNum", {0, 0}, {200, 80}, &money.GetNode()).AddComponent<engine::Text>();
        engine::SceneObject& slider = Box("Slider", {150, 1250}, {300, 90});
        bar = &ImageBox("Bar", {0, 0}, {240, 30}, &slider.GetNode());
        bar->type = engine::ImageType::Filled;
        icon = &ImageBox("Icon", {-130, 0}, {80, 80}, &slider.GetNode());
        percent = &Box("NumText", {0, 0}, {100, 40}, &slider.GetNode()).AddComponent<engine::Text>();
        // Moves the panels from their box positions to the hidden places, from which ShowMoney and
        // ShowSlider bring them to -160 and 55.
        money.GetNode().SetLocalPosition({kMoneyStartX, 0, 0});
        slider.GetNode().SetLocalPosition({kSliderStartX, 0, 0});

        engine::SceneObject& root = engine.CreateObject("UIManager");
        view = &root.AddComponent<NormalUiView>();
        view->MoneyTrans = &money.GetNode();
        view->MoneyNum = moneyText;
        view->SliderTrans = &slider.GetNode();
        view->BarImage = bar;
        view->DanceIcon = icon;
        view->NumText = percent;
        manager = &root.AddComponent<UIManager>();
        manager->normalUiView = view;
    }
    [[nodiscard]] float MoneyX() const { return view->MoneyTrans->LocalPosition().x; }
    [[nodiscard]] float SliderX() const { return view->SliderTrans->LocalPosition().x; }

    static constexpr float kMoneyStartX = 200.0f;
    static constexpr float kSliderStartX = -200.0f;
    NormalUiView* view = nullptr;
    UIManager* manager = nullptr;
    engine::Text* moneyText = nullptr;
    engine::Text* percent = nullptr;
    engine::Image* bar = nullptr;
    engine::Image* icon = nullptr;
};

TEST_F(Hud, PanelsSlideToTheirFourPlacesInThreeTenthsOfASecond) {
    // Day 2 has a slider item; on day 1 or 3 ShowSlider would leave the panel where it is.
    data.Day = 2;
    manager->ShowMoney();
    manager->ShowSlider();
    Frame(9);  // started the frame after the call: not there yet
    EXPECT_NE(MoneyX(), -160.0f);
    EXPECT_NE(SliderX(), 55.0f);
    // 19 frames in all: one before the slide starts and 18 for its three tenths of a second.
    Frame(10);
    EXPECT_FLOAT_EQ(MoneyX(), -160.0f);
    EXPECT_FLOAT_EQ(SliderX(), 55.0f);

    manager->HideMoney();
    manager->HideSlider();
    Seconds(0.35f);
    EXPECT_FLOAT_EQ(MoneyX(), 200.0f);
    EXPECT_FLOAT_EQ(SliderX(), -200.0f);
}

TEST_F(Hud, ShowSliderTakesTheDaysItemIconAndStaysPutOnDayOneAndOnDaysWithoutAnItem) {
    struct Case {
        int day;
        const char* icon;  // nullptr: the slider does not move and the icon is untouched
    };
    const Case cases[] = {{1, nullptr}, {2, "7"}, {3, nullptr}, {4, "suit_x"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.day);
        data.Day = c.day;
        // Icon and position are reset for each case, so the result of the one before cannot pass
        // for this one.
        icon->sprite = nullptr;
        view->SliderTrans->SetLocalPosition({kSliderStartX, 0, 0});
        manager->ShowSlider();
        Seconds(0.5f);
        if (c.icon) {
            EXPECT_EQ(icon->sprite, engine::Resources::Load<engine::Sprite>(c.icon));
            EXPECT_FLOAT_EQ(SliderX(), 55.0f);
        } else {
            EXPECT_EQ(icon->sprite, nullptr);
            EXPECT_FLOAT_EQ(SliderX(), kSliderStartX);
        }
    }
}

TEST_F(Hud, AddMoneyStoresAtOnceAndCountsUpOverOneSecond) {
    data.Money = 120;
    manager->InitNormalUi();
    EXPECT_EQ(moneyText->text, "120");

    manager->AddMoney(50);
    EXPECT_EQ(data.Money, 170);
    // Read through a second store before any frame has run, so the sum is already saved while the
    // counter still shows the old one.
    EXPECT_EQ(Reopen().GetInt("Money"), 170);

    std::set<std::string> shown;
    int last = 120;
    for (int frame = 0; frame < 61; ++frame) {
        Frame();
        const int value = std::stoi(moneyText->text);
        // Equal values are allowed: 50 steps spread over 60 frames repeat some numbers.
        EXPECT_GE(value, last) << "the counter only counts up";
        last = value;
        shown.insert(moneyText->text);
    }
    // At an even rate, 18 of 60 frames add 50 * 0.3 = 15 to 120. Together with the number of
    // distinct texts this rules out a jump straight to the end.
    EXPECT_TRUE(shown.contains("135"));
    EXPECT_GT(shown.size(), 30u);
    EXPECT_EQ(moneyText->text, "170");
}

TEST_F(Hud, PercentageIsTruncatedInSinglePrecision) {
    struct Case {
        float progress;
        const char* text;
    };
    // Two thirds is 66.67 percent and shows as 66, not 67. Above 1 nothing is clamped: 1.25 reads
    // "125%" and fillAmount keeps 1.25.
    const Case cases[] = {{1.0f / 3.0f, "33%"}, {2.0f / 3.0f, "66%"}, {0.0f, "0%"},
                          {0.999f, "99%"},      {1.0f, "100%"},       {1.25f, "125%"}};
    for (const Case& c : cases) {
        data.CurUnlockValue = c.progress;
        manager->InitNormalUi();
        EXPECT_EQ(percent->text, c.text) << c.progress;
        EXPECT_FLOAT_EQ(bar->fillAmount, c.progress);
    }
}

TEST_F(Hud, FillingTheLastThirdAnimatesToFullWhileTheStoreWrapsToZero) {
    data.Day = 2;
    data.CurUnlockValue = 2.0f / 3.0f;
    manager->InitNormalUi();
    EXPECT_EQ(percent->text, "66%");

    manager->AddSlider(1.0f / 3.0f);
    // 2/3 + 1/3 reaches 1, so the stored value starts over at 0 at once, while the bar still has
    // its way to full ahead.
    EXPECT_EQ(data.CurUnlockValue, 0.0f);
    // The default of -1 tells a stored 0 from a key that was not written.
    EXPECT_EQ(Reopen().GetFloat("CurUnlockValue", -1.0f), 0.0f);
    Seconds(0.5f);
    // Halfway through the second the bar is between its old value and full; had it followed the
    // store, it would be heading for 0.
    EXPECT_GT(bar->fillAmount, 2.0f / 3.0f);
    EXPECT_LT(bar->fillAmount, 1.0f);
    Seconds(0.6f);
    EXPECT_FLOAT_EQ(bar->fillAmount, 1.0f);
    EXPECT_EQ(percent->text, "100%");

    manager->InitNormalUi();  // the next visit shows what is stored
    EXPECT_EQ(percent->text, "0%");
}

TEST_F(Hud, AddSliderNeedsADayWithASliderItemOnlyDayOneIsNoException) {
    data.Day = 3;  // nothing unlocks on day 3
    data.CurUnlockValue = 0.25f;
    manager->InitNormalUi();
    manager->AddSlider(0.25f);
    // Longer than the one-second fill, so an animation started by mistake would have shown by now.
    Seconds(1.1f);
    EXPECT_EQ(data.CurUnlockValue, 0.25f);
    EXPECT_FLOAT_EQ(bar->fillAmount, 0.25f);
    EXPECT_EQ(percent->text, "25%");

    data.Day = 1;  // an item unlocks on day 1, so the slider moves although ShowSlider keeps it hidden
    manager->AddSlider(0.25f);
    // Quarters and halves are exact in binary, so plain equality holds: 0.25 + 0.25 is exactly
    // 0.5.
    EXPECT_EQ(data.CurUnlockValue, 0.5f);
    Seconds(1.1f);
    EXPECT_EQ(percent->text, "50%");
}

}  // namespace
