#pragma once
// The dancer as a flat figure for icons: a front view built from the same limbs as the 3D dancer (torso, head
// with a ponytail, upper and lower arms and legs, pointed feet), posed by joint angles and turned into shapes.
//
// Angles are degrees on the screen: 0 points straight down, 90 to the right, 180 up, -90 to the left. "body"
// tilts the torso (0 upright, 180 upside down); an upper limb's angle is absolute, its lower limb's is relative
// to it. Lengths are in head heights with the pelvis at the origin, y down; "lift" raises the figure on the pole
// and "pole" places the pole's axis relative to the pelvis.
//
// "feet" turns both feet out from the line of the calves (0, pointed toes, by default).
//
//   {"body": -20, "lift": 1, "pole": 0.9, "lArm": [150, 15], "rArm": [160, 0], "lLeg": [-50, 80], "rLeg": [-40, 80]}
#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace assetgen {

struct FigurePose {
    float body = 0.0f;
    float lift = 0.0f;
    std::optional<float> pole;
    glm::vec2 lArm{-20.0f, 0.0f};
    glm::vec2 rArm{20.0f, 0.0f};
    glm::vec2 lLeg{-6.0f, 0.0f};
    glm::vec2 rLeg{6.0f, 0.0f};
    float feet = 0.0f;  // the feet turned out from the line of the calves (0: pointed toes)
};

// False and the reason in `error` on a bad pose.
bool ReadFigurePose(const nlohmann::json& json, const std::string& pointer, FigurePose& out, std::string& error);

// Where the figure's parts are, in head heights (y down).
struct FigureParts {
    glm::vec2 pelvis, waist, neck, head;
    glm::vec2 shoulder[2], elbow[2], hand[2];  // 0 left (screen left), 1 right
    glm::vec2 hip[2], knee[2], ankle[2], toe[2];
    glm::vec2 ponytailRoot, ponytailTip;
    glm::vec2 torsoDir, torsoSide;  // unit vectors up the spine and across the shoulders
    float headRadius = 0.5f;
};

[[nodiscard]] FigureParts SolveFigure(const FigurePose& pose);

// The figure in pixels: "figure" (the whole silhouette), "pole" and "poleShine" (when the pose has a pole), placed to
// fill `frame` [x, y, w, h] with at most `maxScale` pixels a head height, centred. `focus` crops to a part: "all",
// "outfit" or "shoes". "top", "bottom", "crop", "shorts", "skirt", "belt" (outfits) and "feet", "heels", "boots",
// "straps" (shoes) are the regions garments cover, a hair outside the body.
struct FigureShapes {
    nlohmann::json figure, pole, poleShine;
    nlohmann::json top, bottom, crop, shorts, skirt, belt;
    nlohmann::json feet, heels, boots, straps;
    float scale = 1.0f;
};
[[nodiscard]] FigureShapes PlaceFigure(const FigurePose& pose, const glm::vec4& frame, float maxScale,
                                       const std::string& focus, float canvasHeight);

}  // namespace assetgen
