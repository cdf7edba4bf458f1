/*
 * Expands a JSON icon recipe into SpriteRecipe entries appended to the caller's list.
 * ExpandIconRecipes reads the three plates, tries to load the dancer, then makes the moves' icons
 * and after them the items'. Art comes by one of two paths: triangles skinned from the 3D models
 * (MoveArt, ItemArt), or flat shapes placed from a pose (FigureArt) when a model or clip cannot be
 * used. Both give an IconArt, which MakeIcon merges into a copy of the plate's sprite JSON and
 * parses. Absent art leads to the flat path, while a malformed recipe ends the run with an error.
 */
#include "tools/assetgen/sprites/Icons.h"

#include "tools/assetgen/sprites/Figure.h"
#include "tools/assetgen/sprites/ModelPose.h"

#include <array>
#include <cmath>
#include <map>
#include <optional>

#include <algorithm>

namespace assetgen {

namespace {

using nlohmann::json;

struct Plate {
    json sprite;  // size, shapes, layers
    glm::vec4 frame{0.0f};
    float maxScale = 1000.0f;
};

bool ReadPlate(const json& j, const std::string& pointer, Plate& out, std::string& error) {
    // json::value throws on anything but an object, so another type becomes null here and fails
    // the frame check below with a proper pointer.
    const json frame = j.is_object() ? j.value("frame", json()) : json();
    if (!frame.is_array() || frame.size() != 4 ||
        !std::all_of(frame.begin(), frame.end(), [](const json& v) { return v.is_number(); })) {
        error = pointer + "/frame: expected [x, y, w, h]";
        return false;
    }
    out.frame = {frame[0].get<float>(), frame[1].get<float>(), frame[2].get<float>(), frame[3].get<float>()};
    if (j.contains("maxScale")) {
        if (!j["maxScale"].is_number() || j["maxScale"].get<float>() <= 0.0f) {
            error = pointer + "/maxScale: expected a positive number";
            return false;
        }
        out.maxScale = j["maxScale"].get<float>();
    }
    out.sprite = j;
    out.sprite.erase("frame");
    out.sprite.erase("maxScale");
    return true;
}

// Nothing at all, for a plate that names a shape this icon does not have.
const json kNothing = {{"circle", json::array({-1000, -1000})}, {"radius", 0}};

// What one icon shows: the named shapes its plate's layers use, the fields behind them and its colours.
struct IconArt {
    json shapes = json::object();
    FieldMap fields;
    Palette colours;
};

float SpriteHeight(const Plate& plate) {
    const json& size = plate.sprite.value("size", json());
    return size.is_array() && size.size() == 2 && size[1].is_number() ? size[1].get<float>() : 0.0f;
}

// Both entries must be whole numbers, as they size the raster grid in DrawTriangles. Anything else
// gives {0, 0}, hence an empty grid, and no error at this point.
glm::ivec2 SpriteSize(const Plate& plate) {
    const json& size = plate.sprite.value("size", json());
    if (!size.is_array() || size.size() != 2 || !size[0].is_number_integer() || !size[1].is_number_integer())
        return {0, 0};
    return {size[0].get<int>(), size[1].get<int>()};
}

// The flat figure drawn from a recipe pose; `garment` and `accent` name the regions an item covers.
IconArt FigureArt(const FigurePose& pose, const Plate& plate, const std::string& focus, const json& garment,
                  const json& accent) {
    const FigureShapes shapes = PlaceFigure(pose, plate.frame, plate.maxScale, focus, SpriteHeight(plate));
    IconArt art;
    art.shapes["figure"] = shapes.figure;
    art.shapes["pole"] = shapes.pole.is_null() ? kNothing : shapes.pole;
    art.shapes["poleShine"] = shapes.poleShine.is_null() ? kNothing : shapes.poleShine;
    // Joins the regions named in a list into one union shape. {"feet", "heels"} gives a union of
    // two parts; an empty list, or one with no known name, gives kNothing.
    const auto pick = [&](const json& which) -> json {
        // Matched by index with `regions` below, so a new region has to go at the same place in
        // both arrays.
        static const char* const kRegions[] = {"top",  "bottom", "crop",  "shorts", "skirt",
                                               "belt", "feet",   "heels", "boots",  "straps"};
        const json* regions[] = {&shapes.top,  &shapes.bottom, &shapes.crop,  &shapes.shorts, &shapes.skirt,
                                 &shapes.belt, &shapes.feet,   &shapes.heels, &shapes.boots,  &shapes.straps};
        json parts = json::array();
        for (const json& r : which)
            for (size_t i = 0; i < std::size(kRegions); ++i)
                if (r == kRegions[i]) parts.push_back(*regions[i]);
        return parts.empty() ? kNothing : json{{"union", parts}};
    };
    art.shapes["garment"] = pick(garment);
    art.shapes["accent"] = pick(accent);
    return art;
}

// The pole as two upright bars through sprite column x.
void AddPole(IconArt& art, float x, float width, float height) {
    const auto snap = [](float v) { return std::round(v * 64.0f) / 64.0f; };
    // Starts 8 pixels above the sprite and ends 8 below it, so the bar's ends stay out of sight: a
    // height of 64 gives y from -8 to 72.
    art.shapes["pole"] = {{"roundrect", json::array({snap(x - width * 0.5f), -8.0f, snap(width), height + 16.0f})}};
    art.shapes["poleShine"] = {
        {"roundrect", json::array({snap(x - width * 0.3f), -8.0f, snap(width * 0.25f), height + 16.0f})}};
}

// Fits the world-space box [lo, hi] (x right, y up) into the plate's frame at most `maxScale` pixels a metre.
FrontView Fit(glm::vec2 lo, glm::vec2 hi, const Plate& plate, float maxScale) {
    FrontView view;
    // A flat box would divide by zero, and the inverted one that Bounds leaves for no points would
    // give a negative scale; 1 mm is the least extent.
    const glm::vec2 size = glm::max(hi - lo, glm::vec2(1e-3f));
    // The tighter side wins, which keeps the proportions: a box of 1 by 2 metres in a 40 by 60
    // frame gives min(40, 30) = 30 pixels a metre, unless maxScale is lower.
    view.scale = std::min({plate.frame.z / size.x, plate.frame.w / size.y, maxScale});
    const glm::vec2 centre = (lo + hi) * 0.5f;
    // Finds the pixel where world (0, 0) lands, so that the box centre falls on the frame centre.
    // The y sign flips because pixel rows grow downwards: box centre (0, 1), scale 30 and frame
    // centre (32, 32) give origin (32, 62).
    view.origin = glm::vec2(plate.frame.x + plate.frame.z * 0.5f, plate.frame.y + plate.frame.w * 0.5f) -
                  glm::vec2(centre.x, -centre.y) * view.scale;
    return view;
}

// Widens lo and hi in place without resetting them, so the caller's starting values matter: an
// inverted huge box gives the plain bounds, while (0, 0) keeps the origin inside. Depth is
// dropped.
void Bounds(const std::vector<glm::vec3>& points, glm::vec2& lo, glm::vec2& hi) {
    for (const glm::vec3& p : points) lo = glm::min(lo, glm::vec2(p)), hi = glm::max(hi, glm::vec2(p));
}

// Copies the plate's sprite, sets its name and the five art shapes, and runs it through the
// ordinary recipe reader as a file of one sprite. Colours and fields are attached to the parsed
// result. `out` grows only on success.
bool MakeIcon(const std::string& name, const Plate& plate, IconArt art, std::vector<SpriteRecipe>& out,
              std::string& error) {
    json file = {{"sprites", json::array({plate.sprite})}};
    json& sprite = file["sprites"][0];
    sprite["name"] = name;
    json& named = sprite["shapes"];
    if (!named.is_object()) named = json::object();
    for (const char* key : {"figure", "pole", "poleShine", "garment", "accent"})
        named[key] = art.shapes.contains(key) ? art.shapes[key] : kNothing;

    Palette ignored;
    std::vector<SpriteRecipe> made;
    // Names must be unique over the whole of `out`, including recipes that were there before the
    // icons. Two moves numbered 3, or an item listed twice, stop here.
    if (std::any_of(out.begin(), out.end(), [&](const SpriteRecipe& r) { return r.name == name; })) {
        error = "sprite '" + name + "' is made twice";
        return false;
    }
    if (!ReadSpriteRecipes(file, ignored, made, error)) {
        error = name + ": " + error;
        return false;
    }
    made[0].colours = std::move(art.colours);
    made[0].fields = std::move(art.fields);
    out.push_back(std::move(made[0]));
    return true;
}

bool ReadColour(const json& j, const char* key, glm::vec4& out) {
    return j.contains(key) && j[key].is_string() && ParseColor(j[key].get<std::string>(), out);
}

void SetItemColours(Palette& colours, const glm::vec4& colour, const glm::vec4& accent) {
    colours["item"] = colour;
    colours["itemDark"] = glm::vec4(glm::vec3(colour) * 0.62f, colour.a);
    colours["itemAccent"] = accent;
}

// The built dancer and her clips, when the 3D art is there to draw from.
struct DancerModel {
    Rig body;
    std::map<std::string, Clip> clips;
    std::filesystem::path root;
    float height = 1.7f;  // metres, head to toe at rest
};

// A missing or unreadable file is not an error here: a note says why, and nullopt sends the caller
// to the flat figures.
std::optional<DancerModel> LoadDancer(const std::filesystem::path& root, std::vector<std::string>& notes) {
    std::string error;
    const std::filesystem::path body = root / "models" / "player1.glb", clips = root / "anim" / "DancerClips.glb";
    if (!std::filesystem::is_regular_file(body) || !std::filesystem::is_regular_file(clips)) {
        notes.push_back("no dancer model or clips under '" + root.string() +
                        "' yet: icons drawn from the recipe's poses");
        return std::nullopt;
    }
    DancerModel dancer;
    auto rig = LoadRig(body, error);
    auto set = rig ? LoadClips(clips, error) : std::nullopt;
    if (!rig || !set || rig->parts.empty()) {
        notes.push_back("cannot draw from the dancer (" + (error.empty() ? "no skinned mesh" : error) +
                        "): icons drawn from the recipe's poses");
        return std::nullopt;
    }
    dancer.body = std::move(*rig);
    dancer.clips = std::move(*set);
    dancer.root = root;
    glm::vec2 lo(1e9f), hi(-1e9f);
    // No clip means the rest pose. The box starts inverted so that the first point sets both
    // corners; with no points hi stays below lo and the default height is kept.
    Bounds(SkinTriangles(dancer.body, dancer.body, PoseRig(dancer.body, nullptr, 0.0f)), lo, hi);
    if (hi.y > lo.y) dancer.height = hi.y - lo.y;
    return dancer;
}

// The move as the dancer plays it: her clip at time `t`.
IconArt MoveArt(const DancerModel& dancer, const Clip& clip, float t, const Plate& plate) {
    const std::vector<glm::vec3> triangles = SkinTriangles(dancer.body, dancer.body, PoseRig(dancer.body, &clip, t));
    // The pole's foot (the model's origin) stays in the picture, so a climb reads as height.
    glm::vec2 lo(0.0f), hi(0.0f);
    Bounds(triangles, lo, hi);
    const float margin = dancer.height * 0.06f;
    // maxScale counts pixels a head, and a body is taken as 6.5 heads, so the cap in pixels a
    // metre is maxScale * 6.5 / height: 20 pixels a head and 1.625 m give 80.
    const FrontView view = Fit(lo - margin, hi + margin, plate, plate.maxScale * 6.5f / dancer.height);
    const glm::ivec2 size = SpriteSize(plate);
    IconArt art;
    art.fields["figure"] = DrawTriangles(triangles, view, size.x, size.y);
    art.shapes["figure"] = {{"field", "figure"}};
    // World x = 0 falls on view.origin.x, so the pole stands at the model's origin. It is 0.045 m
    // wide but at least 4 pixels: a scale of 80 gives 3.6, raised to 4.
    AddPole(art, view.origin.x, std::max(0.045f * view.scale, 4.0f), static_cast<float>(size.y));
    return art;
}

// The garment's main colour and its accent: the two colours covering most of its drawn area. Each triangle is
// counted by its area on screen, its colour rounded to 1/8 per channel.
struct GarmentColours {
    glm::vec4 main{1.0f};
    glm::vec4 accent{1.0f};
    bool hasAccent = false;
};
GarmentColours ClusterColours(const std::vector<glm::vec3>& triangles, const std::vector<glm::vec4>& colours) {
    std::map<std::array<int, 3>, std::pair<float, glm::vec4>> bins;  // rounded colour -> area, summed colour
    for (size_t t = 0; t < colours.size() && t * 3 + 2 < triangles.size(); ++t) {
        const glm::vec2 a(triangles[t * 3]), b(triangles[t * 3 + 1]), c(triangles[t * 3 + 2]);
        // Half the cross product of two edges with depth left out, so a triangle seen edge-on adds
        // almost nothing; abs makes the winding irrelevant.
        const float area = std::abs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) * 0.5f;
        const glm::vec4& col = colours[t];
        // The cast truncates, so a bin spans 1/8: 0.30 gives 2.4 and bin 2, 0.38 gives 3.04 and
        // bin 3. A full 1.0 lands in bin 8.
        const std::array<int, 3> key = {static_cast<int>(col.r * 8.0f), static_cast<int>(col.g * 8.0f),
                                        static_cast<int>(col.b * 8.0f)};
        auto& bin = bins[key];
        bin.first += area;
        bin.second += col * area;
    }
    GarmentColours out;
    float mainArea = -1.0f, accentArea = -1.0f;
    // On equal areas the lower key stays, since the map runs in key order and the test is strict.
    // The floor on the divisor covers a bin with zero area.
    for (const auto& [key, bin] : bins)
        if (bin.first > mainArea) mainArea = bin.first, out.main = bin.second / std::max(bin.first, 1e-9f);
    // A second pass, as the distances need the final main colour. With main (0.8, 0.1, 0.1), a bin
    // at (0.7, 0.1, 0.1) is 0.1 away and skipped, while (0.1, 0.1, 0.8) is 0.99 away and may win
    // on area.
    for (const auto& [key, bin] : bins) {
        const glm::vec4 c = bin.second / std::max(bin.first, 1e-9f);
        // An accent is a colour of its own, not a shade of the main one.
        if (glm::length(glm::vec3(c - out.main)) > 0.25f && bin.first > accentArea)
            accentArea = bin.first, out.accent = c, out.hasAccent = true;
    }
    if (!out.hasAccent) out.accent = glm::mix(out.main, glm::vec4(1.0f), 0.5f);
    return out;
}

// The item worn by the standing dancer, cropped to it (shoes seen from `yaw` degrees round, so that feet
// pointing at the camera still read as shoes); its colours are its own.
std::optional<IconArt> ItemArt(const DancerModel& dancer, const std::string& itemName, float yaw, const Plate& plate,
                               std::vector<std::string>& notes) {
    const std::filesystem::path file = dancer.root / (itemName + ".glb");
    if (!std::filesystem::is_regular_file(file)) {
        notes.push_back("no model '" + itemName + "': its icon drawn from the recipe");
        return std::nullopt;
    }
    std::string error;
    const auto garment = LoadRig(file, error);
    if (!garment || garment->parts.empty()) {
        notes.push_back("cannot read '" + file.string() + "' (" + error + "): its icon drawn from the recipe");
        return std::nullopt;
    }
    const auto idle = dancer.clips.find("idle");
    // The garment has no pose of its own: it is skinned with the dancer's matrices at the start of
    // "idle", or at rest without that clip.
    const std::vector<glm::mat4> world =
        PoseRig(dancer.body, idle == dancer.clips.end() ? nullptr : &idle->second, 0.0f);
    const std::vector<glm::vec3> body = TurnedAboutY(SkinTriangles(dancer.body, dancer.body, world), yaw);
    const std::vector<glm::vec3> worn = TurnedAboutY(SkinTriangles(*garment, dancer.body, world), yaw);
    const std::vector<glm::vec4> colours = TriangleColours(*garment);
    const GarmentColours palette = ClusterColours(worn, colours);
    std::vector<glm::vec3> accent;
    // A triangle goes to whichever of the two colours is nearer, and a tie stays with the main
    // one. The garment field still holds these triangles too.
    if (palette.hasAccent)
        for (size_t t = 0; t < colours.size() && t * 3 + 2 < worn.size(); ++t)
            if (glm::length(glm::vec3(colours[t] - palette.accent)) < glm::length(glm::vec3(colours[t] - palette.main)))
                accent.insert(accent.end(), {worn[t * 3], worn[t * 3 + 1], worn[t * 3 + 2]});
    // The worn item alone sets the box, so a shoe fills the frame while the body, drawn with the
    // same view, can run past the edges.
    glm::vec2 lo(1e9f), hi(-1e9f);
    Bounds(worn, lo, hi);
    const float margin = std::max(hi.x - lo.x, hi.y - lo.y) * 0.12f;
    const FrontView view = Fit(lo - margin, hi + margin, plate, 1e6f);
    const glm::ivec2 size = SpriteSize(plate);
    IconArt art;
    art.fields["figure"] = DrawTriangles(body, view, size.x, size.y);
    art.fields["garment"] = DrawTriangles(worn, view, size.x, size.y);
    art.shapes["figure"] = {{"field", "figure"}};
    art.shapes["garment"] = {{"field", "garment"}};
    // Left out when empty; MakeIcon then fills in kNothing, as it does for the pole here.
    if (!accent.empty()) {
        art.fields["accent"] = DrawTriangles(accent, view, size.x, size.y);
        art.shapes["accent"] = {{"field", "accent"}};
    }
    SetItemColours(art.colours, glm::vec4(glm::vec3(palette.main), 1.0f), glm::vec4(glm::vec3(palette.accent), 1.0f));
    return art;
}

}  // namespace

// Returns false at the first bad entry. Icons made before it stay in `out`, so on failure the list
// may be partly filled.
bool ExpandIconRecipes(const json& file, const std::filesystem::path& modelsRoot, std::vector<SpriteRecipe>& out,
                       std::vector<std::string>& notes, std::string& error) {
    if (!file.is_object() || !file.contains("plates") || !file["plates"].is_object()) {
        error = "/plates: expected the \"list\", \"slot\" and \"item\" plates";
        return false;
    }
    Plate list, slot, item;
    for (const auto& [key, plate] : {std::pair{"list", &list}, std::pair{"slot", &slot}, std::pair{"item", &item}}) {
        if (!file["plates"].contains(key)) {
            error = std::string("/plates/") + key + ": missing";
            return false;
        }
        if (!ReadPlate(file["plates"][key], std::string("/plates/") + key, *plate, error)) return false;
    }

    const std::optional<DancerModel> dancer = modelsRoot.empty() ? std::nullopt : LoadDancer(modelsRoot, notes);
    const json moves = file.value("moves", json::array());
    for (size_t i = 0; i < moves.size(); ++i) {
        const std::string pointer = "/moves/" + std::to_string(i);
        const json& m = moves[i];
        if (!m.is_object() || !m.contains("number") || !m["number"].is_number_integer() || m["number"].get<int>() < 1) {
            error = pointer + "/number: expected a move number (1 or more)";
            return false;
        }
        FigurePose pose;
        // The pose is checked even when a clip will be drawn, so a bad one fails with or without
        // the models.
        if (!ReadFigurePose(m.value("pose", json::object()), pointer + "/pose", pose, error)) return false;
        std::optional<float> moment;
        if (m.contains("moment")) {
            if (!m["moment"].is_number() || m["moment"].get<float>() < 0.0f || m["moment"].get<float>() > 1.0f) {
                error = pointer + "/moment: expected a share of the clip, 0..1";
                return false;
            }
            moment = m["moment"].get<float>();
        }
        const std::string number = std::to_string(m["number"].get<int>());
        const json none = json::array();
        // The move's own clip, at its most telling moment, when the dancer is built; the recipe's pose otherwise.
        const Clip* clip = nullptr;
        if (dancer) {
            const auto found = dancer->clips.find(number);
            if (found != dancer->clips.end())
                clip = &found->second;
            else
                notes.push_back("no clip '" + number + "': its icons drawn from the recipe's pose");
        }
        // A given moment is a share of the length: 0.25 of a 4 second clip is 1 second. Otherwise
        // TellingMoment searches, which skins the body dozens of times, so the result is shared by
        // the move's three icons.
        const float t = !clip ? 0.0f : moment ? *moment * clip->duration : TellingMoment(dancer->body, *clip);
        auto fromClip = [&](const Plate& plate) {
            return clip ? MoveArt(*dancer, *clip, t, plate) : FigureArt(pose, plate, "all", none, none);
        };
        if (!MakeIcon(number, list, fromClip(list), out, error) ||
            !MakeIcon("Pose " + number, list, fromClip(list), out, error) ||
            !MakeIcon("Top" + number, slot, fromClip(slot), out, error))
            return false;
    }

    const float shoesYaw = file.value("shoesYaw", 50.0f);
    FigurePose standing;
    if (file.contains("standing") && !ReadFigurePose(file["standing"], "/standing", standing, error)) return false;
    // Item icons drawn from models have no pole, so the flat ones drop it too, even if "standing"
    // gives one.
    standing.pole.reset();
    // For each JSON list: the focus handed to PlaceFigure, and the regions a style fills as
    // garment and accent. The empty garment list of "sandals" becomes kNothing in FigureArt,
    // leaving just the straps.
    const struct {
        const char* list;
        const char* focus;
        std::vector<std::pair<std::string, std::pair<json, json>>> styles;  // style -> (garment, accent) regions
    } kinds[] = {
        {"outfits",
         "outfit",
         {{"leotard", {{"top", "bottom"}, {"belt"}}},
          {"dress", {{"skirt"}, {"belt"}}},
          {"twopiece", {{"crop", "shorts"}, {"belt"}}}}},
        {"shoes",
         "shoes",
         {{"heels", {{"feet", "heels"}, {"straps"}}},
          {"boots", {{"boots"}, {"straps"}}},
          {"sneakers", {{"feet"}, {"straps"}}},
          {"sandals", {json::array(), {"straps"}}}}},
    };
    for (const auto& kind : kinds) {
        const json items = file.value(kind.list, json::array());
        for (size_t i = 0; i < items.size(); ++i) {
            const std::string pointer = std::string("/") + kind.list + "/" + std::to_string(i);
            const json& it = items[i];
            if (!it.is_object() || !it.contains("name") || !it["name"].is_string()) {
                error = pointer + ": an item needs a \"name\"";
                return false;
            }
            const std::string style = it.value("style", std::string());
            const auto found =
                std::find_if(kind.styles.begin(), kind.styles.end(), [&](const auto& s) { return s.first == style; });
            if (found == kind.styles.end()) {
                error = pointer + "/style: unknown style '" + style + "'";
                return false;
            }
            glm::vec4 colour, accent;
            // Both colours are required even if the item's model then supplies its own, since
            // whether the flat icon is needed is known only below.
            if (!ReadColour(it, "color", colour) || !ReadColour(it, "accent", accent)) {
                error = pointer + ": \"color\" and \"accent\" are \"#RRGGBB\"";
                return false;
            }
            const std::string name = it["name"].get<std::string>();
            const float yaw = std::string(kind.list) == "shoes" ? shoesYaw : 0.0f;
            std::optional<IconArt> art = dancer ? ItemArt(*dancer, name, yaw, item, notes) : std::nullopt;
            if (!art) {
                art = FigureArt(standing, item, kind.focus, found->second.first, found->second.second);
                SetItemColours(art->colours, colour, accent);
            }
            if (!MakeIcon(name, item, std::move(*art), out, error)) return false;
        }
    }
    return true;
}

}  // namespace assetgen
