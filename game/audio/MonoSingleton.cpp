/*
 * Wraps the engine's name helper, so the template header needn't include it.
 */
#include "game/audio/MonoSingleton.h"

#include "engine/core/TypeName.h"

#include <cstdlib>

namespace singleton_detail {

std::string TypeName(const std::type_info& type) {
    return engine::SimpleTypeName(type);
}

}  // namespace singleton_detail
