/*
 * Prefixes a table name as given; an empty one yields "GLD/".
 */
#include "game/tables/GameGLDDefine.h"

#include <fmt/format.h>

std::string GameGLDDefine::GetGLDResourcePath(const std::string& pGLDName) {
    return fmt::format("GLD/{}", pGLDName);
}
