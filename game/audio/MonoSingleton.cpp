#include "game/audio/MonoSingleton.h"

#include <cxxabi.h>

#include <cstdlib>

namespace singleton_detail {

std::string TypeName(const std::type_info& type) {
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : type.name();
    std::free(demangled);
    // Keep the class's own name: no namespaces, no template arguments.
    if (const auto angle = name.find('<'); angle != std::string::npos) name.resize(angle);
    if (const auto colons = name.rfind("::"); colons != std::string::npos) name.erase(0, colons + 2);
    return name;
}

}  // namespace singleton_detail
