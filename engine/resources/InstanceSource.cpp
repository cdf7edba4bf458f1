/*
 * Finds the prototype to copy for a nested instance path, using a process-wide list of kinds that
 * Register fills. Find tries templates first, then the kinds in registration order, and the first
 * one with a file at the path decides the result, even when its load fails.
 */
#include "engine/resources/InstanceSource.h"

#include "engine/resources/Resources.h"
#include "engine/resources/Template.h"

#include <deque>

namespace engine {
namespace {

struct Kind {
    std::string name;
    std::vector<std::string> extensions;
    InstanceSources::Loader loader;
};

// A deque leaves its elements in place on push_back, so a loader that registers another kind while
// it runs is not moved, and pointers from LoaderFor stay valid.
std::deque<Kind>& Kinds() {
    static std::deque<Kind> kinds;
    return kinds;
}

}  // namespace

void InstanceSources::Register(std::string kind, std::vector<std::string> extensions, Loader loader) {
    // The loader may be running right now (a model's loader registers the media components again).
    for (const Kind& existing : Kinds())
        if (existing.name == kind) return;
    Kinds().push_back(Kind{std::move(kind), std::move(extensions), std::move(loader)});
}

std::optional<InstanceSource> InstanceSources::Find(std::string_view path, bool& exists) {
    exists = false;
    static constexpr std::array<std::string_view, 1> kTemplate{".template.json"};
    if (Resources::FindFile(path, kTemplate)) {
        exists = true;
        auto loaded = Resources::Load<Template>(path);
        if (!loaded) return std::nullopt;
        return InstanceSource{loaded, loaded->Root()};
    }
    for (const Kind& kind : Kinds()) {
        if (!Resources::FindFile(path, kind.extensions)) continue;
        exists = true;
        return kind.loader(path);
    }
    return std::nullopt;
}

const InstanceSources::Loader* InstanceSources::LoaderFor(const std::filesystem::path& file) {
    const std::string name = file.filename().string();
    // The name must be longer than the extension: "car.glb" matches ".glb", a file named just
    // ".glb" does not.
    for (const Kind& kind : Kinds())
        for (const std::string& ext : kind.extensions)
            if (name.size() > ext.size() && name.ends_with(ext)) return &kind.loader;
    return nullptr;
}

}  // namespace engine
