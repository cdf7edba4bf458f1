/*
 * Turns a handle's slot and serial into the runner's record on every call, so no pointer is kept
 * between calls. Options write to the record only while it is running and otherwise fall through,
 * still returning the handle for chaining. Changes to the curve, update callback, delay or loops
 * are followed by RefreshPlainMove.
 */
#include "engine/tween/Tween.h"

#include "engine/tween/TweenRunner.h"

#include <algorithm>

namespace engine {
namespace {

bool Running(const TweenRecord* r) {
    return r && r->state == TweenRecord::State::Running;
}

}  // namespace

TweenRecord* Tween::Record() const {
    TweenRunner* runner = TweenRunner::Current();
    return runner ? runner->Find(m_slot, m_serial) : nullptr;
}

Tween& Tween::SetEase(Ease ease) {
    if (TweenRecord* r = Record(); Running(r)) {
        // Linear is stored as a null curve.
        r->curve = ease == Ease::Linear ? nullptr : CurveOf(ease);
        r->RefreshPlainMove();
    }
    return *this;
}

Tween& Tween::OnComplete(InlineFunction<void()> onComplete) {
    TweenRecord* r = Record();
    if (Running(r)) {
        // The empty check matters only below, since calling an empty InlineFunction throws.
        r->Callbacks().onComplete = std::move(onComplete);
    } else if (r && r->state == TweenRecord::State::EndedAtStart && onComplete) {
        // A zero-length tween ended inside the call that made it; its completion is now.
        onComplete();
    }
    return *this;
}

Tween& Tween::OnUpdate(InlineFunction<void()> onUpdate) {
    if (TweenRecord* r = Record(); Running(r)) {
        // Read before the move on the next line empties onUpdate.
        r->hasOnUpdate = static_cast<bool>(onUpdate);
        r->Callbacks().onUpdate = std::move(onUpdate);
        r->RefreshPlainMove();
    }
    return *this;
}

Tween& Tween::SetUpdate(bool ignoreTimeScale) {
    if (TweenRecord* r = Record(); Running(r)) r->ignoreTimeScale = ignoreTimeScale;
    return *this;
}

Tween& Tween::SetDelay(float seconds) {
    if (TweenRecord* r = Record(); Running(r)) {
        r->delay = std::max(0.0f, seconds);
        r->RefreshPlainMove();
    }
    return *this;
}

Tween& Tween::SetLoops(int loops, LoopType type) {
    if (TweenRecord* r = Record(); Running(r)) {
        // So -3 becomes -1 (endless), 0 becomes 1, and 4 stays 4.
        r->loops = loops < 0 ? -1 : std::max(1, loops);
        r->loopType = type;
        r->RefreshPlainMove();
    }
    return *this;
}

void Tween::Kill(bool complete) {
    TweenRunner* runner = TweenRunner::Current();
    if (!runner) return;
    if (TweenRecord* r = runner->Find(m_slot, m_serial)) runner->Kill(*r, complete);
}

bool Tween::IsActive() const {
    const TweenRecord* r = Record();
    // False once life is gone, even if the state still says Running.
    return Running(r) && !r->life.Gone();
}

}  // namespace engine
