// A long offscreen run: what the renderer and the driver hold must not grow from frame to frame.
#include "RenderFixture.h"

#include "engine/media/ParticleEmitter.h"
#include "engine/media/Sprite.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define ENCORE_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ENCORE_TEST_ASAN 1
#endif
#endif

#if defined(ENCORE_TEST_ASAN)
// The sanitizer runtime's own count of live heap bytes (its header does not ship with every compiler).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#elif defined(__GLIBC__)
#include <malloc.h>
#endif

namespace engine::testing {
namespace {

// Bytes the process holds in live heap blocks, in every thread's arena (the driver's threads allocate too), 0 where
// it cannot be told. Unlike resident memory it does not move with the machine's load, and under ASan it leaves out
// the freed blocks the sanitizer keeps in quarantine.
long LiveHeapBytes() {
#if defined(ENCORE_TEST_ASAN)
    return static_cast<long>(__sanitizer_get_current_allocated_bytes());
#elif defined(__GLIBC__)
    // malloc_info's closing totals cover all arenas: what the arenas hold from the system, less their free
    // chunks, plus the blocks mapped on their own.
    char* text = nullptr;
    size_t length = 0;
    std::FILE* out = open_memstream(&text, &length);
    if (!out) return 0;
    const bool written = malloc_info(0, out) == 0;
    std::fclose(out);
    const std::string xml = written && text ? std::string(text, length) : std::string();
    std::free(text);
    const auto last = [&](const char* tag) -> long {
        const size_t at = xml.rfind(tag);
        if (at == std::string::npos) return -1;
        const size_t size = xml.find("size=\"", at);
        return size == std::string::npos ? -1 : std::atol(xml.c_str() + size + 6);
    };
    const long system = last("<system type=\"current\"");
    const long fast = last("<total type=\"fast\"");
    const long rest = last("<total type=\"rest\"");
    const long mapped = last("<total type=\"mmap\"");
    if (system < 0 || fast < 0 || rest < 0 || mapped < 0) return 0;
    return system - fast - rest + mapped;
#else
    return 0;
#endif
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

TEST_F(FrameMemory, LiveHeapStaysFlatOverThousandsOfFrames) {
    if (LiveHeapBytes() == 0) GTEST_SKIP() << "the heap in use cannot be told here";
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

    // The live heap after 1,000, 2,000 and 3,000 frames. Growth from frame to frame shows in both halves; a
    // one-off rise (the driver's pools settling) only in one of them.
    constexpr int kFrames = 3000;
    long live[3] = {0, 0, 0};
    for (int frame = 1; frame <= kFrames; ++frame) {
        for (size_t i = 0; i < images.size(); ++i) images[i]->Owner().SetActive((static_cast<int>(i) + frame) % 7 != 0);
        m_engine->Step(1.0f / 60.0f);
        s_window->Present();  // as the game does: the driver finishes the frame
        if (frame % 1000 == 0) live[frame / 1000 - 1] = LiveHeapBytes();
    }
    const long first = live[1] - live[0];
    const long second = live[2] - live[1];
    const long steady = std::min(first, second);
    RecordProperty("growth_bytes_per_1000_frames", static_cast<int>(steady));
    EXPECT_LT(steady, 2L << 20) << "the live heap grew by " << first / 1024 << " KB and then " << second / 1024
                                << " KB over two runs of 1,000 frames";
}

}  // namespace
}  // namespace engine::testing
