// The shipped game drawn as the executable draws it: prepared before its first frame, so that no screen that
// opens later builds a shader program, and the pictures the day's screens will show uploaded while the main
// screen waits.
#include "engine/media/Sprite.h"
#include "engine/platform/Platform.h"
#include "engine/render/GpuCache.h"
#include "engine/render/Renderer.h"
#include "engine/render/ShaderProgram.h"
#include "engine/render/Window.h"
#include "game/flow/Preload.h"
#include "game/ui/CreatePoleDanceUIButtonView.h"
#include "game/ui/CreatePoleDanceUIView.h"
#include "game/ui/MainSceneUIView.h"
#include "game/ui/NormalButton.h"
#include "game/ui/OnShowUIView.h"
#include "game/ui/SelectOutfitUIVIew.h"
#include "game/ui/SelectShoesUIView.h"
#include "game/ui/UIManager.h"
#include "tests/game/flow/ShippedScene.h"

namespace {

class RenderedDay : public ShippedScene {
protected:
    static void SetUpTestSuite() {
        if (s_window == nullptr) s_window = new engine::Window({.width = 270, .height = 480, .headless = true});
    }
    static void TearDownTestSuite() {
        delete s_window;
        s_window = nullptr;
    }
    void SetUp() override {
        ShippedScene::SetUp();
        if (!s_window->IsOpen()) GTEST_SKIP() << "no GL ES 3.0 context on this machine: " << s_window->Error();
        engine::Platform::SetScreenSize(270, 480);
        renderer = &engine.GetSubsystem<engine::Renderer>();
        ASSERT_TRUE(renderer->Attach(*s_window));
    }
    void TearDown() override {
        if (renderer != nullptr) renderer->Detach();
        ShippedScene::TearDown();
    }

    static inline engine::Window* s_window = nullptr;
    engine::Renderer* renderer = nullptr;
};

TEST_F(RenderedDay, NoScreenBuildsAProgramAndTheDaysPicturesAreUploadedWhileTheMainScreenWaits) {
    ASSERT_NO_FATAL_FAILURE(Load());
    renderer->PrepareFirstFrame();
    const std::int64_t built = engine::ShaderProgram::BuildCount();
    Frame();
    UIManager& ui = *UIManager::Instance;

    // The preload is through in a frame an item and the uploads a few frames behind it, long before the tap.
    const std::vector<PreloadItem> items = DayPreloadList();
    Seconds(2.5f);
    ASSERT_TRUE(ui.mainSceneUIView->Owner().ActiveSelf());
    EXPECT_EQ(renderer->UploadsWaiting(), 0u);
    int sprites = 0;
    for (const PreloadItem& item : items) {
        if (item.kind != PreloadItem::Kind::Sprite) continue;
        SCOPED_TRACE(item.path);
        const auto sprite = engine::Resources::Load<engine::Sprite>(item.path);
        ASSERT_NE(sprite, nullptr);
        EXPECT_TRUE(renderer->Cache()->Holds(*sprite->GetTexture()));
        ++sprites;
    }
    EXPECT_GT(sprites, 0);

    // Through the routine, the outfit and the shoes to the show, drawn every frame.
    Tap(ui.mainSceneUIView->tapToStartBtn->GetNode());
    Seconds(1.0f);
    TapFourMoves(*ui.createPoleDanceUIView);
    ThroughTheDressingRoom(ui);
    for (int i = 0; i < 120 && !ui.onShowUIView->Owner().ActiveInHierarchy(); ++i) Frame();
    ASSERT_TRUE(ui.onShowUIView->Owner().ActiveInHierarchy());
    Seconds(8.0f);
    EXPECT_EQ(engine::ShaderProgram::BuildCount(), built);
    for (const engine::FrameRecord& record : renderer->Slowest().Frames())
        EXPECT_EQ(record.work.programsBuilt, 0) << engine::Describe(record);
}

}  // namespace
