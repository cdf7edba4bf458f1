/*
 * Gathers the component registration of the engine and the game into one call that runs a function
 * per module, the engine's first, and keeps no state itself.
 */
#include "game/GameComponents.h"

#include "engine/anim/AnimComponents.h"
#include "engine/audio/AudioComponents.h"
#include "engine/media/MediaComponents.h"
#include "engine/physics/PhysicsComponents.h"
#include "engine/ui/UiComponents.h"
#include "game/ads/AdsComponents.h"
#include "game/audio/AudioComponents.h"
#include "game/characters/CharacterComponents.h"
#include "game/flow/FlowComponents.h"
#include "game/localization/LocalizationComponents.h"
#include "game/props/PropsComponents.h"
#include "game/safearea/SafeAreaComponents.h"
#include "game/tools/ToolsComponents.h"
#include "game/ui/BuilderUiComponents.h"
#include "game/ui/ShowUiComponents.h"
#include "game/ui/UiComponents.h"

// A module whose registration function is not reached from here stays unknown to a program that
// relies on this call alone.
void RegisterGameComponents() {
    engine::RegisterMediaComponents();
    engine::RegisterAnimComponents();
    engine::RegisterPhysicsComponents();
    engine::RegisterAudioComponents();
    engine::RegisterUiComponents();

    RegisterFlowGameComponents();
    RegisterCharacterGameComponents();
    RegisterAudioGameComponents();
    // The game's own UI components, separate from engine::RegisterUiComponents above; the next two
    // calls add the builder and show UI.
    RegisterUiGameComponents();
    RegisterBuilderUiComponents();
    RegisterShowUiComponents();
    RegisterLocalizationGameComponents();
    RegisterToolsGameComponents();
    RegisterSafeAreaGameComponents();
    RegisterAdsGameComponents();
    RegisterPropsGameComponents();
}
