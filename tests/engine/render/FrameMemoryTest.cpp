// A long offscreen run: what the renderer and the driver hold must not grow from frame to frame.
#include "RenderFixture.h"

#include "engine/media/ParticleEmitter.h"
#include "engine/media/Sprite.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <vector>

namespace engine::testing {
namespace {

// The process's resident memory in bytes (/proc/self/statm), 0 where it cannot be read.
long ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    if (!(statm >> size >> resident)) return 0;
    return resident * sysconf(_SC_PAGESIZE);
}

std::shared_ptr<Sprite> Checker(int seed) {
    auto texture = std::make_shared<Texture>(8, 8, TextureFormat::RGBA32);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            texture->SetPixel(x, y, {((x + y + seed) % 2) ? 1.0f : 0.2f, 0.5f, static_cast<float>(seed) / 4.0f, 1.0f});
    texture->Apply();
    return Sprite::Create(texture, Rect{0.0f, 0.0f, 8.0f, 8.0f});
}

using FrameMemory = RenderTest;

TEST_F(FrameMemory, ResidentMemoryStaysFlatOverThousandsOfFrames) {
    if (ResidentBytes() == 0) GTEST_SKIP() << "no /proc/self/statm here";
    MakeCamera();
    // Runs of quads of changing lengths every frame, like the show: canvas images over four textures, whose
    // count changes from frame to frame, and a particle fountain.
    auto& canvas = m_engine->CreateObject("Canvas").AddComponent<Canvas>();
    canvas.scaleMode = CanvasScaleMode::ConstantPixelSize;
    std::vector<std::shared_ptr<Sprite>> sprites;
    for (int i = 0; i < 4; ++i) sprites.push_back(Checker(i));
    std::vector<Image*> images;
    for (int i = 0; i < 48; ++i) {
        SceneObject& object = m_engine->CreateObject("Image", &canvas.GetNode());
        RectData& rect = object.GetNode().Rect();
        rect.anchorMin = rect.anchorMax = rect.pivot = {0.0f, 0.0f};
        rect.anchoredPosition = {static_cast<float>(i % 6) * 20.0f, static_cast<float>(i / 6) * 25.0f};
        rect.sizeDelta = {18.0f, 22.0f};
        auto& image = object.AddComponent<Image>();
        image.sprite = sprites[static_cast<size_t>(i % 4)];
        images.push_back(&image);
    }
    auto& fountain = m_engine->CreateObject("Fountain").AddComponent<ParticleEmitter>();
    fountain.GetNode().SetLocalPosition({0.0f, 0.0f, 6.0f});
    fountain.emissionRate = 120.0f;
    fountain.startLifetime = 1.5f;
    fountain.startSpeed = 2.0f;
    fountain.startSize = 0.2f;

    // Resident memory after 1,000, 2,000 and 3,000 frames. Growth from frame to frame shows in both halves; a
    // one-off rise (the driver's pools settling while other processes crowd the machine) only in one of them.
    constexpr int kFrames = 3000;
    long resident[3] = {0, 0, 0};
    for (int frame = 1; frame <= kFrames; ++frame) {
        for (size_t i = 0; i < images.size(); ++i) images[i]->Owner().SetActive((static_cast<int>(i) + frame) % 7 != 0);
        m_engine->Step(1.0f / 60.0f);
        s_window->Present();  // as the game does: the driver finishes the frame
        if (frame % 1000 == 0) resident[frame / 1000 - 1] = ResidentBytes();
    }
    const long first = resident[1] - resident[0];
    const long second = resident[2] - resident[1];
    const long steady = std::min(first, second);
    RecordProperty("growth_bytes_per_1000_frames", static_cast<int>(steady));
    EXPECT_LT(steady, 2L << 20) << "resident memory grew by " << first / 1024 << " KB and then " << second / 1024
                                << " KB over two runs of 1,000 frames";
}

}  // namespace
}  // namespace engine::testing
