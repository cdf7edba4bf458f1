// Fonts from bytes, and a line measured with them (which renders its glyphs).
#include "engine/media/Font.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    (void)fuzz::Scratch();
    auto font = engine::Font::FromBytes(std::vector<std::uint8_t>(data, data + size), "fuzz");
    if (font) (void)font->MeasureText("Encore \xc3\xa9\xe4\xb8\xad", 24);
    return 0;
}
