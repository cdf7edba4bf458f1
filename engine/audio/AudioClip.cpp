/*
 * Turns the bytes of a WAV or Ogg Vorbis file into a clip the mixer can play without converting
 * anything. LoadFromFile reads the file and takes the format from its extension, Decode picks the
 * reader, and ToMixerFormat brings the result to two channels at the mixer rate. Both readers hand
 * over the same intermediate form, so the later steps don't care which format it was. A reader
 * reports failure through an error string and an empty optional, and Decode alone turns that into
 * a log line and a null clip.
 */
#include "engine/audio/AudioClip.h"

#include "engine/core/Log.h"
#include "engine/resources/Resources.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

namespace engine {

namespace {

// A clip longer than this is refused rather than decoded into gigabytes.
constexpr int64_t kMaxSeconds = 20 * 60;

// Sound as a reader leaves it: the file's own rate and channel count, samples within -1..1, and
// whole frames only. ToMixerFormat relies on channels being at least 1, which both readers check
// before they return one.
struct Pcm {
    int rate = 0;
    int channels = 0;
    std::vector<float> samples;  // interleaved, `channels` wide
};

// Builds the value byte by byte, least significant first, so neither the alignment of p nor the
// machine's byte order matters. The top byte is widened to unsigned before its shift, because a
// set high bit would not fit in an int. The caller makes sure four bytes are there.
uint32_t ReadU32(const uint8_t* p) {
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}
uint16_t ReadU16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

// RIFF/WAVE: walks the chunks for "fmt " and "data"; the data chunk may be cut short by a truncated file.
std::optional<Pcm> ReadWav(std::span<const uint8_t> bytes, std::string& error) {
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
        error = "not a RIFF/WAVE file";
        return std::nullopt;
    }
    int format = 0, channels = 0, rate = 0, bits = 0;
    bool haveFormat = false;
    std::span<const uint8_t> data;
    bool haveData = false;
    size_t at = 12;
    // The loop condition guarantees a whole 8-byte chunk header, so the id and size can be read
    // and the subtraction for the bytes left cannot wrap.
    while (at + 8 <= bytes.size()) {
        const uint8_t* chunk = bytes.data() + at;
        const size_t size = ReadU32(chunk + 4);
        const size_t body = at + 8;
        // The size comes from the file and may claim more than is there, so everything read from
        // the chunk goes by this capped figure.
        const size_t available = std::min(size, bytes.size() - body);
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (available < 16) {
                error = "format chunk too short";
                return std::nullopt;
            }
            format = ReadU16(chunk + 8);
            channels = ReadU16(chunk + 10);
            // A rate too large for an int turns negative here and is refused by the range check
            // below.
            rate = static_cast<int>(ReadU32(chunk + 12));
            bits = ReadU16(chunk + 22);
            // The sub-format sits 24 bytes into the chunk body, so 26 bytes are needed to read it.
            // With fewer, the format stays 0xFFFE and is refused as unsupported.
            if (format == 0xFFFE && available >= 26) format = ReadU16(chunk + 32);  // extensible: the sub-format
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            data = bytes.subspan(body, available);
            haveData = true;
        }
        if (haveFormat && haveData) break;
        // Chunks are padded to an even length and the padding is not part of the size: a 5-byte
        // chunk whose body starts at 20 puts the next header at 26, not 25. The full claimed size
        // is used, so a chunk cut short ends the walk.
        at = body + size + (size & 1);
        if (at < body) break;  // overflow on a corrupt size
    }
    if (!haveFormat || !haveData) {
        error = haveFormat ? "no data chunk" : "no format chunk";
        return std::nullopt;
    }
    const bool integer = format == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
    const bool floating = format == 3 && bits == 32;
    if (!integer && !floating) {
        error = fmt::format("unsupported sample format {} with {} bits", format, bits);
        return std::nullopt;
    }
    if (channels < 1 || channels > 16 || rate < 1000 || rate > 384000) {
        error = fmt::format("unsupported layout: {} channels at {} Hz", channels, rate);
        return std::nullopt;
    }
    const size_t width = static_cast<size_t>(bits / 8);
    // The division drops a frame cut off at the end: 10 bytes of 16-bit stereo give 10 / 4 = 2
    // frames and the last 2 bytes are left out. The checks above keep width and channels from
    // being zero.
    const size_t frames = data.size() / (width * static_cast<size_t>(channels));
    // Checked before the resize, so an overlong file is refused without its samples being
    // allocated.
    if (static_cast<int64_t>(frames) > kMaxSeconds * rate) {
        error = "longer than 20 minutes";
        return std::nullopt;
    }
    Pcm pcm{rate, channels, {}};
    pcm.samples.resize(frames * static_cast<size_t>(channels));
    // One loop per sample format: these run over millions of samples for a piece of music.
    auto convert = [&](auto sample) {
        const uint8_t* p = data.data();
        for (float& out : pcm.samples) {
            out = std::clamp(sample(p), -1.0f, 1.0f);
            p += width;
        }
    };
    if (floating)
        convert([](const uint8_t* p) {
            const uint32_t word = ReadU32(p);
            float v = 0.0f;
            std::memcpy(&v, &word, sizeof v);
            return std::isfinite(v) ? v : 0.0f;
        });
    else if (bits == 8)
        convert([](const uint8_t* p) { return (static_cast<float>(p[0]) - 128.0f) / 128.0f; });
    else if (bits == 16)
        convert([](const uint8_t* p) { return static_cast<float>(static_cast<int16_t>(ReadU16(p))) / 32768.0f; });
    else if (bits == 24)
        convert([](const uint8_t* p) {
            // The three bytes go into the top of the word, so the arithmetic shift back down
            // copies the sign bit: FF FF FF becomes 0xFFFFFF00 and then -1, and 00 00 80 becomes
            // -8388608, which is -1.0 after the division.
            const int32_t s =
                static_cast<int32_t>(static_cast<uint32_t>(p[0]) << 8 | static_cast<uint32_t>(p[1]) << 16 |
                                     static_cast<uint32_t>(p[2]) << 24) >>
                8;
            return static_cast<float>(s) / 8388608.0f;
        });
    else
        convert([](const uint8_t* p) { return static_cast<float>(static_cast<int32_t>(ReadU32(p))) / 2147483648.0f; });
    return pcm;
}

// Ogg Vorbis through libvorbisfile, read from memory as a stream (no seeking, so no scan for links).
struct OggReader {
    std::span<const uint8_t> bytes;
    size_t at = 0;
};

// Stands in for fread: hands out whole items only and returns how many. Returning 0 once the bytes
// are used up tells the decoder that the stream has ended.
size_t OggRead(void* out, size_t size, size_t count, void* source) {
    auto& reader = *static_cast<OggReader*>(source);
    if (size == 0) return 0;
    const size_t n = std::min(count, (reader.bytes.size() - reader.at) / size);
    std::memcpy(out, reader.bytes.data() + reader.at, n * size);
    reader.at += n * size;
    return n;
}

// A Vorbis packet gives at most 4096 frames; a stream claiming more per byte of file is not real sound.
constexpr int64_t kMaxFramesPerByte = 4096;
constexpr int kMaxChannels = 8;

std::optional<Pcm> ReadOgg(std::span<const uint8_t> bytes, std::string& error) {
    OggReader reader{bytes};
    OggVorbis_File file;
    // Only reading is provided. Without a seek function the library treats the source as a plain
    // stream, and without a close function ov_clear leaves the reader alone.
    const ov_callbacks callbacks{OggRead, nullptr, nullptr, nullptr};
    if (const int code = ov_open_callbacks(&reader, &file, nullptr, 0, callbacks); code != 0) {
        error = fmt::format("not an Ogg Vorbis stream (decoder error {})", code);
        return std::nullopt;
    }
    const vorbis_info* info = ov_info(&file, -1);
    Pcm pcm{info ? static_cast<int>(info->rate) : 0, info ? info->channels : 0, {}};
    if (pcm.channels < 1 || pcm.channels > kMaxChannels || pcm.rate < 1000 || pcm.rate > 192000) {
        ov_clear(&file);
        error = "unsupported stream layout";
        return std::nullopt;
    }
    // The smaller bound wins. At 44100 Hz twenty minutes is 52920000 frames, while a 1000-byte
    // file is held to 4096000, so a tiny file cannot make the sample buffer grow to the full
    // length.
    const int64_t limit =
        std::min<int64_t>(kMaxSeconds * pcm.rate, static_cast<int64_t>(bytes.size()) * kMaxFramesPerByte);
    int64_t frames = 0;
    for (;;) {
        float** channels = nullptr;
        int section = 0;
        const long got = ov_read_float(&file, &channels, 4096, &section);
        if (got == 0) break;
        if (got == OV_HOLE) continue;  // a gap in the stream: skip it, as players do
        if (got < 0) {
            ov_clear(&file);
            error = fmt::format("damaged Ogg Vorbis data (decoder error {})", got);
            return std::nullopt;
        }
        // Chained streams may switch rate or channel count between sections, but Pcm holds one
        // layout for the whole sound.
        const vorbis_info* now = ov_info(&file, section);
        if (!now || now->channels != pcm.channels || now->rate != pcm.rate) {
            ov_clear(&file);
            error = "the stream changes its layout midway";
            return std::nullopt;
        }
        frames += got;
        // Tested before the block is appended, so the buffer never holds more than the limit.
        if (frames > limit) {
            ov_clear(&file);
            error = frames > kMaxSeconds * pcm.rate ? "longer than 20 minutes" : "more sound than its bytes can hold";
            return std::nullopt;
        }
        // The decoder gives one array per channel, valid until its next call, so the samples are
        // interleaved and copied out now.
        for (long f = 0; f < got; ++f)
            for (int c = 0; c < pcm.channels; ++c) pcm.samples.push_back(channels[c][f]);
    }
    ov_clear(&file);
    for (float& s : pcm.samples) s = std::isfinite(s) ? std::clamp(s, -1.0f, 1.0f) : 0.0f;
    return pcm;
}

// To two channels at the mixer rate, resampling linearly.
std::vector<float> ToMixerFormat(Pcm&& pcm) {
    const size_t frames = pcm.samples.size() / static_cast<size_t>(pcm.channels);
    std::vector<float> stereo;
    if (pcm.channels == 2) {
        // Already two channels: the samples are taken over as they are.
        stereo = std::move(pcm.samples);
        stereo.resize(frames * 2);
    } else {
        stereo.resize(frames * 2);
        for (size_t f = 0; f < frames; ++f) {
            const float* in = &pcm.samples[f * static_cast<size_t>(pcm.channels)];
            stereo[f * 2] = in[0];
            stereo[f * 2 + 1] = pcm.channels > 1 ? in[1] : in[0];
        }
    }
    // The empty case must leave here as well, since frames - 1 below would wrap around.
    if (pcm.rate == AudioClip::kSampleRate || frames == 0) return stereo;
    // Source frames per output frame: a 22050 Hz sound has a step of 0.5, so 100 frames become
    // 200, and output frame 3 lies at 1.5, halfway between source frames 1 and 2.
    const double step = static_cast<double>(pcm.rate) / AudioClip::kSampleRate;
    const auto outFrames = static_cast<size_t>(std::llround(static_cast<double>(frames) / step));
    std::vector<float> out(outFrames * 2);
    for (size_t f = 0; f < outFrames; ++f) {
        const double src = static_cast<double>(f) * step;
        const auto i = std::min(static_cast<size_t>(src), frames - 1);
        // Past the last frame there is nothing to blend towards, so the last sample is held.
        const size_t j = std::min(i + 1, frames - 1);
        const auto t = static_cast<float>(src - static_cast<double>(i));
        for (int c = 0; c < 2; ++c) out[f * 2 + c] = stereo[i * 2 + c] * (1.0f - t) + stereo[j * 2 + c] * t;
    }
    return out;
}

}  // namespace

AudioClip::AudioClip(std::string name, std::vector<float> interleavedStereo)
    : m_name(std::move(name)), m_samples(std::move(interleavedStereo)) {
    // Keeps the samples in whole left/right pairs, as Frames() and the mixer count them.
    if (m_samples.size() % 2) m_samples.pop_back();
}

std::shared_ptr<AudioClip> AudioClip::Decode(std::span<const uint8_t> bytes, std::string_view format,
                                             const std::string& label) {
    std::string error;
    std::optional<Pcm> pcm;
    if (format == "wav")
        pcm = ReadWav(bytes, error);
    else if (format == "ogg")
        pcm = ReadOgg(bytes, error);
    else
        error = fmt::format("unknown audio format '{}'", format);
    if (!pcm) {
        Log::FileFault(LogLevel::Error, label, "", error);
        return nullptr;
    }
    // The clip is named after the file without folder or extension: "sfx/hit.wav" gives "hit".
    std::string name = std::filesystem::path(label).stem().string();
    return std::make_shared<AudioClip>(std::move(name), ToMixerFormat(std::move(*pcm)));
}

std::shared_ptr<AudioClip> AudioClip::LoadFromFile(const std::filesystem::path& file) {
    const auto bytes = Resources::ReadFileBytes(file);
    if (!bytes) {
        Log::FileFault(LogLevel::Error, Resources::DisplayName(file), "", "cannot be read");
        return nullptr;
    }
    // ".WAV" becomes "wav", the form Decode compares with. A file without an extension passes an
    // empty format, which Decode refuses with its error line.
    std::string ext = file.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (!ext.empty()) ext.erase(0, 1);
    return Decode(*bytes, ext, Resources::DisplayName(file));
}

}  // namespace engine
