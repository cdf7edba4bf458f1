/*
 * Reads a threshold field; only text holding a plus is copied and trimmed, so "5 +" gives 5.
 */
#include "game/tables/Util.h"

#include "game/tables/GLDNumber.h"

#include <string>

std::optional<int> Util::ParseToMinInt2(std::string_view pText) {
    if (pText.find('+') == std::string_view::npos) return ParseGLDInt(pText);
    std::string withoutPlus;
    withoutPlus.reserve(pText.size());
    for (const char c : pText)
        if (c != '+') withoutPlus += c;
    return ParseGLDInt(TrimGLDSpace(withoutPlus));
}
