#pragma once
// The functions a text may call through a script token ("{script=Name}"), found by name. Only functions
// registered here can be called; this game registers none, so its tokens stay as written.
#include <functional>
#include <map>
#include <optional>
#include <string>

class LocalizationUtils {
public:
    using Function = std::function<std::string()>;

    static void Register(const std::string& name, Function function);
    static void Unregister(const std::string& name);
    // The result of the function of that name, or nothing when there is none.
    [[nodiscard]] static std::optional<std::string> Call(const std::string& name);

private:
    static std::map<std::string, Function>& Functions();
};
