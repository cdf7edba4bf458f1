#pragma once
// A sprite (or a plain colour) drawn over a rect: simple, nine-sliced, or filled part way (progress bars).
//
// DrawnRect() is the part of the rect that is covered after the aspect and the fill are applied, in the node's
// own space; the mesh is one quad over it (nine for sliced images) with the matching part of the sprite, or,
// for a simple image of a sprite with an outline, the outline's polygon mapped onto it.
#include "engine/media/Sprite.h"
#include "engine/ui/Graphic.h"

#include <memory>

namespace engine {

enum class ImageType { Simple, Sliced, Filled };
enum class FillMethod { Horizontal, Vertical };

class Image : public Graphic {
public:
    // fillOrigin values for the two fill methods.
    enum OriginHorizontal { Left = 0, Right = 1 };
    enum OriginVertical { Bottom = 0, Top = 1 };

    std::shared_ptr<const Sprite> sprite;
    ImageType type = ImageType::Simple;
    // Simple and filled images keep the sprite's proportions inside the rect, placed by the pivot.
    bool preserveAspect = false;
    FillMethod fillMethod = FillMethod::Horizontal;
    // Left/Right for horizontal fills, Bottom/Top for vertical ones: the edge the fill grows from.
    int fillOrigin = Left;
    // 0..1 of the rect, for filled images.
    float fillAmount = 1.0f;
    // Sliced images draw their middle part.
    bool fillCenter = true;

    // Sizes the rect to the sprite's pixel size (scaled by pixels per unit) and gathers the anchors on the
    // minimum anchor. Does nothing without a sprite.
    void SetNativeSize();
    // The sprite's size in canvas units (zero without a sprite).
    [[nodiscard]] glm::vec2 NativeSize() const;

    // The covered part of the rect, in node space, and its texture coordinates (uMin, vMin, uMax, vMax).
    [[nodiscard]] Rect DrawnRect() const;
    [[nodiscard]] glm::vec4 DrawnUV() const;

    [[nodiscard]] std::shared_ptr<const Texture> MainTexture() const override;
    void OnPopulateMesh(UiMesh& mesh) override;
    [[nodiscard]] glm::vec2 PreferredSize() override { return NativeSize(); }

private:
    [[nodiscard]] Rect AspectRect() const;
    void AddSliced(UiMesh& mesh, const Rect& rect) const;
    void AddOutlined(UiMesh& mesh, const Rect& rect) const;
};

}  // namespace engine
