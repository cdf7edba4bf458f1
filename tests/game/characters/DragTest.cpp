/*
 * Feeds scripted pointer presses and moves to the player manager and checks what one drag does:
 * vertical movement climbs the controller's node, while horizontal movement changes the dance
 * speed, or turns the dancer when OnMiniGame is set. A drag is measured from frame to frame, so a
 * test presses first, which only records the position, and then moves. The last two tests skip the
 * pointer and call the turn and the end-of-show reset directly.
 */
#include "engine/core/Time.h"
#include "game/flow/GameManager.h"
#include "tests/game/characters/CharacterScene.h"

namespace {

// The show's drag, through the scripted pointer. A GameManager is present (its start-up held back) so the
// mini-game flag can be switched.
class ShowDrag : public CharacterScene {
protected:
    // The GameManager is disabled right after it is added, before any frame can start it. Station
    // 5 and allowMove then put the dancer in the state where drags count.
    void SetUp() override {
        CharacterScene::SetUp();
        engine::SceneObject& flow = engine.CreateObject("GameManager");
        game = &flow.AddComponent<GameManager>();
        game->SetEnabled(false);
        player->InitPlayer();
        player->SetPlayerRoot(5);
        player->allowMove = true;
        Frame();
    }
    // Holds the pointer at `from` for one frame (the frame only records it).
    void Press(glm::vec2 from) {
        script.Press(from);
        Frame();
    }
    // Spreads delta evenly over the frames and runs just as many. It starts from the pointer's
    // current position, so a Press must have come before.
    void MoveBy(glm::vec2 delta, int frames) {
        script.MoveToFrames(*script.PointerPosition(engine::ScriptedInputBackend::kMouse) + delta, frames);
        Frame(frames);
    }
    float Height() { return Controller().LocalPosition().y; }
    // Read back in 0 to 360, so a small turn to the negative side shows as nearly 360.
    float Yaw() { return player->PlayerNode()->LocalEulerAngles().y; }

    GameManager* game = nullptr;
};

}  // namespace

TEST_F(ShowDrag, TheFirstFrameOnlyRecordsAndALongDragClampsToTheRangeWithXAndZZeroed) {
    struct Case {
        bool miniGame;
        float dy;
        float expected;
    };
    // 500 pixels would be a climb of 1.0, beyond both ranges, so each case lands exactly on a
    // bound: -0.15 to 0.5 in the show, -0.7 to 0.7 in the mini-game.
    for (const Case& c :
         {Case{false, 500, 0.5f}, Case{false, -500, -0.15f}, Case{true, 500, 0.7f}, Case{true, -500, -0.7f}}) {
        SCOPED_TRACE(testing::Message() << c.miniGame << " " << c.dy);
        game->OnMiniGame = c.miniGame;
        Controller().SetLocalPosition({0.3f, 0.0f, -0.2f});
        Press({200, 400});
        EXPECT_EQ(Controller().LocalPosition(), glm::vec3(0.3f, 0.0f, -0.2f)) << "the first frame only records";
        MoveBy({0, c.dy}, 1);
        EXPECT_EQ(Controller().LocalPosition(), glm::vec3(0.0f, c.expected, 0.0f));
        script.Release();
        Frame();
    }
}

TEST_F(ShowDrag, InsideTheRangeTheClimbIsTheDragOverFiveHundredAndLeavesXAndZ) {
    Controller().SetLocalPosition({0.3f, 0.0f, -0.2f});
    Press({200, 400});
    MoveBy({0, 50}, 1);
    EXPECT_NEAR(Height(), 0.1f, 1e-6f);
    EXPECT_FLOAT_EQ(Controller().LocalPosition().x, 0.3f);
    EXPECT_FLOAT_EQ(Controller().LocalPosition().z, -0.2f);
}

TEST_F(ShowDrag, ANewTouchStartsFromWhereItIsAndNoTouchOrNoAllowMoveMovesNothing) {
    Press({200, 400});
    MoveBy({0, 100}, 1);
    EXPECT_NEAR(Height(), 0.2f, 1e-6f);
    script.Release();
    Frame();
    // Pressing 300 pixels further up does not count as a drag: the new touch only records.
    Press({200, 800});
    // Counted as a drag, the jump from 500 to 800 would add 0.6 and push the height to the 0.5
    // bound.
    EXPECT_NEAR(Height(), 0.2f, 1e-6f);
    player->allowMove = false;
    MoveBy({0, -200}, 1);
    EXPECT_NEAR(Height(), 0.2f, 1e-6f);
}

TEST_F(ShowDrag, OutsideTheMiniGameHorizontalDragsChangeTheSpeedByAStepPerFrameAndNeverTurnHer) {
    Press({300, 400});
    // Ten frames to the right add 0.01 each, giving 1.1. A hundred more would reach 2.1, hence the
    // cap. To the left the ten frames take 0.005 each, from 2.0 to 1.95.
    MoveBy({40, 0}, 10);
    EXPECT_NEAR(player->Ani->Speed(), 1.1f, 1e-4f);
    MoveBy({400, 0}, 100);
    EXPECT_EQ(player->Ani->Speed(), 2.0f) << "capped at twice the speed";
    MoveBy({-20, 0}, 10);
    EXPECT_NEAR(player->Ani->Speed(), 1.95f, 1e-4f);
    MoveBy({-800, 0}, 400);
    EXPECT_EQ(player->Ani->Speed(), 0.5f) << "floored at half the speed";
    EXPECT_EQ(Yaw(), 0.0f);
    player->PlayAni("1");
    EXPECT_EQ(player->Ani->Speed(), 1.0f);
}

TEST_F(ShowDrag, InTheMiniGameAHorizontalDragTurnsHerByTheDragTimesMoveSpeedTimesFrameTime) {
    game->OnMiniGame = true;
    Press({300, 400});
    MoveBy({1800, 0}, 60);  // 30 pixels a frame: -(30 x 0.1 / 60) = -0.05 degrees a frame
    EXPECT_NEAR(Yaw(), 357.0f, 1e-2f);
    EXPECT_EQ(player->Ani->Speed(), 1.0f);
    MoveBy({-1800, 0}, 60);
    // The wrap maps 0 to 360 onto -180 to 180, so a yaw of 359.99 compares as -0.01 instead of
    // failing against zero.
    EXPECT_NEAR(std::fmod(Yaw() + 180.0f, 360.0f) - 180.0f, 0.0f, 1e-2f);
}

TEST_F(ShowDrag, PlayerRotateTurnsByMoveSpeedTimesTheNegatedPixelsTimesFrameTime) {
    player->SetPlayerRoot(3);
    player->PlayerRotate(30);
    // No frame runs between the two calls, so both use the same deltaTime. The turns add up: -30
    // and then +60 pixels' worth leave her +30 from the start.
    EXPECT_NEAR(Yaw(), 360.0f - 30.0f * 0.1f * engine::Time::deltaTime, 1e-3f);
    player->PlayerRotate(-60);
    EXPECT_NEAR(Yaw(), 30.0f * 0.1f * engine::Time::deltaTime, 1e-3f);
}

TEST_F(ShowDrag, OnShowEndResetGlidesTheControllerBackToHeightZeroAndNoTurnOverItsTime) {
    Controller().SetLocalPosition({0.0f, 0.5f, 0.0f});
    Controller().SetLocalEulerAngles({0.0f, 20.0f, 0.0f});
    player->OnShowEndReset(1);
    Frame(30);
    EXPECT_GT(Height(), 0.1f);
    Frame(30);
    // The comparison is exact: after its full second, 60 frames, the glide must end on zero
    // itself, not close to it.
    EXPECT_EQ(Height(), 0.0f);
    EXPECT_NEAR(std::fmod(Controller().LocalEulerAngles().y + 180.0f, 360.0f) - 180.0f, 0.0f, 1e-3f);
    Controller().SetLocalPosition({0.0f, -0.3f, 0.0f});
    player->OnShowEndReset(0);
    EXPECT_EQ(Height(), 0.0f) << "at once with no time";
}
