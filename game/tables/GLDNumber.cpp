/*
 * Reads integers from table cells by trimming the ends, dropping a leading plus and letting
 * from_chars do the rest.
 */
#include "game/tables/GLDNumber.h"

#include <charconv>

namespace {

bool IsGLDSpace(char c) {
    // The range runs from tab through line feed, vertical tab and form feed to carriage return.
    return c == ' ' || (c >= '\t' && c <= '\r');
}

}  // namespace

std::string_view TrimGLDSpace(std::string_view pText) {
    while (!pText.empty() && IsGLDSpace(pText.front())) pText.remove_prefix(1);
    while (!pText.empty() && IsGLDSpace(pText.back())) pText.remove_suffix(1);
    return pText;
}

std::optional<int> ParseGLDInt(std::string_view pText) {
    std::string_view digits = TrimGLDSpace(pText);
    // from_chars takes a minus but no plus; the sign must touch the digits either way.
    if (!digits.empty() && digits.front() == '+') {
        digits.remove_prefix(1);
        // Without this check "+-5" would pass as -5.
        if (digits.empty() || digits.front() == '-') return std::nullopt;
    }
    if (digits.empty()) return std::nullopt;
    int value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, 10);
    // from_chars stops quietly at the first non-digit, so "12a" is caught by the end test.
    if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return value;
}
