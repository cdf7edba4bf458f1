// Scenes and templates: the bytes as a scene loaded through the scene manager (then one frame of it), and as a
// template loaded and copied into the scene, with every component the game registers.
#include "engine/core/Engine.h"
#include "engine/resources/Resources.h"
#include "engine/resources/SceneManager.h"
#include "engine/resources/Template.h"
#include "fuzz/FuzzSupport.h"
#include "game/GameComponents.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = [] {
        RegisterGameComponents();
        return true;
    }();
    (void)ready;

    (void)fuzz::WriteInput(data, size, "fuzz.scene.json");
    const auto templateFile = fuzz::WriteInput(data, size, "fuzz.template.json");
    engine::Resources::SetRoot(fuzz::Scratch());  // also forgets the previous input's assets

    engine::Engine engine;
    if (engine.GetSubsystem<engine::SceneManager>().LoadScene("fuzz")) engine.Step(1.0f / 60);
    if (const auto made = engine::Template::LoadFromFile(templateFile)) {
        (void)made->Instantiate();
        engine.Step(1.0f / 60);
    }
    return 0;
}
