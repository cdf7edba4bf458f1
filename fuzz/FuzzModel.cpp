// glTF and GLB models from bytes, inside an engine (models become objects).
#include "engine/core/Engine.h"
#include "engine/media/Model.h"
#include "engine/resources/Resources.h"
#include "fuzz/FuzzSupport.h"

#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = [] {
        engine::Resources::SetRoot(fuzz::Scratch());
        return true;
    }();
    (void)ready;
    engine::Engine engine;
    (void)engine::Model::LoadFromMemory(std::span<const std::uint8_t>(data, size), "fuzz", fuzz::Scratch());
    return 0;
}
