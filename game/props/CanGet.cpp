/*
 * Copy construction carries over the tuning values and bound calls, but leaves bePickedUp false
 * and master empty by omitting both from the initialiser list.
 */
#include "game/props/CanGet.h"

// Nobody holds a fresh copy.
CanGet::CanGet(const CanGet& other)
    : engine::Component(other),
      bePickedUpRotation(other.bePickedUpRotation),
      farFromCamera(other.farFromCamera),
      farFromOther(other.farFromOther),
      speedPos(other.speedPos),
      speedRot(other.speedRot) {
    touchDelegate.CopyBindingsFrom(other.touchDelegate);
    catchDelegate.CopyBindingsFrom(other.catchDelegate);
    letItGoDelegate.CopyBindingsFrom(other.letItGoDelegate);
}
