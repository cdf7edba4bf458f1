#pragma once
// The teacher who demonstrates the moves in the routine builder: fires the triggers of her own controller.
#include "engine/anim/AnimationController.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <string>

class TeacherManager : public engine::Component {
public:
    static TeacherManager* Instance;

    void OnCreate() override;
    void OnDestroy() override;

    // Fires the trigger on the teacher's controller; her speed is never changed.
    void PlayAni(const std::string& pAniName);

private:
    engine::Ref<engine::AnimationController> Ani;
};
