/*
 * Keeps functions by name in one static map and runs the requested one on demand.
 */
#include "game/localization/LocalizationUtils.h"

std::map<std::string, LocalizationUtils::Function>& LocalizationUtils::Functions() {
    // Built on first use, so registrations made during static initialisation find it ready.
    static std::map<std::string, Function> functions;
    return functions;
}

void LocalizationUtils::Register(const std::string& name, Function function) {
    Functions()[name] = std::move(function);
}

void LocalizationUtils::Unregister(const std::string& name) {
    Functions().erase(name);
}

std::optional<std::string> LocalizationUtils::Call(const std::string& name) {
    const auto found = Functions().find(name);
    // An empty function counts as none, since calling it would throw.
    if (found == Functions().end() || !found->second) return std::nullopt;
    return found->second();
}
