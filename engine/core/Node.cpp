/*
 * Keeps a tree of transforms: each node stores a position, rotation and scale relative to its
 * parent and builds its world matrix when asked. Changes mark the node and its descendants dirty,
 * and LocalToWorld rebuilds a dirty matrix from the parent's. World-space setters convert into the
 * parent's space and go through the local ones. SetParent has the owning object make the move,
 * then fixes the pose; Adopt and Detach pass ownership of a child in and out of the list and mark
 * the ancestors for layout.
 */
#include "engine/core/Node.h"

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"

#include <glm/gtx/euler_angles.hpp>
#include <glm/gtx/matrix_decompose.hpp>

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// Brings an angle into [0, 360). fmod keeps the sign of its input, so -450 gives -90 and then 270,
// while 725 gives 5.
float Wrap360(float degrees) {
    float wrapped = std::fmod(degrees, 360.0f);
    if (wrapped < 0.0f) wrapped += 360.0f;
    // fmod can round to exactly 360 for tiny negative inputs.
    if (wrapped >= 360.0f) wrapped = 0.0f;
    return wrapped;
}

}  // namespace

// The matrix is Y * X * Z, so a vector is turned about Z first, then X, then Y. EulerFromQuat must
// extract in the same order or angles would not survive the round trip.
glm::quat QuatFromEuler(const glm::vec3& degrees) {
    const glm::vec3 r = glm::radians(degrees);
    return glm::normalize(glm::quat_cast(glm::eulerAngleYXZ(r.y, r.x, r.z)));
}

glm::vec3 EulerFromQuat(const glm::quat& rotation) {
    float y = 0, x = 0, z = 0;
    glm::extractEulerAngleYXZ(glm::mat4_cast(glm::normalize(rotation)), y, x, z);
    return {Wrap360(glm::degrees(x)), Wrap360(glm::degrees(y)), Wrap360(glm::degrees(z))};
}

// Deletes the object that owns the node, not the node itself, so dropping a child takes its whole
// object with it.
void DeleteObjectOfNode::operator()(Node* node) const {
    delete &node->Owner();
}

Node::~Node() {
    DestroyChildren();
}

LifeId Node::Life() const {
    return m_owner->Life();
}

glm::vec3 Node::LocalEulerAngles() const {
    return EulerFromQuat(m_localRotation);
}

void Node::SetLocalRotation(const glm::quat& rotation) {
    m_localRotation = glm::normalize(rotation);
    MarkDirty();
}

void Node::SetLocalScale(const glm::vec3& scale) {
    m_localScale = scale;
    MarkDirty();
}

void Node::SetLocalEulerAngles(const glm::vec3& degrees) {
    SetLocalRotation(QuatFromEuler(degrees));
}

glm::vec3 Node::Position() const {
    return glm::vec3(LocalToWorld()[3]);
}

// Multiplies rotations up the parent chain rather than reading the cached matrix, where scale is
// mixed into the axes.
glm::quat Node::Rotation() const {
    return m_parent ? glm::normalize(m_parent->Rotation() * m_localRotation) : m_localRotation;
}

glm::vec3 Node::EulerAngles() const {
    return EulerFromQuat(Rotation());
}

// A per-axis product up the chain that ignores rotation, so it is only approximate when a rotated
// node sits under a parent with uneven scale.
glm::vec3 Node::LossyScale() const {
    return m_parent ? m_parent->LossyScale() * m_localScale : m_localScale;
}

void Node::SetPosition(const glm::vec3& position) {
    SetLocalPosition(m_parent ? m_parent->InverseTransformPoint(position) : position);
}

void Node::SetRotation(const glm::quat& rotation) {
    // Solves parent * local = rotation for local.
    SetLocalRotation(m_parent ? glm::inverse(m_parent->Rotation()) * rotation : rotation);
}

void Node::SetEulerAngles(const glm::vec3& degrees) {
    SetRotation(QuatFromEuler(degrees));
}

void Node::Rotate(const glm::vec3& degrees) {
    // Multiplying on the right turns the node about its own axes, after its present rotation.
    SetLocalRotation(m_localRotation * QuatFromEuler(degrees));
}

void Node::LookAt(const glm::vec3& target, const glm::vec3& worldUp) {
    const glm::vec3 forward = target - Position();
    // A target at the node's own position gives no direction to normalize, so the rotation is left
    // alone.
    if (glm::length(forward) < 1e-6f) return;
    // quatLookAtLH points +Z at the direction, matching the engine's forward axis.
    SetRotation(glm::quatLookAtLH(glm::normalize(forward), worldUp));
}

const glm::mat4& Node::LocalToWorld() const {
    if (m_worldDirty) {
        // Scale applies first, then rotation, then translation: with scale 2 and position (1, 0,
        // 0), the local point (1, 0, 0) lands at (3, 0, 0).
        glm::mat4 local = glm::translate(glm::mat4(1.0f), m_localPosition) * glm::mat4_cast(m_localRotation) *
                          glm::scale(glm::mat4(1.0f), m_localScale);
        m_localToWorld = m_parent ? m_parent->LocalToWorld() * local : local;
        m_worldDirty = false;
    }
    return m_localToWorld;
}

// A dirty node's descendants are all dirty already: a node's world matrix is only ever cleaned after its
// parent's (LocalToWorld asks the parent first), and a node joins a parent dirty (AttachTo). So the walk stops
// at the first dirty node, and a skeleton posed bone by bone in one frame is walked about once, not once a bone.
void Node::MarkDirty() {
    if (m_worldDirty) return;
    m_worldDirty = true;
    for (const OwnedNode& child : m_children) child->MarkDirty();
}

// Marks this node and its ancestors. Without throughMarked the walk ends at the first marked node;
// after a tree change it must go on, since a node marked earlier may now sit under ancestors that
// are not.
void Node::MarkLayoutChanged(bool throughMarked) {
    for (Node* n = this; n; n = n->m_parent) {
        if (n->m_layoutChanged && !throughMarked) return;
        n->m_layoutChanged = true;
    }
}

Node* Node::Child(int index) const {
    if (index < 0 || index >= ChildCount()) return nullptr;
    return m_children[static_cast<size_t>(index)].get();
}

int Node::SiblingIndex() const {
    if (!m_parent) return m_owner->RootIndex();
    const auto& siblings = m_parent->m_children;
    return static_cast<int>(
        std::find_if(siblings.begin(), siblings.end(), [this](const OwnedNode& n) { return n.get() == this; }) -
        siblings.begin());
}

void Node::SetSiblingIndex(int index) {
    if (!m_parent) {
        m_owner->SetRootIndex(index);
        return;
    }
    auto& siblings = m_parent->m_children;
    const auto from = siblings.begin() + SiblingIndex();
    const auto to = siblings.begin() + std::clamp(index, 0, m_parent->ChildCount() - 1);
    // Shifts the nodes in between by one place and keeps their order. With A B C D, moving A to 2
    // gives B C A D, and moving D to 1 gives A D B C.
    if (from < to)
        std::rotate(from, from + 1, to + 1);
    else
        std::rotate(to, from, from + 1);
    m_parent->MarkLayoutChanged(true);
}

void Node::SetAsLastSibling() {
    // The child count is one past the last index; SetSiblingIndex clamps it.
    SetSiblingIndex(m_parent ? m_parent->ChildCount() : 1 << 30);
}

// A node counts as a child of itself, which is how SetParent also refuses a node as its own
// parent.
bool Node::IsChildOf(const Node& ancestor) const {
    for (const Node* n = this; n; n = n->m_parent)
        if (n == &ancestor) return true;
    return false;
}

Node* Node::Root() {
    Node* n = this;
    while (n->m_parent) n = n->m_parent;
    return n;
}

// Follows names separated by slashes, one level of children for each. The first child with a
// matching name is taken without backtracking, so "a/b" fails if the first "a" has no "b", even
// when a second "a" does.
Node* Node::Find(std::string_view path) const {
    const Node* current = this;
    size_t start = 0;
    while (current && start <= path.size()) {
        const size_t end = std::min(path.find('/', start), path.size());
        const std::string_view name = path.substr(start, end - start);
        const Node* next = nullptr;
        for (const OwnedNode& child : current->m_children) {
            if (child->m_owner->Name() == name) {
                next = child.get();
                break;
            }
        }
        current = next;
        start = end + 1;
    }
    return const_cast<Node*>(current == this ? nullptr : current);
}

// Depth first, without testing this node: a match deep under an earlier child wins over a later
// direct child.
Node* Node::FindDeep(std::string_view name) const {
    for (const OwnedNode& child : m_children) {
        if (child->m_owner->Name() == name) return child.get();
        if (Node* found = child->FindDeep(name)) return found;
    }
    return nullptr;
}

// Creates the data on first use. Each call counts as a write and marks the layout changed, even if
// the caller only reads through the reference.
RectData& Node::Rect() {
    if (!m_rect) m_rect.emplace();
    ++m_rectWrites;
    MarkLayoutChanged();
    return *m_rect;
}

void Node::SetParent(Node* parent, bool keepWorld) {
    if (parent == m_parent) return;
    if (parent && parent->IsChildOf(*this)) {
        Log::Error("Node::SetParent: {} cannot become a child of its own descendant {}", m_owner->Name(),
                   parent->m_owner->Name());
        return;
    }
    // The world pose has to be read before the move, while the old parent chain is still in place.
    glm::vec3 worldPosition{}, worldScale{};
    glm::quat worldRotation{};
    if (keepWorld) {
        worldPosition = Position();
        worldRotation = Rotation();
        worldScale = LossyScale();
    }
    m_owner->MoveUnder(parent);
    if (m_parent != parent) return;  // refused (or moved again by a hook): the pose stays as it is
    if (keepWorld) {
        if (parent) {
            const glm::vec3 parentScale = parent->LossyScale();
            m_localPosition = parent->InverseTransformPoint(worldPosition);
            m_localRotation = glm::normalize(glm::inverse(parent->Rotation()) * worldRotation);
            // World scale 6 under a parent scale of 2 becomes local 3. An axis where the parent's
            // scale is 0 cannot be divided, so it takes the world value.
            m_localScale = glm::vec3(parentScale.x != 0 ? worldScale.x / parentScale.x : worldScale.x,
                                     parentScale.y != 0 ? worldScale.y / parentScale.y : worldScale.y,
                                     parentScale.z != 0 ? worldScale.z / parentScale.z : worldScale.z);
        } else {
            m_localPosition = worldPosition;
            m_localRotation = worldRotation;
            m_localScale = worldScale;
        }
    }
    // The local pose was written directly, not through the setters, so a matrix computed since the
    // move would be stale.
    MarkDirty();
}

void Node::Adopt(OwnedNode child, int index) {
    child->m_parent = this;
    // The cached world matrices of the child's subtree were made under its old parent.
    child->MarkDirty();
    if (index < 0 || index > ChildCount()) index = ChildCount();
    // The reference is taken before the move into the list leaves child empty.
    Node& adopted = *child;
    m_children.insert(m_children.begin() + index, std::move(child));
    adopted.MarkLayoutChanged(true);
}

OwnedNode Node::Detach() {
    if (!m_parent) return nullptr;
    // Done while m_parent is still set, so the ancestors losing the node are the ones marked.
    m_parent->MarkLayoutChanged(true);
    auto& siblings = m_parent->m_children;
    const auto at =
        std::find_if(siblings.begin(), siblings.end(), [this](const OwnedNode& n) { return n.get() == this; });
    // Ownership leaves the slot first, so erase destroys an empty pointer and not the node. The
    // caller must keep the result to keep the node alive.
    OwnedNode self = std::move(*at);
    siblings.erase(at);
    m_parent = nullptr;
    MarkDirty();
    return self;
}

void Node::DestroyChildren() {
    // Goes from last to first. Each child is out of the list and has no parent before it is
    // destroyed, and the list is checked afresh each time, so the loop holds no iterator that a
    // change during destruction could invalidate.
    while (!m_children.empty()) {
        OwnedNode child = std::move(m_children.back());
        m_children.pop_back();
        child->m_parent = nullptr;
        child.reset();
    }
}

}  // namespace engine
