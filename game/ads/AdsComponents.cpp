/*
 * Ties the ads component classes to the names the scene loader knows them by.
 */
#include "game/ads/AdsComponents.h"

#include "engine/resources/ComponentFields.h"
#include "game/ads/BannerBackgroundController.h"
#include "game/ads/BannerSafeArea.h"

void RegisterAdsGameComponents() {
    engine::ComponentFields<BannerBackgroundController>("BannerBackgroundController")
        .Field("backgroundImage", &BannerBackgroundController::backgroundImage);
    // Registered by name alone, with no fields listed.
    engine::ComponentFields<BrindleAds::BannerSafeArea>("BannerSafeArea");
}
