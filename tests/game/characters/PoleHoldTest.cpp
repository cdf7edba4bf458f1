// The dancer raised up the show's pole holds on to it, in every move; at the floor each move keeps its own pose.
// The contact sheet test draws every move at the floor and raised, through the game's renderer, into
// build/.../contact_sheets/moves_floor_and_raised.png to look at.
#include "engine/media/Texture.h"
#include "engine/platform/Platform.h"
#include "engine/render/Renderer.h"
#include "engine/render/Window.h"
#include "engine/tween/Tweens.h"
#include "game/characters/PlayerManager.h"
#include "game/characters/PoleHold.h"
#include "game/flow/CameraManager.h"
#include "game/flow/GameManager.h"
#include "game/ui/UIManager.h"
#include "tests/game/flow/ShippedScene.h"

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

const std::vector<std::string> kStates = {"dance_idle", "1", "2", "3",  "4",  "5",  "6",
                                          "7",          "8", "9", "10", "11", "12", "money_hold"};

class PoleHoldScene : public ShippedScene {
protected:
    void Enter() {
        ASSERT_NO_FATAL_FAILURE(Load());
        Frame();
        player = PlayerManager::Instance;
        GameManager::Instance->StartOnShow();
        Frame();
        ASSERT_NE(player->PlayerNode(), nullptr);
        ASSERT_NE(player->PlayerNode()->Owner().GetComponent<PoleHold>(), nullptr);
    }
    // Her pose halfway through `state` with the show's controller at `height`.
    void Pose(const std::string& state, float height) {
        player->GetNode().SetLocalPosition({0.0f, height, 0.0f});
        player->Ani->Play(state, 0, 0.5f);
        player->Ani->Update(0.0f);
    }
    // How far a bone is from the pole's axis, level with the floor.
    float FromPole(engine::HumanBone bone) const {
        const glm::vec3 pole = player->PlayerNode()->Position();
        glm::vec3 d = player->Ani->GetBoneTransform(bone)->Position() - pole;
        d.y = 0.0f;
        return glm::length(d);
    }
    glm::vec3 At(engine::HumanBone bone) const { return player->Ani->GetBoneTransform(bone)->Position(); }

    PlayerManager* player = nullptr;
};

}  // namespace

TEST_F(PoleHoldScene, RaisedSheHoldsThePoleWithBothHandsAndAtTheFloorTheMoveIsLeftAlone) {
    ASSERT_NO_FATAL_FAILURE(Enter());
    PoleHold& hold = *player->PlayerNode()->Owner().GetComponent<PoleHold>();
    for (const std::string& state : kStates) {
        SCOPED_TRACE(state);
        Pose(state, 0.5f);
        // On the pole, or in the moves that carry her body furthest out, reaching for it at full stretch.
        EXPECT_LT(FromPole(engine::HumanBone::LeftHand), 0.25f);
        EXPECT_LT(FromPole(engine::HumanBone::RightHand), 0.25f);
        const float base = player->PlayerNode()->Position().y;
        EXPECT_GT(At(engine::HumanBone::LeftFoot).y - base, 0.15f) << "no foot dangles at floor level";
        EXPECT_GT(At(engine::HumanBone::RightFoot).y - base, 0.15f) << "no foot dangles at floor level";

        // At the floor the hold takes no part: the same pose with it switched off.
        Pose(state, 0.0f);
        const glm::vec3 hand = At(engine::HumanBone::LeftHand);
        const glm::vec3 foot = At(engine::HumanBone::RightFoot);
        hold.SetEnabled(false);
        Pose(state, 0.0f);
        EXPECT_LT(glm::distance(At(engine::HumanBone::LeftHand), hand), 1e-4f);
        EXPECT_LT(glm::distance(At(engine::HumanBone::RightFoot), foot), 1e-4f);
        hold.SetEnabled(true);
    }
}

// Every move at the floor (upper row) and raised to the top of the show's range (lower row), seen from the
// audience's side without the screen's overlay.
TEST_F(PoleHoldScene, ContactSheetOfEveryMoveAtTheFloorAndRaised) {
    constexpr int kW = 160, kH = 300;
    engine::Window window({.width = kW, .height = kH, .headless = true});
    if (!window.IsOpen()) GTEST_SKIP() << "no GL ES 3.0 context on this machine: " << window.Error();
    engine::Platform::SetScreenSize(kW, kH);
    ASSERT_TRUE(engine.GetSubsystem<engine::Renderer>().Attach(window));
    ASSERT_NO_FATAL_FAILURE(Enter());
    UIManager::Instance->Owner().SetActive(false);
    // Closer than the show's camera, from the same side: the pole and her whole height fill the cell.
    const glm::vec3 pole = player->GetNode().Position();
    engine::Node& camera = *CameraManager::Instance->CameraTrans;
    engine::Tweens::KillTweensOf(camera);
    camera.SetPosition(pole + glm::vec3(0.0f, 1.6f, 3.4f));
    camera.LookAt(pole + glm::vec3(0.0f, 1.25f, 0.0f));

    const int columns = static_cast<int>(kStates.size());
    engine::Texture sheet(columns * kW, 2 * kH, engine::TextureFormat::RGBA32);
    engine::Renderer& renderer = engine.GetSubsystem<engine::Renderer>();
    for (int c = 0; c < columns; ++c) {
        for (int row = 0; row < 2; ++row) {
            Pose(kStates[static_cast<size_t>(c)], row == 0 ? 0.0f : player->MoveYMax);
            renderer.RenderFrame();
            const std::shared_ptr<engine::Texture> frame = renderer.CaptureFrame();
            ASSERT_TRUE(frame);
            // Rows count from the bottom in both: the floor row goes on top.
            const int y0 = (1 - row) * kH;
            for (int y = 0; y < kH && y < frame->Height(); ++y)
                std::memcpy(&sheet.RawData()[(static_cast<size_t>(y0 + y) * sheet.Width() + c * kW) * 4],
                            &frame->RawData()[static_cast<size_t>(y) * frame->Width() * 4],
                            static_cast<size_t>(std::min(kW, frame->Width())) * 4);
        }
    }
    const std::filesystem::path out =
        std::filesystem::path(ENCORE_ASSETS_DIR).parent_path() / "contact_sheets" / "moves_floor_and_raised.png";
    std::filesystem::create_directories(out.parent_path());
    const std::vector<std::uint8_t> bytes = sheet.EncodeToPNG();
    std::ofstream(out, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    EXPECT_GT(std::filesystem::file_size(out), 1000u) << out;
}
