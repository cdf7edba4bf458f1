#pragma once
// The pose of a scene object and its place in the hierarchy.
//
// Axes: +X right, +Y up, +Z forward. Euler angles are degrees, applied Z, then X, then Y, and read back in
// [0, 360) per axis. World values are derived from the chain of parents and cached until something changes.
#include "engine/core/Object.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cstddef>
#include <iterator>
#include <memory>
#include <optional>
#include <string_view>
#include <type_traits>
#include <vector>

namespace engine {

class Node;
class SceneObject;

// Objects are owned through their nodes: each node owns the objects of its children, the engine owns the roots'
// (a prototype root is owned by its asset). Deleting an owned node deletes its object.
struct DeleteObjectOfNode {
    void operator()(Node* node) const;
};
using OwnedNode = std::unique_ptr<Node, DeleteObjectOfNode>;

// The nodes (T = Node) or objects (T = SceneObject) of a list of owned nodes, in order, as plain pointers. It
// shows the list as it is now: copy it with ToVector() before a loop that may change the hierarchy.
template <typename T>
class HierarchyList {
public:
    using Items = std::vector<OwnedNode>;
    class Iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = T*;
        using difference_type = std::ptrdiff_t;
        using pointer = T* const*;
        using reference = T*;
        Iterator() = default;
        explicit Iterator(Items::const_iterator at) : m_at(at) {}
        T* operator*() const { return Get(*m_at); }
        Iterator& operator++() {
            ++m_at;
            return *this;
        }
        Iterator operator++(int) {
            Iterator before = *this;
            ++m_at;
            return before;
        }
        friend bool operator==(const Iterator&, const Iterator&) = default;

    private:
        Items::const_iterator m_at;
    };

    explicit HierarchyList(const Items& items) : m_items(&items) {}
    [[nodiscard]] Iterator begin() const { return Iterator(m_items->begin()); }
    [[nodiscard]] Iterator end() const { return Iterator(m_items->end()); }
    [[nodiscard]] size_t size() const { return m_items->size(); }
    [[nodiscard]] bool empty() const { return m_items->empty(); }
    T* operator[](size_t index) const { return Get((*m_items)[index]); }
    [[nodiscard]] std::vector<T*> ToVector() const { return {begin(), end()}; }

private:
    static T* Get(const OwnedNode& node);
    const Items* m_items;
};

// Layout data of a UI node: the rect is placed between anchors in the parent's rect, offset by
// anchoredPosition (from the anchors' reference point to the pivot) and grown by sizeDelta.
struct RectData {
    glm::vec2 anchorMin{0.5f, 0.5f};
    glm::vec2 anchorMax{0.5f, 0.5f};
    glm::vec2 pivot{0.5f, 0.5f};
    glm::vec2 anchoredPosition{0.0f, 0.0f};
    glm::vec2 sizeDelta{100.0f, 100.0f};
};

class Node {
public:
    explicit Node(SceneObject& owner) : m_owner(&owner) {}
    ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    [[nodiscard]] SceneObject& Owner() const { return *m_owner; }
    [[nodiscard]] LifeId Life() const;

    // Local pose, relative to the parent.
    [[nodiscard]] const glm::vec3& LocalPosition() const { return m_localPosition; }
    [[nodiscard]] const glm::quat& LocalRotation() const { return m_localRotation; }
    [[nodiscard]] const glm::vec3& LocalScale() const { return m_localScale; }
    [[nodiscard]] glm::vec3 LocalEulerAngles() const;
    // Inline, as tweens and the layout call it for every moving node every frame: a mark already set costs no
    // call (a node's world matrix stays out of date while nobody asks for it).
    void SetLocalPosition(const glm::vec3& position) {
        m_localPosition = position;
        if (!m_worldDirty) MarkDirty();
        if (!m_layoutChanged) MarkLayoutChanged();
    }
    void SetLocalRotation(const glm::quat& rotation);
    void SetLocalScale(const glm::vec3& scale);
    void SetLocalEulerAngles(const glm::vec3& degrees);

    // World pose.
    [[nodiscard]] glm::vec3 Position() const;
    [[nodiscard]] glm::quat Rotation() const;
    [[nodiscard]] glm::vec3 EulerAngles() const;
    // Scale as seen from the world, ignoring skew from rotated, non-uniformly scaled parents.
    [[nodiscard]] glm::vec3 LossyScale() const;
    void SetPosition(const glm::vec3& position);
    void SetRotation(const glm::quat& rotation);
    void SetEulerAngles(const glm::vec3& degrees);

    [[nodiscard]] glm::vec3 Forward() const { return Rotation() * glm::vec3(0, 0, 1); }
    [[nodiscard]] glm::vec3 Right() const { return Rotation() * glm::vec3(1, 0, 0); }
    [[nodiscard]] glm::vec3 Up() const { return Rotation() * glm::vec3(0, 1, 0); }

    [[nodiscard]] const glm::mat4& LocalToWorld() const;
    [[nodiscard]] glm::mat4 WorldToLocal() const { return glm::inverse(LocalToWorld()); }
    [[nodiscard]] glm::vec3 TransformPoint(const glm::vec3& p) const {
        return glm::vec3(LocalToWorld() * glm::vec4(p, 1));
    }
    [[nodiscard]] glm::vec3 InverseTransformPoint(const glm::vec3& p) const {
        return glm::vec3(WorldToLocal() * glm::vec4(p, 1));
    }
    [[nodiscard]] glm::vec3 TransformDirection(const glm::vec3& d) const { return Rotation() * d; }
    [[nodiscard]] glm::vec3 InverseTransformDirection(const glm::vec3& d) const { return glm::inverse(Rotation()) * d; }

    void Translate(const glm::vec3& worldOffset) { SetPosition(Position() + worldOffset); }
    // Turns by Euler degrees about the node's own axes.
    void Rotate(const glm::vec3& degrees);
    // Turns the forward axis toward a world point.
    void LookAt(const glm::vec3& target, const glm::vec3& worldUp = {0, 1, 0});

    // Hierarchy. keepWorld keeps the world pose (the local values change); otherwise the local values stay.
    [[nodiscard]] Node* Parent() const { return m_parent; }
    void SetParent(Node* parent, bool keepWorld = true);
    [[nodiscard]] int ChildCount() const { return static_cast<int>(m_children.size()); }
    [[nodiscard]] Node* Child(int index) const;
    [[nodiscard]] HierarchyList<Node> Children() const { return HierarchyList<Node>(m_children); }
    [[nodiscard]] int SiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    [[nodiscard]] bool IsChildOf(const Node& ancestor) const;
    [[nodiscard]] Node* Root();
    // A direct child by name, or a path of names joined by '/' ("Canvas/Main/Start").
    [[nodiscard]] Node* Find(std::string_view path) const;
    // The first node of that name anywhere below, depth first.
    [[nodiscard]] Node* FindDeep(std::string_view name) const;

    // UI layout data; created on first use.
    [[nodiscard]] bool HasRect() const { return m_rect.has_value(); }
    RectData& Rect();
    [[nodiscard]] const RectData* RectOrNull() const { return m_rect ? &*m_rect : nullptr; }
    // How many times Rect() handed the rect out for writing: the same count as before says at a glance that
    // nobody changed it since.
    [[nodiscard]] unsigned RectWrites() const { return m_rectWrites; }

    // Whether something the UI layout reads changed at or below this node since the canvas last laid it out:
    // a local position, a rect, the children, an object's activity or components. Marked on the way up to the
    // root; the canvas clears it once it has laid the node's subtree out, and skips a subtree left unmarked.
    [[nodiscard]] bool LayoutChanged() const { return m_layoutChanged; }
    void ClearLayoutChanged() { m_layoutChanged = false; }
    // Marks the node and its ancestors. The walk stops at a node marked already (its ancestors are), unless
    // `throughMarked`: a node that joins a parent or comes back active may sit in a subtree the canvas skipped
    // (an inactive one), whose marks it leaves.
    void MarkLayoutChanged(bool throughMarked = false);

private:
    friend class SceneObject;
    friend class Engine;
    void MarkDirty();
    // Takes the child on at index (-1: last).
    void Adopt(OwnedNode child, int index);
    // Out of its parent's children, and now owned by the caller (null for a root, which no node owns).
    [[nodiscard]] OwnedNode Detach();
    // Deletes the children's objects, the last first.
    void DestroyChildren();

    SceneObject* m_owner;
    Node* m_parent = nullptr;
    std::vector<OwnedNode> m_children;
    glm::vec3 m_localPosition{0.0f};
    glm::quat m_localRotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 m_localScale{1.0f};
    std::optional<RectData> m_rect;
    mutable glm::mat4 m_localToWorld{1.0f};
    mutable bool m_worldDirty = true;  // m_localToWorld is out of date; then so are all the descendants'
    bool m_layoutChanged = true;
    unsigned m_rectWrites = 0;
};

// Degrees to a rotation and back, in the engine's Euler order.
glm::quat QuatFromEuler(const glm::vec3& degrees);
glm::vec3 EulerFromQuat(const glm::quat& rotation);

template <typename T>
T* HierarchyList<T>::Get(const OwnedNode& node) {
    if constexpr (std::is_same_v<T, Node>)
        return node.get();
    else
        return &node->Owner();
}

}  // namespace engine
