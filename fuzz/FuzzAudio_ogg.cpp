// ogg sounds from bytes.
#include "engine/audio/AudioClip.h"
#include "fuzz/FuzzSupport.h"

#include <span>

// Scratch is called for its first-use effect of quieting the log; the decoder reads from memory.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    (void)fuzz::Scratch();
    (void)engine::AudioClip::Decode(std::span<const std::uint8_t>(data, size), "ogg", "fuzz.ogg");
    return 0;
}
