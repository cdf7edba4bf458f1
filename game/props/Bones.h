#pragma once
// Marks the bones of a posable figure; it does nothing by itself.
#include "engine/core/Component.h"

class Bones : public engine::Component {};
