/*
 * Works out what the enabled canvas groups on a node and its ancestors say about it, by one upward
 * walk in which each caller folds a group's alpha or flag into a single result.
 */
#include "engine/ui/CanvasGroup.h"

#include "engine/core/Node.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/UiParts.h"

namespace engine {

namespace {

// Calls fn on each enabled group from the node up, until a group that ignores its parents.
template <typename Fn>
void ForEachGroup(const Node& node, Fn fn) {
    for (const Node* n = &node; n; n = n->Parent()) {
        bool stop = false;
        for (CanvasGroup* group : UiParts::Of(n->Owner()).groups) {
            if (!group->Enabled()) continue;
            fn(*group);
            stop = stop || group->ignoreParentGroups;
        }
        // The stop waits for the inner loop to end, so other enabled groups on the same object
        // still count.
        if (stop) return;
    }
}

}  // namespace

float CanvasGroup::GroupAlpha(const Node& node) {
    float alpha = 1.0f;
    // Groups of 0.5 and 0.5 give 0.25; without an enabled group the result stays 1.
    ForEachGroup(node, [&](const CanvasGroup& group) { alpha *= group.alpha; });
    return alpha;
}

bool CanvasGroup::BlocksRaycasts(const Node& node) {
    bool blocks = true;
    ForEachGroup(node, [&](const CanvasGroup& group) { blocks = blocks && group.blocksRaycasts; });
    return blocks;
}

bool CanvasGroup::Interactable(const Node& node) {
    bool interactable = true;
    ForEachGroup(node, [&](const CanvasGroup& group) { interactable = interactable && group.interactable; });
    return interactable;
}

}  // namespace engine
