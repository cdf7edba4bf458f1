#pragma once
// Outfits and shoes: shells a few millimetres outside the body's surface, skinned like the body under them,
// so one asset fits every figure. The shell follows `fit`, the widest of the figures it is made for.
#include "Body.h"
#include "MeshData.h"
#include "Skeleton.h"

#include <nlohmann/json.hpp>

namespace assetgen {

// One garment from its recipe entry ("kind": "outfit" pieces or a "shoes" style); the mesh is named `name`.
MeshData BuildOutfit(const Skeleton& skeleton, const Shape& fit, const std::string& name, const nlohmann::json& recipe);
MeshData BuildShoes(const Skeleton& skeleton, const Shape& fit, const std::string& name, const nlohmann::json& recipe);

}  // namespace assetgen
