/*
 * Turns a type's mangled runtime name into a short readable one by demangling it, then cutting
 * template arguments and leading qualifiers.
 */
#include "engine/core/TypeName.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace engine {

std::string SimpleTypeName(std::type_index type) {
    int status = 0;
    // __cxa_demangle allocates its result with malloc, so the unique_ptr must release it with
    // free.
    const std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                           std::free);
    // If demangling fails, the raw mangled name goes through the same cuts.
    std::string name = status == 0 && demangled ? demangled.get() : type.name();
    // Template arguments first, so that "a::B<c::D>" reads as "B".
    if (const size_t angle = name.find('<'); angle != std::string::npos) name.erase(angle);
    if (const size_t colons = name.rfind("::"); colons != std::string::npos) name.erase(0, colons + 2);
    return name;
}

}  // namespace engine
