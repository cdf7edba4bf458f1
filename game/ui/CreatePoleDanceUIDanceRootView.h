#pragma once
// One routine slot: the move placed in it (its "Top" icon), and the highlight that marks the next slot to fill.
// The routine builder fills its slots while the player picks moves; the show screen reuses the slot for its own
// row and plays the slot's move on the dancer.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/media/Sprite.h"
#include "engine/sequence/Sequence.h"
#include "engine/ui/Image.h"

#include <memory>

class CreatePoleDanceUIDanceRootView : public engine::Component {
public:
    // The highlight of the next slot to fill.
    engine::Ref<engine::Image> bg;
    // The icon of the move in the slot.
    engine::Ref<engine::Image> danceIcon;
    // Category backgrounds; kept for the art, no move is mapped to a category.
    std::shared_ptr<const engine::Sprite> AcrobaticBg;
    std::shared_ptr<const engine::Sprite> WorkoutBg;
    std::shared_ptr<const engine::Sprite> ExoticBg;
    // The move in the slot; 0 once it was emptied.
    int DanceNum = 0;

    // An empty, unmarked slot (DanceNum is left as it was).
    void Init();
    // Shows move pIconNum's slot icon with a short pulse of the slot.
    void AddDance(int pIconNum);
    void RemoveDance();
    void ShowAddBg();
    void HideAddBg();
    // Dancer and teacher demonstrate the slot's move.
    void PlayDance();
    // The dancer alone dances the slot's move (the show).
    void OnShowPlayDance();

private:
    engine::Sequence Pulse();
};
