#pragma once
// What the text-fit tests count of a text: the characters that show ink.
#include <algorithm>
#include <cstddef>
#include <string>

// The UTF-8 lead bytes of `text` that are not white space.
inline size_t VisibleCodepoints(const std::string& text) {
    return static_cast<size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return (byte & 0xC0) != 0x80 && byte != ' ' && byte != '\n' && byte != '\r';
    }));
}
