#pragma once
// One level marker of the main screen: done, the current level, or still to come.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Image.h"

enum class LevelRootType { None = 0, Done = 1, CurSelect = 2, NotDone = 3 };

class LevelRootView : public engine::Component {
public:
    // Set in the scene.
    engine::Ref<engine::Image> img;

    // "Level1" for a done level, "Level2" for the current one, "Level3" for one to come; None keeps the picture.
    void Init(LevelRootType type);
};
