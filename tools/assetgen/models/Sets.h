#pragma once
// The stage sets and small props: the dressing room, the show stage, the coin. Static meshes only.
#include "GltfOut.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace assetgen {

struct SetModel {
    std::string name;      // the file under models/
    bool isStage = false;  // held to the stage triangle budget
    std::vector<StaticNode> nodes;
};

std::vector<SetModel> BuildSets(const nlohmann::json& recipe);

}  // namespace assetgen
