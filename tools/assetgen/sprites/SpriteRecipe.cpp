/*
 * Turns the JSON description of sprites into recipes, paints a recipe into an image and writes the
 * small JSON that accompanies it. Reading checks names, sizes and borders but keeps shapes and
 * layers as raw JSON, so mistakes inside those surface only when the sprite is painted. Painting
 * parses the shapes into distance fields and then composites the layers in list order, each over
 * the result of the ones before. The palette filled while reading is what painting looks colour
 * names up in, so reading comes first. Failures return false with a JSON pointer or sprite name in
 * `error`.
 */
#include "tools/assetgen/sprites/SpriteRecipe.h"

#include "tools/assetgen/sprites/Shape.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace assetgen {

namespace {

// Accepts a hex colour or a palette name, either with an optional ":" and two hex digits that
// replace its alpha: "gold:80" is the palette's gold at 128/255, about half opaque. The hex
// reading is tried first, so a palette entry whose name is itself a colour is not reached. `out`
// may already be changed when this returns false.
bool ResolveColor(const nlohmann::json& j, const Palette& palette, glm::vec4& out) {
    if (!j.is_string()) return false;
    const std::string text = j.get<std::string>();
    const size_t colon = text.find(':');
    // Without a colon `find` gives npos, and the substring is then the whole text.
    const std::string base = text.substr(0, colon);
    if (!ParseColor(base, out)) {
        const auto found = palette.find(base);
        if (found == palette.end()) return false;
        out = found->second;
    }
    if (colon != std::string::npos) {
        glm::vec4 alpha;
        const std::string hex = text.substr(colon + 1);
        // The two digits read as the blue of "#0000AA".
        if (hex.size() != 2 || !ParseColor("#0000" + hex, alpha)) return false;
        out.a = alpha.b;
    }
    return true;
}

// A colour per pixel: solid, vertical or radial.
struct Paint {
    enum class Kind { Solid, Vertical, Radial } kind = Kind::Solid;
    glm::vec4 a{1.0f};  // solid, top, inner
    glm::vec4 b{1.0f};  // bottom, outer
    // Vertical paints use only the y, as the top of the gradient; radial ones use both as the
    // centre.
    glm::vec2 from{0.0f};
    float to = 1.0f;  // vertical: bottom y; radial: radius

    [[nodiscard]] glm::vec4 At(glm::vec2 p) const {
        float t = 0.0f;
        switch (kind) {
            case Kind::Solid:
                return a;
            case Kind::Vertical:
                // With a top of 10 and a bottom of 30, y = 15 gives t = 0.25. The floor on the
                // divisor prevents a division by zero, and turns a bottom at or above the top into
                // a hard step at `from.y`.
                t = (p.y - from.y) / std::max(to - from.y, 1e-3f);
                break;
            case Kind::Radial:
                t = glm::length(p - from) / std::max(to, 1e-3f);
                break;
        }
        // Clamping holds the end colours beyond the gradient's range instead of extrapolating
        // them.
        return glm::mix(a, b, std::clamp(t, 0.0f, 1.0f));
    }
};

// A string is a solid colour, an object with "top" a vertical gradient, one with "inner" a radial
// gradient; "top" wins if both are there. The solid case leaves `kind` alone, so `out` must come
// in freshly constructed.
bool ReadPaint(const nlohmann::json& j, const Palette& palette, const glm::vec2& canvas, Paint& out) {
    if (j.is_string()) return ResolveColor(j, palette, out.a);
    if (!j.is_object()) return false;
    if (j.contains("top")) {
        out.kind = Paint::Kind::Vertical;
        if (!ResolveColor(j["top"], palette, out.a) || !j.contains("bottom") ||
            !ResolveColor(j["bottom"], palette, out.b))
            return false;
        // Without "y" the gradient spans the whole canvas, not the shape it fills.
        out.from = {0.0f, 0.0f};
        out.to = canvas.y;
        if (j.contains("y")) {
            const auto& y = j["y"];
            if (!y.is_array() || y.size() != 2 || !y[0].is_number() || !y[1].is_number()) return false;
            out.from.y = y[0].get<float>();
            out.to = y[1].get<float>();
        }
        return true;
    }
    if (j.contains("inner")) {
        out.kind = Paint::Kind::Radial;
        if (!ResolveColor(j["inner"], palette, out.a) || !j.contains("outer") ||
            !ResolveColor(j["outer"], palette, out.b))
            return false;
        // The default circle is the largest that fits the canvas: on 100 by 60 it is centred at
        // (50, 30) with radius 30.
        out.from = canvas * 0.5f;
        out.to = std::min(canvas.x, canvas.y) * 0.5f;
        if (j.contains("center")) {
            const auto& c = j["center"];
            if (!c.is_array() || c.size() != 2 || !c[0].is_number() || !c[1].is_number()) return false;
            out.from = {c[0].get<float>(), c[1].get<float>()};
        }
        if (j.contains("radius")) {
            if (!j["radius"].is_number()) return false;
            out.to = j["radius"].get<float>();
        }
        return true;
    }
    return false;
}

// Wraps a shape so that it is drawn turned by `degrees` about the canvas centre.
nlohmann::json Rotated(const nlohmann::json& shape, float degrees) {
    if (shape.is_string()) return shape;  // named shapes are rotated where they are defined
    // The one-child union gives the turn a level of its own, so a "rotate", "offset" or "grow" the
    // shape already has stays in force underneath it.
    return nlohmann::json{{"union", nlohmann::json::array({shape})}, {"rotate", degrees}};
}

}  // namespace

// Appends to `out` and adds to `palette`, stopping at the first error; whatever was read before it
// stays in both.
bool ReadSpriteRecipes(const nlohmann::json& file, Palette& palette, std::vector<SpriteRecipe>& out,
                       std::string& error) {
    if (!file.is_object() || !file.contains("sprites") || !file["sprites"].is_array()) {
        error = "/sprites must be a list";
        return false;
    }
    if (file.contains("palette")) {
        if (!file["palette"].is_object()) {
            error = "/palette must map names to colours";
            return false;
        }
        for (const auto& [name, value] : file["palette"].items()) {
            glm::vec4 colour;
            if (!value.is_string() || !ParseColor(value.get<std::string>(), colour)) {
                error = "/palette/" + name + ": expected \"#RRGGBB\" or \"#RRGGBBAA\"";
                return false;
            }
            // Plain assignment, so a file's colour replaces one of the same name that the caller's
            // palette already held.
            palette[name] = colour;
        }
    }
    const auto& sprites = file["sprites"];
    for (size_t i = 0; i < sprites.size(); ++i) {
        const std::string pointer = "/sprites/" + std::to_string(i);
        const auto& s = sprites[i];
        if (!s.is_object() || !s.contains("name") || !s["name"].is_string()) {
            error = pointer + ": a sprite needs a \"name\"";
            return false;
        }
        SpriteRecipe recipe;
        recipe.name = s["name"].get<std::string>();
        // Compared with everything in `out`, including entries the caller had there before this
        // call.
        if (std::any_of(out.begin(), out.end(), [&](const SpriteRecipe& r) { return r.name == recipe.name; })) {
            error = pointer + ": sprite '" + recipe.name + "' is listed twice";
            return false;
        }
        // A copy takes over everything from its base, size included; "size", "shapes" and "layers"
        // given beside "like" are not read. Only sprites already in `out` can be found, which
        // rules out cycles.
        if (s.contains("like")) {
            const auto like = s["like"].is_string() ? s["like"].get<std::string>() : std::string();
            const auto base =
                std::find_if(out.begin(), out.end(), [&](const SpriteRecipe& r) { return r.name == like; });
            if (base == out.end()) {
                error = pointer + "/like: no sprite '" + like + "' before this one";
                return false;
            }
            const float degrees = s.value("rotate", 0.0f);
            // Saved first because the assignment below overwrites the whole recipe, its name with
            // it.
            const std::string name = recipe.name;
            recipe = *base;
            recipe.name = name;
            // Inline shapes turn here and in the layers, while a layer that refers to a shape by
            // name is left as it is. Turning it there as well would apply the angle twice.
            for (auto& [key, shape] : recipe.shapes.items()) shape = Rotated(shape, degrees);
            for (auto& layer : recipe.layers) {
                layer["shape"] = Rotated(layer["shape"], degrees);
                if (layer.contains("clip")) layer["clip"] = Rotated(layer["clip"], degrees);
            }
            // A turned drawing no longer matches the borders it was sliced with.
            if (degrees != 0.0f) recipe.border.reset();
        } else {
            // A missing "size" becomes null and fails the list test, so every sprite without
            // "like" has to give one. The type tests run before the `get<int>` calls, which would
            // throw on a string.
            const auto& size = s.value("size", nlohmann::json());
            if (!size.is_array() || size.size() != 2 || !size[0].is_number_integer() || !size[1].is_number_integer() ||
                size[0].get<int>() < 1 || size[1].get<int>() < 1 || size[0].get<int>() > 2048 ||
                size[1].get<int>() > 2048) {
                error = pointer + "/size: expected [width, height] in pixels, 1..2048";
                return false;
            }
            recipe.width = size[0].get<int>();
            recipe.height = size[1].get<int>();
            recipe.shapes = s.value("shapes", nlohmann::json::object());
            recipe.layers = s.value("layers", nlohmann::json::array());
            if (!recipe.shapes.is_object() || !recipe.layers.is_array()) {
                error = pointer + ": \"shapes\" is an object and \"layers\" a list";
                return false;
            }
        }
        // Read after the "like" branch, so a turned copy can bring a border of its own to replace
        // the one just dropped.
        if (s.contains("border")) {
            const auto& b = s["border"];
            bool ok = b.is_array() && b.size() == 4;
            // `ok` is tested first, so the elements are not touched unless there are four of them.
            for (size_t k = 0; ok && k < 4; ++k) ok = b[k].is_number() && b[k].get<float>() >= 0.0f;
            if (ok) {
                const glm::vec4 border(b[0].get<float>(), b[1].get<float>(), b[2].get<float>(), b[3].get<float>());
                // Opposite borders may meet but not overlap: a sprite 64 wide accepts left 32 and
                // right 32, but not 40 and 30.
                ok = border.x + border.z <= static_cast<float>(recipe.width) &&
                     border.y + border.w <= static_cast<float>(recipe.height);
                recipe.border = border;
            }
            if (!ok) {
                error = pointer + "/border: expected [left, bottom, right, top], within the sprite";
                return false;
            }
        }
        out.push_back(std::move(recipe));
    }
    return true;
}

// Blends onto whatever `out` already holds; nothing is cleared here. When a layer is wrong, the
// layers before it have already been painted, so the image is incomplete after a false return.
bool PaintSprite(const SpriteRecipe& recipe, const Palette& filePalette, Image& out, std::string& error) {
    Palette palette = filePalette;
    // The recipe's own colours go in last and win over the file's, so the same layers can be
    // painted in different colours.
    for (const auto& [name, colour] : recipe.colours) palette[name] = colour;
    const glm::vec2 canvas(static_cast<float>(recipe.width), static_cast<float>(recipe.height));
    const std::string where = recipe.name + ": ";
    // All named shapes are parsed up front, so a bad one fails the sprite even if no layer uses
    // it.
    std::map<std::string, std::unique_ptr<Shape>> named;
    for (const auto& [key, json] : recipe.shapes.items()) {
        auto shape = Shape::Parse(json, "/shapes/" + key, canvas * 0.5f, error, &recipe.fields);
        if (!shape) {
            error = where + error;
            return false;
        }
        named[key] = std::move(shape);
    }
    // Owns the shapes written directly in layers. `shapeOf` hands out raw pointers, and these stay
    // valid as the vector grows because only the owning pointers move, not the shapes.
    std::vector<std::unique_ptr<Shape>> inline_;
    auto shapeOf = [&](const nlohmann::json& j, const std::string& pointer) -> const Shape* {
        if (j.is_string()) {
            const auto found = named.find(j.get<std::string>());
            if (found != named.end()) return found->second.get();
            error = where + pointer + ": no shape '" + j.get<std::string>() + "'";
            return nullptr;
        }
        auto shape = Shape::Parse(j, pointer, canvas * 0.5f, error, &recipe.fields);
        if (!shape) {
            error = where + error;
            return nullptr;
        }
        inline_.push_back(std::move(shape));
        return inline_.back().get();
    };

    for (size_t li = 0; li < recipe.layers.size(); ++li) {
        const std::string pointer = "/layers/" + std::to_string(li);
        const auto& layer = recipe.layers[li];
        if (!layer.is_object() || !layer.contains("shape")) {
            error = where + pointer + ": a layer needs a \"shape\"";
            return false;
        }
        const Shape* shape = shapeOf(layer["shape"], pointer + "/shape");
        if (!shape) return false;
        const Shape* clip = nullptr;
        // A missing "clip" leaves the pointer null, which means no clipping; a clip that is
        // present but cannot be resolved is an error.
        if (layer.contains("clip") && !(clip = shapeOf(layer["clip"], pointer + "/clip"))) return false;
        auto clipAt = [&](glm::vec2 p) { return clip ? clip->Coverage(p) : 1.0f; };
        // Returns false so that a caller can report and leave in one `return bad(...)`.
        auto bad = [&](const std::string& why) {
            error = where + pointer + ": " + why;
            return false;
        };
        auto pixelCentre = [](int x, int y) {
            return glm::vec2(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
        };

        // The first matching key decides the layer's kind, in the order fill, shadow, stroke or
        // edge, erase; the others are ignored.
        if (layer.contains("fill")) {
            Paint paint;
            if (!ReadPaint(layer["fill"], palette, canvas, paint)) return bad("fill is a colour or a gradient");
            for (int y = 0; y < recipe.height; ++y)
                for (int x = 0; x < recipe.width; ++x) {
                    const glm::vec2 p = pixelCentre(x, y);
                    out.BlendOver(x, y, paint.At(p), shape->Coverage(p) * clipAt(p));
                }
        } else if (layer.contains("shadow")) {
            const auto& s = layer["shadow"];
            // Half-opaque black, kept when the layer names no colour.
            glm::vec4 colour(0.0f, 0.0f, 0.0f, 0.5f);
            if (!s.is_object() || (s.contains("color") && !ResolveColor(s["color"], palette, colour)))
                return bad("shadow is {\"offset\", \"blur\", \"spread\", \"color\"}");
            glm::vec2 offset(0.0f);
            if (s.contains("offset")) {
                const auto& o = s["offset"];
                if (!o.is_array() || o.size() != 2 || !o[0].is_number() || !o[1].is_number())
                    return bad("shadow offset is [dx, dy]");
                offset = {o[0].get<float>(), o[1].get<float>()};
            }
            const float blur = s.value("blur", 4.0f), spread = s.value("spread", 0.0f);
            Mask mask(recipe.width, recipe.height);
            for (int y = 0; y < recipe.height; ++y)
                for (int x = 0; x < recipe.width; ++x) {
                    // Sampling backwards moves the shadow forwards: with offset [0, 4] the pixel
                    // at y = 20 reads the shape at y = 16, so the shadow lands 4 pixels lower.
                    const glm::vec2 p = pixelCentre(x, y) - offset;
                    // Taken from the distance, because the spread shifts the threshold: with
                    // spread 3 the half-covered edge lies 3 pixels outside the outline.
                    mask.At(x, y) = std::clamp(0.5f - (shape->Distance(p) - spread), 0.0f, 1.0f);
                }
            // "blur" is twice the standard deviation, so the default 4 gives a sigma of 2. The
            // mask has to be complete first, since each blurred pixel draws on its neighbours.
            BlurMask(mask, blur * 0.5f);
            for (int y = 0; y < recipe.height; ++y)
                for (int x = 0; x < recipe.width; ++x)
                    out.BlendOver(x, y, colour, mask.At(x, y) * clipAt(pixelCentre(x, y)));
        } else if (layer.contains("stroke") || layer.contains("edge")) {
            const bool edge = layer.contains("edge");
            const auto& s = layer[edge ? "edge" : "stroke"];
            Paint paint;
            if (!s.is_object() || !s.contains("width") || !s["width"].is_number() || !s.contains("color") ||
                !ReadPaint(s["color"], palette, canvas, paint))
                return bad(std::string(edge ? "edge" : "stroke") + " is {\"width\", \"color\"}");
            const float width = s["width"].get<float>();
            // Anything other than "bottom" counts as the top; a stroke reads this value but does
            // not use it.
            const float direction = s.value("side", std::string("top")) == "bottom" ? -1.0f : 1.0f;
            for (int y = 0; y < recipe.height; ++y)
                for (int x = 0; x < recipe.width; ++x) {
                    const glm::vec2 p = pixelCentre(x, y);
                    // Distances are negative inside, so a stroke lies wholly within the shape. At
                    // width 3, a pixel at d = -1 is fully painted, one at d = -3 half, and one at
                    // d = -5 not at all.
                    const float d = shape->Distance(p);
                    const float inside = std::clamp(0.5f - d, 0.0f, 1.0f);
                    // A stroke keeps the band within `width` of the outline; an edge keeps what the shape, moved
                    // down (or up) by `width`, does not cover.
                    const float beyond = edge ? shape->Coverage(p - glm::vec2(0.0f, width * direction))
                                              : std::clamp(0.5f - (d + width), 0.0f, 1.0f);
                    out.BlendOver(x, y, paint.At(p), inside * (1.0f - beyond) * clipAt(p));
                }
        } else if (layer.value("erase", false)) {
            // Erasing lowers the alpha of everything painted so far, while later layers can paint
            // into the hole again.
            for (int y = 0; y < recipe.height; ++y)
                for (int x = 0; x < recipe.width; ++x) {
                    const glm::vec2 p = pixelCentre(x, y);
                    out.Erase(x, y, shape->Coverage(p) * clipAt(p));
                }
        } else {
            // Also reached by a layer whose only key is "erase": false.
            return bad("a layer has one of fill, shadow, stroke, edge, erase");
        }
    }
    return true;
}

// Each key is written only when there is something to say, so a sprite with neither border nor
// outline gives an empty object. The border keeps the recipe's order of left, bottom, right, top,
// and the outline becomes a list of [x, y] pairs in the order given.
std::string SidecarJson(const SpriteRecipe& recipe, const std::vector<glm::vec2>& outline) {
    nlohmann::json j = nlohmann::json::object();
    if (recipe.border) {
        const glm::vec4& b = *recipe.border;
        j["border"] = {b.x, b.y, b.z, b.w};
    }
    if (!outline.empty()) {
        nlohmann::json& points = j["outline"] = nlohmann::json::array();
        for (const glm::vec2& p : outline) points.push_back({p.x, p.y});
    }
    return j.dump(2) + "\n";
}

}  // namespace assetgen
