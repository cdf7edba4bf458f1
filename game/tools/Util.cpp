// The Util helpers beside the table reader (game/tables/Util.cpp).
#include "game/tables/Util.h"

#include "engine/anim/AnimationController.h"
#include "engine/core/Geometry.h"
#include "engine/core/Node.h"
#include "engine/media/AnimationClip.h"
#include "engine/media/RenderBackend.h"
#include "engine/media/RenderTexture.h"
#include "engine/media/Texture.h"

#include <algorithm>
#include <cctype>
#include <charconv>

// Trims the text, then takes it only if all of it is one decimal int; anything else gives 0, so a
// caller can't tell a real "0" from a failure. " 42 " gives 42 and "+7" gives 7, while "12a", "4
// 2" and "3000000000" (beyond int) give 0.
int Util::ConvertStringToInt32(std::string_view text) {
    // isspace is undefined for a negative char, hence the cast.
    const auto isSpace = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
    // from_chars takes no plus sign: one is dropped before a digit only, so "+-5" stays unparsable.
    if (text.size() >= 2 && text.front() == '+' && std::isdigit(static_cast<unsigned char>(text[1])) != 0)
        text.remove_prefix(1);
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // from_chars reads "12a" as 12 without an error and leaves ptr at the 'a', so ptr != end is
    // what refuses trailing characters; ec covers missing digits and overflow.
    if (ec != std::errc() || ptr != end || text.empty()) return 0;
    return value;
}

// The first clip of that name wins. 0 stands for "no such clip" as well as for an empty one.
float Util::animClipLength(const engine::AnimationController& animator, std::string_view clipName) {
    for (const auto& clip : animator.Clips())
        if (clip && clip->name == clipName) return clip->Length();
    return 0.0f;
}

// Tests the parent's flag, not the object's own; null entries and objects without a parent are
// passed over.
engine::SceneObject* Util::GetActiveSceneObject(const std::vector<engine::SceneObject*>& objects) {
    for (engine::SceneObject* object : objects) {
        const engine::SceneObject* parent = object ? object->Parent() : nullptr;
        if (parent && parent->ActiveSelf()) return object;
    }
    return nullptr;
}

// Looks at direct children only, in child order, and at each child's own flag.
engine::SceneObject* Util::GetActiveSceneObject(const engine::Node& node) {
    for (engine::Node* child : node.Children())
        if (child->Owner().ActiveSelf()) return &child->Owner();
    return nullptr;
}

std::shared_ptr<engine::Texture> Util::RenderTexture2Texture2D(engine::RenderTexture& renderTexture) {
    // ReadPixels copies from the active render texture, so this must come first. renderTexture is
    // still the active one on return.
    engine::RenderTexture::SetActive(&renderTexture);
    auto texture =
        std::make_shared<engine::Texture>(renderTexture.Width(), renderTexture.Height(), engine::TextureFormat::ARGB32);
    texture->ReadPixels(
        engine::Rect{0.0f, 0.0f, static_cast<float>(renderTexture.Width()), static_cast<float>(renderTexture.Height())},
        0, 0);
    texture->SetWrapMode(engine::TextureWrapMode::Clamp);
    texture->Apply();
    return texture;
}

// Draws the texture into a target of half its size, rounded down: 1024 x 511 becomes 512 x 255.
// The caller owns the target, which stays active on return.
std::unique_ptr<engine::RenderTexture> Util::Texture2D2RenderTexture(const engine::Texture& texture) {
    // A render texture needs at least one pixel each way, also for a 1-pixel-wide texture.
    auto target =
        std::make_unique<engine::RenderTexture>(std::max(1, texture.Width() / 2), std::max(1, texture.Height() / 2), 0);
    engine::RenderTexture::SetActive(target.get());
    engine::Blit(texture, *target);
    return target;
}
