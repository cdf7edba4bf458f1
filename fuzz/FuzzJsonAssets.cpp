// The JSON assets read from files: text, settings, animation controllers and mixers.
#include "engine/anim/AnimationControllerAsset.h"
#include "engine/audio/AudioMixer.h"
#include "engine/resources/SettingsAsset.h"
#include "engine/resources/TextAsset.h"
#include "fuzz/FuzzSupport.h"

#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The view carries its own length and copies nothing, so zero bytes inside the input stay part
    // of the text.
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    (void)engine::AnimationControllerAsset::Parse(text, "fuzz.controller.json");
    (void)engine::AudioMixer::Parse(text, "fuzz.mixer.json");
    (void)engine::TextAsset::LoadFromFile(fuzz::WriteInput(data, size, "fuzz.txt"));
    (void)engine::SettingsAsset::LoadFromFile(fuzz::WriteInput(data, size, "fuzz.settings.json"));
    // Zero tells libFuzzer the input was handled, whether or not a loader accepted it.
    return 0;
}
