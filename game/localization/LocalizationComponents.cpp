/*
 * Ties the field names used in scene and template data to members of the four localized
 * components, so their keys can be set there.
 */
#include "game/localization/LocalizationComponents.h"

#include "engine/resources/ComponentFields.h"
#include "game/localization/LocalizationViews.h"

void RegisterLocalizationGameComponents() {
    // The two view components list only their own fields, because the element they drive is a
    // separate component.
    engine::ComponentFields<Localization_View_Text>("Localization_View_Text")
        .Field("LocalizationKey", &Localization_View_Text::LocalizationKey);
    engine::ComponentFields<Localization_View_Image>("Localization_View_Image")
        .Field("LocalizationKey", &Localization_View_Image::LocalizationKey)
        .Field("ResetImageSize", &Localization_View_Image::ResetImageSize);
    // This component is itself the text, so it also takes over the base text's fields.
    engine::ComponentFields<Text_Localization>("Text_Localization")
        .Inherit<engine::Text>()
        .Field("LocalizationKey", &Text_Localization::LocalizationKey);
    engine::ComponentFields<Image_Localization>("Image_Localization")
        .Inherit<engine::Image>()
        .Field("LocalizationKey", &Image_Localization::LocalizationKey)
        .Field("ResetImageSize", &Image_Localization::ResetImageSize);
}
