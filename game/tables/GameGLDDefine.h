#pragma once
// Where the design tables live among the resources.
#include <string>

class GameGLDDefine {
public:
    // "GLD/" followed by the table's name, e.g. "GLD/Day".
    [[nodiscard]] static std::string GetGLDResourcePath(const std::string& pGLDName);
};
