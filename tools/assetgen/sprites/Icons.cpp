#include "tools/assetgen/sprites/Icons.h"

#include "tools/assetgen/sprites/Figure.h"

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

// One icon: the plate's drawing with this figure's shapes (and colours) filled in.
bool MakeIcon(const std::string& name, const Plate& plate, const FigurePose& pose, const std::string& focus,
              const json& garment, const json& accent, const Palette& colours, std::vector<SpriteRecipe>& out,
              std::string& error) {
    json file = {{"sprites", json::array({plate.sprite})}};
    json& sprite = file["sprites"][0];
    sprite["name"] = name;
    const float height = sprite.contains("size") && sprite["size"].is_array() && sprite["size"].size() == 2 &&
                                 sprite["size"][1].is_number()
                             ? sprite["size"][1].get<float>()
                             : 0.0f;
    const FigureShapes shapes = PlaceFigure(pose, plate.frame, plate.maxScale, focus, height);
    json& named = sprite["shapes"];
    if (!named.is_object()) named = json::object();
    named["figure"] = shapes.figure;
    named["pole"] = shapes.pole.is_null() ? kNothing : shapes.pole;
    named["poleShine"] = shapes.poleShine.is_null() ? kNothing : shapes.poleShine;
    const auto pick = [&](const json& which) -> json {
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
    named["garment"] = pick(garment);
    named["accent"] = pick(accent);

    Palette ignored;
    std::vector<SpriteRecipe> made;
    if (!ReadSpriteRecipes(file, ignored, made, error)) {
        error = name + ": " + error;
        return false;
    }
    if (std::any_of(out.begin(), out.end(), [&](const SpriteRecipe& r) { return r.name == name; })) {
        error = "sprite '" + name + "' is made twice";
        return false;
    }
    made[0].colours = colours;
    out.push_back(std::move(made[0]));
    return true;
}

bool ReadColour(const json& j, const char* key, glm::vec4& out) {
    return j.contains(key) && j[key].is_string() && ParseColor(j[key].get<std::string>(), out);
}

}  // namespace

bool ExpandIconRecipes(const json& file, std::vector<SpriteRecipe>& out, std::string& error) {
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

    const json moves = file.value("moves", json::array());
    for (size_t i = 0; i < moves.size(); ++i) {
        const std::string pointer = "/moves/" + std::to_string(i);
        const json& m = moves[i];
        if (!m.is_object() || !m.contains("number") || !m["number"].is_number_integer() || m["number"].get<int>() < 1) {
            error = pointer + "/number: expected a move number (1 or more)";
            return false;
        }
        FigurePose pose;
        if (!ReadFigurePose(m.value("pose", json::object()), pointer + "/pose", pose, error)) return false;
        const std::string number = std::to_string(m["number"].get<int>());
        const json none = json::array();
        if (!MakeIcon(number, list, pose, "all", none, none, {}, out, error) ||
            !MakeIcon("Pose " + number, list, pose, "all", none, none, {}, out, error) ||
            !MakeIcon("Top" + number, slot, pose, "all", none, none, {}, out, error))
            return false;
    }

    FigurePose standing;
    if (file.contains("standing") && !ReadFigurePose(file["standing"], "/standing", standing, error)) return false;
    standing.pole.reset();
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
            Palette colours;
            glm::vec4 colour, accent;
            if (!ReadColour(it, "color", colour) || !ReadColour(it, "accent", accent)) {
                error = pointer + ": \"color\" and \"accent\" are \"#RRGGBB\"";
                return false;
            }
            colours["item"] = colour;
            colours["itemDark"] = glm::vec4(glm::vec3(colour) * 0.62f, colour.a);
            colours["itemAccent"] = accent;
            if (!MakeIcon(it["name"].get<std::string>(), item, standing, kind.focus, found->second.first,
                          found->second.second, colours, out, error))
                return false;
        }
    }
    return true;
}

}  // namespace assetgen
