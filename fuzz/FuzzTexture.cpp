// Images from bytes.
#include "engine/media/Texture.h"
#include "fuzz/FuzzSupport.h"

#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    (void)fuzz::Scratch();
    // A one-pixel texture to start from, because LoadImage is called on an existing object.
    engine::Texture texture(1, 1);
    (void)texture.LoadImage(std::span<const std::uint8_t>(data, size));
    return 0;
}
