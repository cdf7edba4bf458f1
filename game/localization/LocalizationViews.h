#pragma once
// Texts and images chosen by a key set in the scene. The companions drive the UI text or image beside them on
// their scene object; Text_Localization and Image_Localization are a UI text or image with a key of their own.
// An image's key looks up the resource path of its sprite.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

#include <string>

class Localization_View_Text : public engine::Component {
public:
    std::string LocalizationKey;

    void OnEnable() override;
    void OnStart() override;
    void OnDestroy() override;

protected:
    virtual void OnLocalize();

private:
    [[nodiscard]] engine::Text* Text();
    engine::Ref<engine::Text> m_text;
};

class Localization_View_Image : public engine::Component {
public:
    std::string LocalizationKey;
    bool ResetImageSize = false;

    void OnEnable() override;
    void OnStart() override;
    void OnDestroy() override;

protected:
    virtual void OnLocalize();

private:
    [[nodiscard]] engine::Image* Image();
    engine::Ref<engine::Image> m_image;
};

class Text_Localization : public engine::Text {
public:
    std::string LocalizationKey;

    void OnEnable() override;
    void OnStart() override;
    void OnDisable() override;
    void OnDestroy() override;

protected:
    virtual void OnLocalize();
};

class Image_Localization : public engine::Image {
public:
    std::string LocalizationKey;
    bool ResetImageSize = false;

    void OnEnable() override;
    void OnStart() override;
    void OnDisable() override;
    void OnDestroy() override;

protected:
    virtual void OnLocalize();
};
