// The show, result and unlock screens in the real game scene, headless: the flow is put at the screen's phase,
// and every tap goes through the scripted pointer, the event system and the screen's real buttons.
#include "../../support/KeepReplayOfFailures.h"
#include "engine/anim/AnimationController.h"
#include "engine/anim/AnimationControllerAsset.h"
#include "engine/core/Time.h"
#include "engine/resources/Resources.h"
#include "engine/ui/RectLayout.h"
#include "game/autoplay/HeadlessGame.h"
#include "game/characters/PlayerManager.h"
#include "game/flow/GameData.h"
#include "game/flow/GameManager.h"
#include "game/tables/DayGLD.h"
#include "game/tables/ItemUnlockGLD.h"
#include "game/ui/CreatePoleDanceUIDanceRootView.h"
#include "game/ui/LockPanel.h"
#include "game/ui/MainSceneUIView.h"
#include "game/ui/NormalButton.h"
#include "game/ui/NormalUiView.h"
#include "game/ui/OnShowUIView.h"
#include "game/ui/ResultUIView.h"
#include "game/ui/UIManager.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kSecond = 60;  // frames

class ShowScreens : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() / ("encore-showui-" + std::to_string(::getpid()) + "-" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        game = std::make_unique<HeadlessGame>(ENCORE_ASSETS_DIR, folder, 7);
        ASSERT_TRUE(game->Loaded());
        game->Step(2);  // the flow has started: tables and progress are loaded
        ASSERT_NE(UIManager::Instance, nullptr);
        ASSERT_NE(GameManager::Instance, nullptr);
        ui = UIManager::Instance;
        flow = GameManager::Instance;
    }
    void TearDown() override {
        game.reset();
        fs::remove_all(folder);
    }

    // Taps the middle of a node where the player would, and lets the tap go through (down, then up).
    void Tap(const engine::Node& node) {
        const engine::Rect r = engine::RectLayout::ScreenBounds(node);
        game->Pointer().Tap({r.x + r.width * 0.5f, r.y + r.height * 0.5f});
        game->Step(2);
    }
    [[nodiscard]] static bool Up(const engine::Component* screen) {
        return screen && screen->Owner().ActiveInHierarchy();
    }
    [[nodiscard]] static int Money() { return GameData::GetInstance().Money; }

    // The show with a routine of the given moves.
    OnShowUIView& EnterShow(std::vector<int> routine) {
        flow->DanceList = std::move(routine);
        flow->StartOnShow();
        return *ui->onShowUIView;
    }
    // After a Get tap: the flow closes the level and comes back to a main screen (or the unlock panel).
    void SettleAfterGet() {
        game->StepUntil([&] { return Up(ui->mainSceneUIView.get()) || Up(ui->lockPanel.get()); }, 8.0f);
    }
    // The dancer plays a controller without clips: each move ends at once, so the show's own timing is what spaces
    // the moves (and "stuck" is a state she never leaves by herself).
    static engine::AnimationController& UseFixtureDancer() {
        engine::Resources::SetRoot(ENCORE_TEST_FIXTURES);
        auto controller = engine::Resources::Load<engine::AnimationControllerAsset>("anim/Dancer");
        engine::Resources::SetRoot(ENCORE_ASSETS_DIR);
        engine::AnimationController& ani = *PlayerManager::Instance->Ani;
        ani.controller = controller;
        return ani;
    }
    // The table of another folder, for days the shipped table does not have.
    static void UseUnlockTable(const fs::path& root) {
        engine::Resources::SetRoot(root);
        ItemUnlockGLD::GetInstance().Init();
        engine::Resources::SetRoot(ENCORE_ASSETS_DIR);
    }

    fs::path folder;
    std::unique_ptr<HeadlessGame> game;
    UIManager* ui = nullptr;
    GameManager* flow = nullptr;
};

// ---- show ----

TEST_F(ShowScreens, TheLeadInShowsTheHintsTakesDragsAndKeepsSkipCollapsedAndUntappable) {
    OnShowUIView& show = EnterShow({1, 2, 3, 1});
    ui->onShowUIView->SkipButton->allowClick = true;  // left open by an earlier show
    game->Step();
    EXPECT_FLOAT_EQ(show.upTip->GetNode().LocalScale().x, 1.0f);
    EXPECT_FLOAT_EQ(show.SkipButton->GetNode().LocalScale().x, 0.0f);
    Tap(show.SkipButton->GetNode());
    game->Step(kSecond);
    EXPECT_TRUE(Up(&show)) << "a tap on the collapsed skip button skipped the show";
    EXPECT_FALSE(show.IsPlaying());
    EXPECT_TRUE(PlayerManager::Instance->allowMove) << "drags count while the hints say to drag";

    game->Step(2 * kSecond);  // 3 s after the show opened
    EXPECT_TRUE(show.IsPlaying());
    EXPECT_TRUE(PlayerManager::Instance->allowMove);
    EXPECT_FLOAT_EQ(show.upTip->GetNode().LocalScale().x, 0.0f);
    game->Step(kSecond / 2);
    EXPECT_FLOAT_EQ(show.SkipButton->GetNode().LocalScale().x, 1.0f);
}

TEST_F(ShowScreens, MovesStartOnIdleAtLeastASecondApartInSlotOrderAndTheShowEndsOnce) {
    OnShowUIView& show = EnterShow({4, 2, 7, 2});
    UseFixtureDancer();
    std::vector<int> startFrames;
    int resultEntries = 0;
    bool resultWasUp = false;
    for (int frame = 0; frame < 20 * kSecond; ++frame) {
        const int before = show.CurAddDanceRootCount;
        game->Step();
        if (show.CurAddDanceRootCount != before) startFrames.push_back(frame);
        const bool resultUp = Up(ui->resultUIView.get());
        if (resultUp && !resultWasUp) ++resultEntries;
        resultWasUp = resultUp;
    }
    // She is back in her idle dance at once after every move, and still no two moves start within a second.
    ASSERT_EQ(startFrames.size(), 4u);
    EXPECT_GE(startFrames[0], 3 * kSecond - 1);  // not before the lead-in is over
    for (size_t i = 1; i < startFrames.size(); ++i) EXPECT_GE(startFrames[i] - startFrames[i - 1], kSecond - 1);
    for (size_t i = 1; i < startFrames.size(); ++i) EXPECT_LE(startFrames[i] - startFrames[i - 1], kSecond + 1);
    for (int slot = 0; slot < 4; ++slot) {
        EXPECT_EQ(show.DanceRootList[slot]->DanceNum, flow->DanceList[slot]);
        EXPECT_TRUE(show.DanceRootList[slot]->danceIcon->Owner().ActiveSelf());
    }
    EXPECT_EQ(resultEntries, 1) << "the show handed over to the result more than once";
    EXPECT_EQ(ui->resultUIView->Score1->text.empty(), false) << "the result was started over";
}

TEST_F(ShowScreens, AShortRoutineEndsAfterItsLastMoveInsteadOfReadingPastIt) {
    OnShowUIView& show = EnterShow({5});
    UseFixtureDancer();
    ASSERT_TRUE(game->StepUntil([&] { return Up(ui->resultUIView.get()); }, 10.0f));
    EXPECT_EQ(show.CurAddDanceRootCount, 1);
    EXPECT_EQ(show.DanceRootList[0]->DanceNum, 5);
    EXPECT_FALSE(show.DanceRootList[1]->danceIcon->Owner().ActiveSelf());
}

TEST_F(ShowScreens, NoMoveStartsUntilTheDancerIsBackInHerIdleDance) {
    OnShowUIView& show = EnterShow({3, 3, 3, 3});
    engine::AnimationController& dancer = UseFixtureDancer();
    game->Step(3 * kSecond + kSecond / 2);
    ASSERT_EQ(show.CurAddDanceRootCount, 1);
    dancer.Play("stuck");
    game->Step(3 * kSecond);
    EXPECT_EQ(show.CurAddDanceRootCount, 1) << "a move started while the dancer was busy";
    EXPECT_TRUE(show.IsPlaying());
    dancer.Play("dance_idle");
    game->Step(1);
    EXPECT_EQ(show.CurAddDanceRootCount, 2);
}

struct FountainCase {
    const char* name;
    void (OnShowUIView::*on)();
    void (OnShowUIView::*off)();
    float flightTime;
};

void PrintTo(const FountainCase& fountain, std::ostream* out) {
    *out << fountain.name;
}

class ShowFountains : public ShowScreens, public ::testing::WithParamInterface<FountainCase> {};

TEST_P(ShowFountains, OnAndOffAtOnceGivesOneCoinThatPaysTenWhenItLands) {
    const FountainCase& fountain = GetParam();
    OnShowUIView& show = EnterShow({1, 1, 1, 1});
    game->Step();
    const int before = Money();
    (show.*fountain.on)();
    (show.*fountain.on)();  // a second request while on starts nothing more
    (show.*fountain.off)();
    EXPECT_EQ(show.CoinsInFlight(), 1);
    const int flight = static_cast<int>(std::lround(fountain.flightTime * kSecond));
    game->Step(flight - 2);
    EXPECT_EQ(Money(), before) << "the coin paid before it landed";
    game->Step(4);
    EXPECT_EQ(Money(), before + 10);
    game->Step(2 * kSecond);
    EXPECT_EQ(Money(), before + 10);
    EXPECT_EQ(show.CoinsInFlight(), 0);
}

TEST_P(ShowFountains, OneSpawnerHoweverOftenItIsTurnedOn) {
    const FountainCase& fountain = GetParam();
    OnShowUIView& show = EnterShow({1, 1, 1, 1});
    game->Step();
    const int before = Money();
    // As the dancer controller does: asked every frame while she holds the pose, for one second.
    for (int frame = 0; frame < kSecond; ++frame) {
        (show.*fountain.on)();
        game->Step();
    }
    (show.*fountain.off)();
    (show.*fountain.off)();  // off while off changes nothing
    game->Step(2 * kSecond);
    // A coin at once and one every 0.1 s: ten or eleven in the second, never twice as many.
    EXPECT_GE(Money() - before, 100);
    EXPECT_LE(Money() - before, 110);
}

INSTANTIATE_TEST_SUITE_P(
    EachDirection, ShowFountains,
    ::testing::Values(FountainCase{"Up", &OnShowUIView::ShowUpEffect, &OnShowUIView::StopUpEffect, 0.5f},
                      FountainCase{"Down", &OnShowUIView::ShowDownEffect, &OnShowUIView::StopDownEffect, 1.0f},
                      FountainCase{"Left", &OnShowUIView::ShowLeftEffect, &OnShowUIView::StopLeftEffect, 1.0f},
                      FountainCase{"Right", &OnShowUIView::ShowRightEffect, &OnShowUIView::StopRightEffect, 1.0f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ShowScreens, SkipLeadsToTheResultATenthLaterResetsTheDancerAndLetsFlyingCoinsLand) {
    OnShowUIView& show = EnterShow({1, 2, 3, 4});
    game->Step(3 * kSecond + kSecond / 2);  // playing, skip open
    ASSERT_TRUE(show.IsPlaying());
    PlayerManager::Instance->GetNode().SetLocalPosition({0, 0.4f, 0});
    const int before = Money();
    show.ShowDownEffect();
    show.ShowUpEffect();
    game->Step(kSecond / 2);

    const engine::Rect r = engine::RectLayout::ScreenBounds(show.SkipButton->GetNode());
    game->Pointer().Tap({r.x + r.width * 0.5f, r.y + r.height * 0.5f});
    game->StepUntil([&] { return !show.IsPlaying(); }, 0.2f);
    EXPECT_FALSE(PlayerManager::Instance->allowMove);

    int frames = 0;
    game->StepUntil(
        [&] {
            ++frames;
            return Up(ui->resultUIView.get());
        },
        1.0f);
    EXPECT_NEAR(frames, 6, 2) << "the result did not follow 0.1 s after the skip";
    EXPECT_FALSE(Up(&show));
    EXPECT_FLOAT_EQ(PlayerManager::Instance->GetNode().LocalPosition().y, 0.0f);

    // The hidden screen makes no new coins; those in the air land and pay.
    const int inFlight = show.CoinsInFlight();
    const int landed = show.CoinsLanded();
    EXPECT_GT(inFlight, 0);
    game->Step(2 * kSecond);
    EXPECT_EQ(show.CoinsInFlight(), 0);
    EXPECT_EQ(show.CoinsLanded(), landed + inFlight);
    EXPECT_EQ(Money() - before, 10 * show.CoinsLanded());
}

TEST_F(ShowScreens, ASecondTapOnTheClosingSkipButtonDoesNotOpenTheResultAgain) {
    OnShowUIView& show = EnterShow({1, 2, 3, 4});
    game->Step(3 * kSecond + kSecond / 2);
    ASSERT_TRUE(show.IsPlaying());
    Tap(show.SkipButton->GetNode());
    Tap(show.SkipButton->GetNode());  // the button is still shrinking, and under the finger
    ASSERT_TRUE(game->StepUntil([&] { return Up(ui->resultUIView.get()); }, 1.0f));
    // One result: its first score comes a second after it opened, not restarted by a second skip.
    game->Step(kSecond + 1);
    EXPECT_FALSE(ui->resultUIView->Score1->text.empty());
}

// ---- result ----

TEST_F(ShowScreens, ResultScoresPopInAtOneTwoThreeSecondsAndGetAtFour) {
    flow->DanceList = {flow->NeedDanceNum, 1, 1, 1};
    flow->StartResult();
    ResultUIView& result = *ui->resultUIView;
    ASSERT_TRUE(Up(&result));
    const engine::Text* scores[3] = {result.Score1.get(), result.Score2.get(), result.Score3.get()};
    for (int second = 1; second <= 3; ++second) {
        game->Step(kSecond - 1);
        EXPECT_TRUE(scores[second - 1]->text.empty()) << "score " << second << " came early";
        game->Step(1);
        EXPECT_FALSE(scores[second - 1]->text.empty()) << "score " << second << " is late";
    }
    EXPECT_EQ(scores[0]->text, "10");  // the routine holds the wanted move
    for (const engine::Text* score : scores) {
        const int value = std::stoi(score->text);
        EXPECT_TRUE(value >= 7 && value <= 10) << value;
    }
    // Until the fourth second the Get button has no size and takes no tap.
    EXPECT_FLOAT_EQ(result.GetButton->GetNode().LocalScale().x, 0.0f);
    const int before = Money();
    Tap(result.GetButton->GetNode());
    EXPECT_EQ(Money(), before);
    game->Step(kSecond + kSecond / 2);
    EXPECT_NEAR(result.GetButton->GetNode().LocalScale().x, 1.0f, 1e-4f);
}

TEST_F(ShowScreens, WithoutTheWantedMoveTheFirstScoreIsSevenToTen) {
    std::vector<int> seen(11, 0);
    for (int round = 0; round < 12; ++round) {
        flow->DanceList = {};  // holds no move at all, so not the wanted one
        flow->StartResult();
        game->Step(kSecond + 1);
        const int value = std::stoi(ui->resultUIView->Score1->text);
        ASSERT_TRUE(value >= 7 && value <= 10) << value;
        ++seen[value];
    }
    EXPECT_LT(seen[10], 12) << "every score was 10 without the wanted move";
}

TEST_F(ShowScreens, GetPaysTheDayTablesRewardWhateverTheRoutineAndEndsTheResultOneSecondLater) {
    const int reward =
        DayGLD::GetInstance().GetDayCashReward(GameData::GetInstance().Day, GameData::GetInstance().Level);
    for (const std::vector<int>& routine : {std::vector<int>{flow->NeedDanceNum, 1, 2, 3}, std::vector<int>{}}) {
        flow->DanceList = routine;
        flow->StartResult();
        ResultUIView& result = *ui->resultUIView;
        game->Step(4 * kSecond + kSecond / 2);
        const int before = Money();
        const float hudX = ui->normalUiView->MoneyTrans->LocalPosition().x;
        Tap(result.GetButton->GetNode());
        EXPECT_EQ(Money(), before + reward);
        EXPECT_FALSE(result.GetButton->Owner().ActiveSelf());
        // The game flow's end of the result slides the money counter out: not before 1 s after the tap.
        game->Step(kSecond - 4);
        EXPECT_FLOAT_EQ(ui->normalUiView->MoneyTrans->LocalPosition().x, hudX);
        game->Step(kSecond / 2);
        EXPECT_NE(ui->normalUiView->MoneyTrans->LocalPosition().x, hudX);
        SettleAfterGet();
    }
}

TEST_F(ShowScreens, AThreeLevelDayFillsTheSliderInThirds) {
    GameData& data = GameData::GetInstance();
    data.Day = 2;  // three levels, and an item on the slider; the flow moves on from level 1 itself
    data.Level = 1;
    ASSERT_EQ(DayGLD::GetInstance().GetDayLevel(2), 3);
    const float expected[3] = {1.0f / 3.0f, 2.0f / 3.0f, 0.0f};
    const char* shown[3] = {"33%", "66%", "100%"};
    for (int level = 1; level <= 3; ++level) {
        ASSERT_EQ(data.Level, level);
        flow->StartResult();
        game->Step(4 * kSecond + kSecond / 2);
        Tap(ui->resultUIView->GetButton->GetNode());
        game->Step(kSecond + 2);
        EXPECT_FLOAT_EQ(data.CurUnlockValue, expected[level - 1]) << "level " << level;
        EXPECT_EQ(ui->normalUiView->NumText->text, shown[level - 1]) << "level " << level;
        SettleAfterGet();
    }
}

// ---- unlock panel ----

TEST_F(ShowScreens, UnlockPanelShowsTheFinishedDaysItemsStageByStage) {
    GameData::GetInstance().Day = 2;  // day 1 is finished: two moves, an outfit, shoes
    ui->ShowLockPanel();
    LockPanel& panel = *ui->lockPanel;
    struct Stage {
        std::vector<std::string> names;
        std::vector<glm::vec3> positions;
    };
    const std::vector<Stage> stages = {{{"Pose 4", "Pose 5"}, {{-55, 0, 0}, {55, 0, 0}}},
                                       {{"suit_000_02"}, {{0, 0, 0}}},
                                       {{"shoes_000_02"}, {{0, 0, 0}}}};
    for (const Stage& stage : stages) {
        const int n = static_cast<int>(stage.names.size());
        // Continue is taken from 0.1 x n + 0.5 s on; earlier taps are ignored.
        game->Step(static_cast<int>((0.1f * n + 0.5f) * kSecond) - 8);
        Tap(panel.ContinueBtn->GetNode());
        ASSERT_TRUE(Up(&panel));
        ASSERT_EQ(panel.ItemIcon->ChildCount(), n);
        for (int i = 0; i < n; ++i) {
            const engine::Node& icon = *panel.ItemIcon->Child(i);
            EXPECT_EQ(icon.Owner().Name(), stage.names[i]);
            EXPECT_EQ(icon.LocalPosition(), stage.positions[i]);
        }
        game->Step(8);
        ASSERT_TRUE(panel.AcceptsContinue());
        Tap(panel.ContinueBtn->GetNode());
    }
    EXPECT_FALSE(Up(&panel)) << "the panel did not hand over after the shoes";
}

TEST_F(ShowScreens, UnlockPanelPassesOverAnEmptyStageWithoutAFrame) {
    UseUnlockTable(ENCORE_TEST_FIXTURES);  // day 1 unlocks one move, no outfit, two pairs of shoes
    GameData::GetInstance().Day = 2;
    ui->ShowLockPanel();
    LockPanel& panel = *ui->lockPanel;
    game->Step(static_cast<int>(0.6f * kSecond) + 2);
    ASSERT_EQ(panel.ItemIcon->ChildCount(), 1);
    EXPECT_EQ(panel.ItemIcon->Child(0)->Owner().Name(), "Pose 3");
    EXPECT_EQ(panel.ItemIcon->Child(0)->LocalPosition(), glm::vec3(0, 0, 0));
    Tap(panel.ContinueBtn->GetNode());
    // The tap's frame ends the moves stage; the outfit stage has nothing, and the first shoes are up that frame.
    ASSERT_EQ(panel.ItemIcon->ChildCount(), 1);
    EXPECT_EQ(panel.ItemIcon->Child(0)->Owner().Name(), "shoes_000_02");
    EXPECT_EQ(panel.ItemIcon->Child(0)->LocalPosition(), glm::vec3(-55, 0, 0));
    game->Step(6);
    ASSERT_EQ(panel.ItemIcon->ChildCount(), 2);
    EXPECT_EQ(panel.ItemIcon->Child(1)->Owner().Name(), "shoes_000_03");
    EXPECT_EQ(panel.ItemIcon->Child(1)->LocalPosition(), glm::vec3(55, 0, 0));
    game->Step(kSecond);
    ASSERT_TRUE(panel.AcceptsContinue());
    Tap(panel.ContinueBtn->GetNode());
    EXPECT_FALSE(Up(&panel));
}

TEST_F(ShowScreens, UnlockPanelPlacesThreeIconsAsATriangleAndADayWithNothingHandsOverAtOnce) {
    UseUnlockTable(ENCORE_TEST_FIXTURES);
    GameData::GetInstance().Day = 3;  // day 2 unlocks three moves and an outfit
    ui->ShowLockPanel();
    LockPanel& panel = *ui->lockPanel;
    const glm::vec3 triangle[3] = {{0, 25, 0}, {-60, -25, 0}, {60, -25, 0}};
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(panel.ItemIcon->ChildCount(), i + 1) << "icon " << i << " did not pop in on time";
        EXPECT_EQ(panel.ItemIcon->Child(i)->LocalPosition(), triangle[i]);
        game->Step(6);
    }

    GameData::GetInstance().Day = 5;  // day 4 unlocks nothing
    ui->ShowLockPanel();
    EXPECT_FALSE(Up(&panel)) << "a day that unlocks nothing waited on the panel";
}

}  // namespace
