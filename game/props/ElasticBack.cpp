/*
 * Hooks three methods to the delegates of the CanGet on the same object. A touch records where the
 * `stay` objects are, and each catch uses that record to undo what moving the parent did to them.
 * Release puts the handle back at the rest point.
 */
#include "game/props/ElasticBack.h"

#include "engine/core/Node.h"
#include "game/props/CanGet.h"

void ElasticBack::OnStart() {
    myCanGet = GetComponent<CanGet>();
    if (CanGet* handle = myCanGet.get()) {
        handle->touchDelegate.Add(this, &ElasticBack::Touch);
        handle->catchDelegate.Add(this, &ElasticBack::Catch);
        handle->letItGoDelegate.Add(this, &ElasticBack::LetItGo);
    }
}

void ElasticBack::OnDestroy() {
    if (CanGet* handle = myCanGet.get()) handle->RemoveHandlersOf(this);
}

void ElasticBack::Touch() {
    stay1.clear();
    // A dead reference still takes a slot, so index k means the same object in `stay` and `stay1`.
    for (const auto& object : stay) stay1.push_back(object ? object->GetNode().Position() : glm::vec3(0.0f));
}

void ElasticBack::Catch() {
    const engine::SceneObject* back = BackSceneObject.get();
    if (!back) return;
    engine::Node& node = GetNode();
    const glm::vec3 offset = node.Position() - back->GetNode().Position();
    // With `i` at 2 and an offset 3 long, the parent moves by the full 3, not by the excess of 1.
    if (glm::length(offset) > i)
        if (engine::Node* parent = node.Parent()) parent->Translate(offset);
    // Objects added to `stay` after the touch have no remembered place yet.
    for (size_t k = 0; k < stay.size() && k < stay1.size(); ++k)
        if (engine::SceneObject* object = stay[k].get()) object->GetNode().SetPosition(stay1[k]);
}

void ElasticBack::LetItGo() {
    if (const engine::SceneObject* back = BackSceneObject.get()) GetNode().SetPosition(back->GetNode().Position());
}
