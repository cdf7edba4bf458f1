/*
 * Turns counted first-time work into a line of text and keeps a short ranking of slow frames.
 * Since takes the difference of two snapshots of running totals, Describe prints one record with
 * its nonzero counts, and Offer keeps its list sorted at every insertion, so reading it needs no
 * sort.
 */
#include "engine/render/FrameReport.h"

#include <fmt/format.h>

#include <algorithm>

namespace engine {

FrameWork FrameWork::Since(const FrameWork& before) const {
    return {programsBuilt - before.programsBuilt, texturesUploaded - before.texturesUploaded,
            textureBytes - before.textureBytes,   meshesUploaded - before.meshesUploaded,
            meshBytes - before.meshBytes,         targetsMade - before.targetsMade,
            filesRead - before.filesRead};
}

bool FrameWork::Any() const {
    // The byte totals are left out because Describe prints them only beside a nonzero count.
    return programsBuilt != 0 || texturesUploaded != 0 || meshesUploaded != 0 || targetsMade != 0 || filesRead != 0;
}

std::string Describe(const FrameRecord& record) {
    std::string text = fmt::format("frame {}: {:.1f} ms, render {:.1f} ms", record.frame, record.seconds * 1000.0f,
                                   record.renderSeconds * 1000.0f);
    const FrameWork& work = record.work;
    if (!work.Any()) return text + "; nothing used for the first time";
    const char* separator = "; ";
    // The separator is captured by reference: the first item printed follows "; " and switches it
    // to ", " for the rest.
    const auto add = [&](std::int64_t count, const char* one, const char* many, std::int64_t bytes) {
        if (count == 0) return;
        text += fmt::format("{}{} {}", separator, count, count == 1 ? one : many);
        // Rounds up, so 1 byte shows as 1 KB and 1025 bytes as 2 KB.
        if (bytes > 0) text += fmt::format(" ({} KB)", (bytes + 1023) / 1024);
        separator = ", ";
    };
    add(work.programsBuilt, "program built", "programs built", 0);
    add(work.texturesUploaded, "texture uploaded", "textures uploaded", work.textureBytes);
    add(work.meshesUploaded, "mesh uploaded", "meshes uploaded", work.meshBytes);
    add(work.targetsMade, "render target made", "render targets made", 0);
    add(work.filesRead, "file read", "files read", 0);
    return text;
}

void SlowestFrames::Offer(const FrameRecord& record) {
    if (m_kept == 0) return;
    // In a full list a tie with the fastest kept frame loses, which favours the earlier one.
    if (m_frames.size() == m_kept && record.seconds <= m_frames.back().seconds) return;
    // The list descends, hence the reversed comparison; a new 20 ms frame offered to 30, 20, 10
    // lands after the old 20.
    const auto at = std::upper_bound(m_frames.begin(), m_frames.end(), record.seconds,
                                     [](float seconds, const FrameRecord& kept) { return seconds > kept.seconds; });
    m_frames.insert(at, record);
    if (m_frames.size() > m_kept) m_frames.pop_back();
}

}  // namespace engine
