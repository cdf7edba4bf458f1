/*
 * Puts localized texts and sprites onto UI elements. Each component passes its key and target to a
 * shared text or sprite helper, which asks the manager for the string and changes the target only
 * when there is something to show. The two views find the element beside them and keep a reference
 * to it, while the other two are the element themselves. All four subscribe to the manager's
 * update event on start and unsubscribe on destruction, so that the event does not call a
 * destroyed component.
 */
#include "game/localization/LocalizationViews.h"

#include "engine/media/Sprite.h"
#include "engine/resources/Resources.h"
#include "game/localization/LocalizationMgr.h"

namespace {

// The refresh every text shares: an empty key or an empty text leaves the element as it is.
void ShowText(engine::Text* target, const std::string& key) {
    if (key.empty()) return;
    LocalizationMgr* mgr = LocalizationMgr::Instance();
    if (!mgr) return;
    const std::string s = mgr->GetLocalization(key);
    // A key without an entry comes back from the manager unchanged, so the key itself is shown.
    if (!s.empty() && target) target->text = s;
}

// The key's text is the sprite's resource path; without a sprite there the current one stays.
void ShowSprite(engine::Image* target, const std::string& key, bool resetImageSize) {
    if (key.empty()) return;
    LocalizationMgr* mgr = LocalizationMgr::Instance();
    if (!mgr) return;
    const std::string path = mgr->GetLocalization(key);
    if (path.empty()) return;
    // A key without an entry is tried as a resource path itself.
    auto sprite = engine::Resources::Load<engine::Sprite>(path);
    if (!sprite || !target) return;
    target->sprite = std::move(sprite);
    // Comes after the assignment so that the new sprite is the one the image is sized to.
    if (resetImageSize) target->SetNativeSize();
}

template <typename Owner>
void Subscribe(Owner* owner, void (Owner::*refresh)()) {
    if (LocalizationMgr* mgr = LocalizationMgr::Instance()) mgr->OnUpdateLocalization.Add(owner, refresh);
}

template <typename Owner>
void Unsubscribe(Owner* owner, void (Owner::*refresh)()) {
    // Passes the same owner and method that Subscribe added, so both calls must name the same
    // refresh method.
    if (LocalizationMgr* mgr = LocalizationMgr::Instance()) mgr->OnUpdateLocalization.Remove(owner, refresh);
}

}  // namespace

// ---- Localization_View_Text ----

engine::Text* Localization_View_Text::Text() {
    // The lookup is repeated while no element is held, so one added later is still found.
    if (m_text == nullptr) m_text = engine::Ref<engine::Text>(GetComponent<engine::Text>());
    return m_text.get();
}

void Localization_View_Text::OnEnable() {
    // Setting the key field alone shows nothing; enabling the component picks up a key changed in
    // the meantime.
    OnLocalize();
}

void Localization_View_Text::OnStart() {
    Subscribe(this, &Localization_View_Text::OnLocalize);
    OnLocalize();
}

void Localization_View_Text::OnDestroy() {
    Unsubscribe(this, &Localization_View_Text::OnLocalize);
}

void Localization_View_Text::OnLocalize() {
    // Returns before Text() so that an empty key costs no component lookup.
    if (LocalizationKey.empty()) return;
    ShowText(Text(), LocalizationKey);
}

// ---- Localization_View_Image ----

engine::Image* Localization_View_Image::Image() {
    if (m_image == nullptr) m_image = engine::Ref<engine::Image>(GetComponent<engine::Image>());
    return m_image.get();
}

void Localization_View_Image::OnEnable() {
    OnLocalize();
}

// Subscribes only: the refresh ran when it was enabled.
void Localization_View_Image::OnStart() {
    Subscribe(this, &Localization_View_Image::OnLocalize);
}

void Localization_View_Image::OnDestroy() {
    Unsubscribe(this, &Localization_View_Image::OnLocalize);
}

void Localization_View_Image::OnLocalize() {
    if (LocalizationKey.empty()) return;
    ShowSprite(Image(), LocalizationKey, ResetImageSize);
}

// ---- Text_Localization (the UI text itself has no steps of its own to run first) ----

void Text_Localization::OnEnable() {
    OnLocalize();
}

void Text_Localization::OnStart() {
    Subscribe(this, &Text_Localization::OnLocalize);
    OnLocalize();
}

void Text_Localization::OnDisable() {
    // Unlike the view component, this one also refreshes on disabling, which applies a key changed
    // while it was enabled.
    OnLocalize();
}

void Text_Localization::OnDestroy() {
    // The subscription is dropped here and not in OnDisable, so a disabled text stays subscribed.
    Unsubscribe(this, &Text_Localization::OnLocalize);
}

void Text_Localization::OnLocalize() {
    ShowText(this, LocalizationKey);
}

// ---- Image_Localization ----

void Image_Localization::OnEnable() {
    OnLocalize();
}

void Image_Localization::OnStart() {
    Subscribe(this, &Image_Localization::OnLocalize);
    OnLocalize();
}

void Image_Localization::OnDisable() {
    OnLocalize();
}

void Image_Localization::OnDestroy() {
    Unsubscribe(this, &Image_Localization::OnLocalize);
}

void Image_Localization::OnLocalize() {
    // With ResetImageSize set, each refresh that finds a sprite sizes the image again, so a size
    // changed in between is lost.
    ShowSprite(this, LocalizationKey, ResetImageSize);
}
