#pragma once
// The slowest frames of a run, each with what it did for the first time: the shader programs it built, the
// textures and meshes it uploaded, the render targets it made and the asset files the game read during it.
// A frame that stalls because something was first used on it shows here with its cause; one that stalls with
// none of these is the driver's or the machine's.
//
// A frame runs from the end of one render to the end of the next: the swap, the input, the game's step and the
// render itself, so that what the game loads and what the renderer uploads for it fall in the same frame.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// What a frame did for the first time (also the running totals the renderer counts them from).
struct FrameWork {
    std::int64_t programsBuilt = 0;
    std::int64_t texturesUploaded = 0;
    std::int64_t textureBytes = 0;
    std::int64_t meshesUploaded = 0;
    std::int64_t meshBytes = 0;
    std::int64_t targetsMade = 0;
    std::int64_t filesRead = 0;

    [[nodiscard]] FrameWork Since(const FrameWork& before) const;
    [[nodiscard]] bool Any() const;
};

struct FrameRecord {
    std::int64_t frame = 0;      // the engine's frame count
    float seconds = 0.0f;        // the whole frame
    float renderSeconds = 0.0f;  // of it, the render (the wait for the frame before included)
    FrameWork work;
};

// "frame 412: 23.9 ms, render 18.2 ms; 2 programs built, 3 textures uploaded (1,024 KB), 4 files read"
[[nodiscard]] std::string Describe(const FrameRecord& record);

// Keeps the `kept` slowest frames offered (the earlier one of two equally slow frames).
class SlowestFrames {
public:
    explicit SlowestFrames(size_t kept = 8) : m_kept(kept) {}
    void Offer(const FrameRecord& record);
    // Slowest first.
    [[nodiscard]] const std::vector<FrameRecord>& Frames() const { return m_frames; }

private:
    size_t m_kept;
    std::vector<FrameRecord> m_frames;
};

}  // namespace engine
