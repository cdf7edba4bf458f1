/*
 * Logs the not-in-use warning out of line, so OptionalValue's templates need no logger.
 */
#include "core/OptionalValue.h"

#include "core/InstanceContainer.h"
#include "engine/core/Log.h"

namespace core::detail {

void WarnNotInUse(const std::type_info& holder) {
    engine::Log::Warning("{}: NOT in use!", SimpleName(holder));
}

}  // namespace core::detail
