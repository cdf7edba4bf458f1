#pragma once
// The base of everything a canvas draws and hit-tests: a colour, a pointer-target flag and a mesh of quads.
//
// A graphic fills a UiMesh with quads in its node's own space (OnPopulateMesh); the canvas turns them into
// screen-space draw commands (UiDrawList.h). A graphic that fills nothing draws nothing but is still hit by
// pointers over its rect when raycastTarget is set (see RaycastTarget).
#include "engine/core/Component.h"
#include "engine/core/Geometry.h"
#include "engine/media/Texture.h"

#include <glm/glm.hpp>

#include <array>
#include <memory>
#include <vector>

namespace engine {

struct UiVertex {
    glm::vec2 position{0.0f};  // node space while a mesh is filled; screen pixels in a draw list
    glm::vec2 uv{0.0f};        // 0..1 across the texture, v going up like its pixel rows
    glm::vec4 color{1.0f};     // straight (not premultiplied) alpha
};

// Quads, four vertices each: bottom-left, top-left, top-right, bottom-right.
class UiMesh {
public:
    void AddQuad(const Rect& rect, const glm::vec4& uvRect, const glm::vec4& color);
    void AddQuad(const std::array<UiVertex, 4>& corners);
    void Clear() { m_vertices.clear(); }
    [[nodiscard]] const std::vector<UiVertex>& Vertices() const { return m_vertices; }
    [[nodiscard]] std::vector<UiVertex>& Vertices() { return m_vertices; }
    [[nodiscard]] size_t QuadCount() const { return m_vertices.size() / 4; }

    // Texture coordinates are in texels rather than 0..1 (glyphs of a growing atlas); the draw list divides
    // them by the texture's size once every graphic has been filled.
    bool uvInTexels = false;

private:
    std::vector<UiVertex> m_vertices;
};

class Graphic : public Component {
public:
    glm::vec4 color{1.0f};
    // Takes pointer hits over its rect.
    bool raycastTarget = true;

    [[nodiscard]] float Alpha() const { return color.a; }
    void SetAlpha(float alpha) { color.a = alpha; }

    // The rect in the node's own space.
    [[nodiscard]] Rect GetRect() const;

    // A colour multiplier (button transitions) that fades to `target` over `duration` seconds of real time.
    void CrossFadeColor(const glm::vec4& target, float duration);
    [[nodiscard]] glm::vec4 TintColor() const;
    // color x tint x the alpha of the enclosing canvas groups: what the player sees.
    [[nodiscard]] glm::vec4 DrawColor() const;

    // The texture the mesh samples; nullptr draws plain colour.
    [[nodiscard]] virtual std::shared_ptr<const Texture> MainTexture() const { return nullptr; }
    // Fills the mesh in node space. The default is one quad over the rect in color x tint.
    virtual void OnPopulateMesh(UiMesh& mesh);
    // A last say on a pointer hit inside the rect (groups, masks and the rect itself are checked before); the
    // default takes every such hit.
    [[nodiscard]] virtual bool Raycast(glm::vec2 screenPoint) const;

    // Layout sizes for layout groups and content fitters (units); negative flexible means none.
    [[nodiscard]] virtual glm::vec2 PreferredSize() { return {0.0f, 0.0f}; }

protected:
    // color x tint, for the vertices.
    [[nodiscard]] glm::vec4 VertexColor() const { return color * TintColor(); }

private:
    glm::vec4 m_tintFrom{1.0f};
    glm::vec4 m_tintTo{1.0f};
    double m_tintStart = 0.0;
    float m_tintDuration = 0.0f;
};

}  // namespace engine
