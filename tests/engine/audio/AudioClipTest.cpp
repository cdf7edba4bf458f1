/*
 * Checks that WAV and Ogg bytes decode into interleaved stereo clips, and that bad input gives a
 * null clip with one error line. The WAV tests build their input in memory with MakeWav, then
 * either decode it whole or damage chosen bytes first, which ties them to the exact chunk layout
 * it writes. The Ogg tests read fixture files instead. The last test goes through Resources, so it
 * needs real files under a root and a live Engine.
 */
#include "engine/audio/AudioClip.h"
#include "engine/core/Engine.h"
#include "engine/resources/Resources.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace engine;

namespace {

// A RIFF/WAVE file: format 1 (integer PCM) or 3 (float), samples given as -1..1 values, interleaved.
std::vector<uint8_t> MakeWav(int format, int bits, int channels, int rate, const std::vector<float>& samples) {
    // The sample bytes are built first, since the headers written before them need their total
    // size.
    std::vector<uint8_t> data;
    for (float s : samples) {
        // Float samples take four bytes whatever bits says, so callers must pass 32 for the header
        // to agree.
        if (format == 3) {
            uint8_t b[4];
            std::memcpy(b, &s, 4);
            data.insert(data.end(), b, b + 4);
        } else if (bits == 8) {
            // 8-bit WAV samples are unsigned with silence at 128: 0.5 gives 191.5, rounded to 192,
            // and -1 gives 1.
            data.push_back(static_cast<uint8_t>(std::lround(s * 127.0f + 128.0f)));
        } else {
            // Full scale is 2^(bits-1) - 1, so at 16 bits 0.5 becomes 16383.5 and rounds to 16384.
            // Double and 64-bit arithmetic keep the 32-bit case exact enough and free of overflow.
            const auto v = static_cast<int64_t>(std::llround(s * static_cast<double>((int64_t{1} << (bits - 1)) - 1)));
            // Low byte first, as WAV stores it: 16384 is 0x4000 and is written as 00 40. Shifting
            // by whole bytes also covers the 24-bit case, which has no integer type of its own.
            for (int i = 0; i < bits / 8; ++i) data.push_back(static_cast<uint8_t>(v >> (8 * i)));
        }
    }
    std::vector<uint8_t> out;
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    auto u16 = [&](uint16_t v) {
        out.push_back(static_cast<uint8_t>(v));
        out.push_back(static_cast<uint8_t>(v >> 8));
    };
    // Chunk names are exactly four characters with no terminator, which is why "fmt " has a
    // trailing space.
    auto tag = [&](const char* t) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(t[i]));
    };
    tag("RIFF");
    // Counts what follows this field: 4 for "WAVE", 8 + 16 for the format chunk, 8 + 4 for the
    // LIST chunk, and 8 plus the samples for the data chunk. A chunk added below must be added
    // here too.
    u32(static_cast<uint32_t>(4 + 8 + 16 + 8 + 4 + 8 + data.size()));
    tag("WAVE");
    tag("LIST");  // a chunk the reader must step over
    u32(4);
    tag("INFO");
    tag("fmt ");
    u32(16);
    u16(static_cast<uint16_t>(format));
    u16(static_cast<uint16_t>(channels));
    u32(static_cast<uint32_t>(rate));
    // Bytes per second, then bytes per frame: 16-bit stereo at 44100 Hz gives 176400 and 4.
    u32(static_cast<uint32_t>(rate * channels * bits / 8));
    u16(static_cast<uint16_t>(channels * bits / 8));
    u16(static_cast<uint16_t>(bits));
    tag("data");
    u32(static_cast<uint32_t>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

struct WavCase {
    const char* name;
    int format, bits, channels, rate;
};

TEST(AudioClipWav, DecodesToStereoAtTheMixerRate) {
    // Covers each sample width MakeWav can write, mono and stereo, and source rates below, at and
    // above 44100 Hz.
    const WavCase cases[] = {
        {"16-bit stereo 44.1k", 1, 16, 2, 44100},  {"8-bit mono 22.05k", 1, 8, 1, 22050},
        {"24-bit mono 44.1k", 1, 24, 1, 44100},    {"32-bit stereo 48k", 1, 32, 2, 48000},
        {"float stereo 11.025k", 3, 32, 2, 11025},
    };
    for (const WavCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Half a second of a left channel at +0.5 and a right channel at -0.25 (mono: +0.5 on both).
        const int frames = c.rate / 2;
        std::vector<float> samples;
        for (int f = 0; f < frames; ++f) {
            samples.push_back(0.5f);
            if (c.channels == 2) samples.push_back(-0.25f);
        }
        const auto clip = AudioClip::Decode(MakeWav(c.format, c.bits, c.channels, c.rate, samples), "wav", "t.wav");
        ASSERT_TRUE(clip);
        EXPECT_EQ(clip->Name(), "t");
        // An odd rate still fits: 11025 / 2 truncates to 5512 frames, or 0.49995 s, which is
        // within the tolerance.
        EXPECT_NEAR(clip->Length(), 0.5f, 1e-4f);
        // One 8-bit step is about 1/128, or 0.008, so those samples cannot come closer than that
        // in general.
        const float tolerance = c.bits == 8 ? 0.01f : 1e-4f;
        // Halving and then doubling gives an even index, which is a left sample, with the right
        // one after it. The middle keeps clear of the clip's ends, where resampling could show.
        const size_t middle = static_cast<size_t>(clip->Frames() / 2) * 2;
        EXPECT_NEAR(clip->Samples()[middle], 0.5f, tolerance);
        EXPECT_NEAR(clip->Samples()[middle + 1], c.channels == 2 ? -0.25f : 0.5f, tolerance);
    }
}

TEST(AudioClipWav, MalformedFilesGiveNoClipAndOneLine) {
    const std::vector<uint8_t> good = MakeWav(1, 16, 1, 44100, std::vector<float>(100, 0.1f));
    std::vector<uint8_t> wrongMagic = good;
    wrongMagic[0] = 'X';
    // Needs no samples, because the refusal is about the format chunk alone.
    std::vector<uint8_t> adpcm = MakeWav(2, 4, 1, 44100, {});
    // Twenty bytes end just after the LIST chunk's name and size, before the format chunk begins.
    const std::vector<uint8_t> headerOnly(good.begin(), good.begin() + 20);
    std::vector<uint8_t> noChannels = good;
    // Skips the 12-byte RIFF header and the 12-byte LIST chunk, then 10 bytes of chunk name, size
    // and sample format, which lands on byte 34. The high byte of the count is already 0, so
    // clearing the low one is enough.
    noChannels[4 + 4 + 4 + 12 + 10] = 0;  // channel count in the format chunk
    const std::vector<std::pair<std::vector<uint8_t>, std::string>> cases = {
        {{}, "not a RIFF/WAVE file"},
        {wrongMagic, "not a RIFF/WAVE file"},
        {adpcm, "unsupported sample format 2 with 4 bits"},
        {headerOnly, "no format chunk"},
        {noChannels, "unsupported layout: 0 channels at 44100 Hz"},
    };
    for (const auto& [bytes, why] : cases) {
        SCOPED_TRACE(why);
        // A fresh capture for each case, so the comparison with a one-element vector also proves
        // that nothing else was logged as an error.
        LogCapture log;
        EXPECT_EQ(AudioClip::Decode(bytes, "wav", "sounds/bad.wav"), nullptr);
        EXPECT_EQ(log.Texts(LogLevel::Error), std::vector<std::string>{"sounds/bad.wav: " + why});
    }
    // A file cut short in its data keeps what is there.
    const std::vector<uint8_t> cut(good.begin(), good.end() - 50);
    const auto clip = AudioClip::Decode(cut, "wav", "cut.wav");
    ASSERT_TRUE(clip);
    // The 50 missing bytes are 25 frames of 16-bit mono, which leaves 75 of 100 although the data
    // chunk still claims 200 bytes.
    EXPECT_EQ(clip->Frames(), 75);
}

TEST(AudioClipOgg, DecodesTheFixtureAndRefusesGarbage) {
    // A quarter second of a 440 Hz mono sine at 22.05 kHz, peak 0.37.
    const auto clip = AudioClip::LoadFromFile(std::filesystem::path(ENCORE_TEST_FIXTURES) / "tone.ogg");
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->Name(), "tone");
    EXPECT_NEAR(clip->Length(), 0.25f, 0.002f);
    float peak = 0.0f;
    bool sameOnBoth = true;
    // Walks frame by frame. Testing i + 1 rather than size() - 1 avoids unsigned wraparound on an
    // empty clip.
    for (size_t i = 0; i + 1 < clip->Samples().size(); i += 2) {
        peak = std::max(peak, std::abs(clip->Samples()[i]));
        sameOnBoth = sameOnBoth && clip->Samples()[i] == clip->Samples()[i + 1];
    }
    // The tolerance is wide because Vorbis is lossy, while the two channels must match exactly,
    // being copies of one mono signal.
    EXPECT_NEAR(peak, 0.37f, 0.08f);
    EXPECT_TRUE(sameOnBoth);

    LogCapture log;
    const std::vector<uint8_t> garbage(300, 0x4f);
    EXPECT_EQ(AudioClip::Decode(garbage, "ogg", "sounds/bad.ogg"), nullptr);
    EXPECT_EQ(log.CountContaining("sounds/bad.ogg: not an Ogg Vorbis stream"), 1);
}

// Files found by fuzzing the old decoder (a crash at open, a double free, 135 bytes asking for gigabytes), and the
// good fixture cut short: each is no clip and one error line, never a crash or an allocation far past its size.
TEST(AudioClipOgg, DamagedStreamsAreOneErrorLine) {
    std::ifstream in(std::filesystem::path(ENCORE_TEST_FIXTURES) / "tone.ogg", std::ios::binary);
    const std::vector<uint8_t> tone{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::vector<std::pair<std::string, std::vector<uint8_t>>> cases;
    for (const char* name : {"ogg_segv", "ogg_double_free", "ogg_135_bytes_2GB"}) {
        std::ifstream file(std::filesystem::path(ENCORE_TEST_FIXTURES) / "repro" / (std::string(name) + ".ogg"),
                           std::ios::binary);
        cases.emplace_back(
            name, std::vector<uint8_t>{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()});
        // A file that cannot be opened reads as empty, and would otherwise pass below as just
        // another damaged stream.
        ASSERT_FALSE(cases.back().second.empty()) << name;
    }
    cases.emplace_back("headers only", std::vector<uint8_t>(tone.begin(), tone.begin() + 60));
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        LogCapture log;
        EXPECT_EQ(AudioClip::Decode(bytes, "ogg", "sounds/" + name + ".ogg"), nullptr);
        // Checks the path and the number of lines but leaves the reason open, since each stream
        // may fail at a different point.
        EXPECT_EQ(log.CountContaining("sounds/" + name + ".ogg: "), 1);
    }
}

TEST(AudioClipResources, LoadsByPathWithoutExtension) {
    const fixture::TempDir dir("encore-audio-clip");
    const auto& root = dir.Path();
    std::filesystem::create_directories(root / "sounds");
    const auto wav = MakeWav(1, 16, 1, 44100, std::vector<float>(4410, 0.2f));
    // The temporary stream closes at the end of the statement, so the whole file is on disk before
    // it is loaded.
    std::ofstream(root / "sounds" / "tap.wav", std::ios::binary)
        .write(reinterpret_cast<const char*>(wav.data()), static_cast<std::streamsize>(wav.size()));
    std::filesystem::copy_file(std::filesystem::path(ENCORE_TEST_FIXTURES) / "tone.ogg", root / "sounds" / "tone.ogg");
    Engine engine;
    Resources::SetRoot(root);
    const auto tap = Resources::Load<AudioClip>("sounds/tap");
    ASSERT_TRUE(tap);
    EXPECT_NEAR(tap->Length(), 0.1f, 1e-4f);
    // A repeated load returns the same clip object while the first pointer is still held.
    EXPECT_EQ(Resources::Load<AudioClip>("sounds/tap"), tap);
    EXPECT_TRUE(Resources::Load<AudioClip>("sounds/tone"));
    EXPECT_FALSE(Resources::Load<AudioClip>("sounds/missing"));
}

}  // namespace
