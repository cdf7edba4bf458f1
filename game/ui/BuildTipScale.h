#pragma once
// A hint that pulses (to 1.2 and back, once a second) from its first frame for as long as its object stays
// active. It starts only once: after a deactivate and activate it stays still.
#include "engine/core/Component.h"
#include "engine/sequence/Sequence.h"

class BuildTipScale : public engine::Component {
public:
    void OnStart() override;

private:
    engine::Sequence Pulse();
};
