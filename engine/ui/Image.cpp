/*
 * Builds the quads of a sprite image. OnPopulateMesh picks one of three ways: nine cells for a
 * sliced sprite with borders, a fan along the sprite's outline for a simple one that has an
 * outline, and otherwise a single quad. The last two start from DrawnRect, which fits the rect to
 * the sprite's aspect and cuts it to the fill amount, while DrawnUV makes the same cut in the
 * texture. Without a sprite the image is a plain coloured quad.
 */
#include "engine/ui/Image.h"

#include "engine/ui/Canvas.h"
#include "engine/ui/RectLayout.h"

#include <algorithm>

namespace engine {

namespace {

// Canvas units per sprite pixel.
float UnitsPerPixel(const Image& image) {
    // With a reference of 100 and a sprite of 50 pixels per unit each pixel takes 2 units, so a
    // sprite 200 pixels wide has a native width of 400. A sprite value of zero or less falls back
    // to 1.
    const Canvas* canvas = RectLayout::RootCanvas(image.GetNode());
    const float reference = canvas ? canvas->referencePixelsPerUnit : 100.0f;
    const float perUnit = image.sprite ? image.sprite->PixelsPerUnit() : 100.0f;
    return perUnit > 0.0f ? reference / perUnit : 1.0f;
}

}  // namespace

glm::vec2 Image::NativeSize() const {
    if (!sprite) return glm::vec2(0.0f);
    return sprite->Size() * UnitsPerPixel(*this);
}

void Image::SetNativeSize() {
    if (!sprite) return;
    Node& node = GetNode();
    const glm::vec2 anchorMin = node.HasRect() ? node.RectOrNull()->anchorMin : node.Rect().anchorMin;
    RectLayout::SetAnchors(node, anchorMin, anchorMin);
    RectLayout::SetSizeDelta(node, NativeSize());
}

Rect Image::AspectRect() const {
    Rect rect = GetRect();
    if (!preserveAspect || !sprite || type == ImageType::Sliced) return rect;
    const glm::vec2 size = sprite->Size();
    // Keeps the ratios below from dividing by zero.
    if (size.x <= 0.0f || size.y <= 0.0f || rect.width <= 0.0f || rect.height <= 0.0f) return rect;
    const glm::vec2 pivot = GetNode().RectOrNull() ? GetNode().RectOrNull()->pivot : glm::vec2(0.5f);
    const float spriteRatio = size.x / size.y;
    const float rectRatio = rect.width / rect.height;
    // A sprite wider than the rect keeps the width and loses height, otherwise the reverse, and
    // the pivot decides how the spare room is shared. A 200 x 100 sprite in a 100 x 100 rect
    // becomes 50 high, and a pivot of 0.5 moves it up by 25.
    if (spriteRatio > rectRatio) {
        const float oldHeight = rect.height;
        rect.height = rect.width / spriteRatio;
        rect.y += (oldHeight - rect.height) * pivot.y;
    } else {
        const float oldWidth = rect.width;
        rect.width = rect.height * spriteRatio;
        rect.x += (oldWidth - rect.width) * pivot.x;
    }
    return rect;
}

Rect Image::DrawnRect() const {
    Rect rect = AspectRect();
    if (type != ImageType::Filled) return rect;
    const float fill = std::clamp(fillAmount, 0.0f, 1.0f);
    if (fillMethod == FillMethod::Horizontal) {
        const float width = rect.width * fill;
        // The part cut off lies opposite the origin. At fill 0.25 a rect 100 wide keeps 25,
        // shifted by 75 when it fills from the right.
        if (fillOrigin == Right) rect.x += rect.width - width;
        rect.width = width;
    } else {
        const float height = rect.height * fill;
        if (fillOrigin == Top) rect.y += rect.height - height;
        rect.height = height;
    }
    return rect;
}

// Has to cut the same share from the same side as DrawnRect; if the two differ, the picture is
// squeezed or slides as the fill changes.
glm::vec4 Image::DrawnUV() const {
    glm::vec4 uv = sprite ? sprite->UV() : glm::vec4(0.0f, 0.0f, 1.0f, 1.0f);
    if (type != ImageType::Filled) return uv;
    const float fill = std::clamp(fillAmount, 0.0f, 1.0f);
    if (fillMethod == FillMethod::Horizontal) {
        const float span = (uv.z - uv.x) * fill;
        if (fillOrigin == Right)
            uv.x = uv.z - span;
        else
            uv.z = uv.x + span;
    } else {
        const float span = (uv.w - uv.y) * fill;
        if (fillOrigin == Top)
            uv.y = uv.w - span;
        else
            uv.w = uv.y + span;
    }
    return uv;
}

std::shared_ptr<const Texture> Image::MainTexture() const {
    return sprite ? sprite->GetTexture() : nullptr;
}

void Image::OnPopulateMesh(UiMesh& mesh) {
    // A sliced image whose sprite has no border goes on to the single quad below.
    if (type == ImageType::Sliced && sprite && sprite->border != glm::vec4(0.0f)) {
        AddSliced(mesh, GetRect());
        return;
    }
    const Rect rect = DrawnRect();
    if (rect.width <= 0.0f || rect.height <= 0.0f) return;
    if (type == ImageType::Simple && sprite && sprite->outline.size() >= 3) {
        AddOutlined(mesh, rect);
        return;
    }
    mesh.AddQuad(rect, DrawnUV(), VertexColor());
}

// The sprite's outline mapped onto the rect as a fan of quads (the last one folded into a triangle when the
// corners are odd in number): the same pixels as the whole quad would give, less its transparent corners.
void Image::AddOutlined(UiMesh& mesh, const Rect& rect) const {
    const glm::vec4 uv = DrawnUV();
    const glm::vec2 size = sprite->Size();
    const glm::vec4 color = VertexColor();
    const auto corner = [&](size_t i) {
        const glm::vec2 at = size.x > 0.0f && size.y > 0.0f ? sprite->outline[i] / size : glm::vec2(0.0f);
        return UiVertex{{rect.x + at.x * rect.width, rect.y + at.y * rect.height},
                        {uv.x + at.x * (uv.z - uv.x), uv.y + at.y * (uv.w - uv.y)},
                        color};
    };
    const size_t count = sprite->outline.size();
    // Five corners give the quads 0-1-2-3 and 0-3-4-4, the second being a triangle. Since every
    // piece starts at corner 0, the fan matches the outline only if that corner can see all of it,
    // as in a convex shape.
    for (size_t i = 1; i + 1 < count; i += 2)
        mesh.AddQuad({corner(0), corner(i), corner(i + 1), corner(std::min(i + 2, count - 1))});
}

void Image::AddSliced(UiMesh& mesh, const Rect& rect) const {
    // Borders in units (left, bottom, right, top), shrunk together when the rect is smaller than they are.
    glm::vec4 border = sprite->border * UnitsPerPixel(*this);
    const float across = border.x + border.z, down = border.y + border.w;
    // Both sides shrink by one factor and keep their proportion: borders of 30 and 10 in a width
    // of 20 become 15 and 5, leaving no middle.
    if (across > rect.width && across > 0.0f) {
        border.x *= rect.width / across;
        border.z *= rect.width / across;
    }
    if (down > rect.height && down > 0.0f) {
        border.y *= rect.height / down;
        border.w *= rect.height / down;
    }
    const glm::vec4 uv = sprite->UV();
    const glm::vec2 pixels = sprite->Size();
    const glm::vec4 b = sprite->border;
    const float xs[4] = {rect.x, rect.x + border.x, rect.xMax() - border.z, rect.xMax()};
    const float ys[4] = {rect.y, rect.y + border.y, rect.yMax() - border.w, rect.yMax()};
    // The texture cuts use the sprite's own border in pixels, not the shrunk one, so a small rect
    // shows scaled corners rather than cropped ones. A border of 10 on a sprite 40 pixels wide
    // cuts at a quarter of the UV span.
    const float us[4] = {uv.x, uv.x + (uv.z - uv.x) * (pixels.x > 0 ? b.x / pixels.x : 0.0f),
                         uv.z - (uv.z - uv.x) * (pixels.x > 0 ? b.z / pixels.x : 0.0f), uv.z};
    const float vs[4] = {uv.y, uv.y + (uv.w - uv.y) * (pixels.y > 0 ? b.y / pixels.y : 0.0f),
                         uv.w - (uv.w - uv.y) * (pixels.y > 0 ? b.w / pixels.y : 0.0f), uv.w};
    const glm::vec4 c = VertexColor();
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            if (row == 1 && col == 1 && !fillCenter) continue;
            const Rect cell{xs[col], ys[row], xs[col + 1] - xs[col], ys[row + 1] - ys[row]};
            // Drops the cells of sides without a border, and the middle when the borders use up
            // the rect.
            if (cell.width <= 0.0f || cell.height <= 0.0f) continue;
            mesh.AddQuad(cell, {us[col], vs[row], us[col + 1], vs[row + 1]}, c);
        }
    }
}

}  // namespace engine
