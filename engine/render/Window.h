#pragma once
// The game's window and its OpenGL ES 3.0 context, or the same without a display (SDL's offscreen driver).
//
// Typical app loop (see Renderer.h for the drawing side):
//     engine::Window window({.width = 540, .height = 960, .headless = headless});
//     if (!window.IsOpen()) { Log::Error("{}", window.Error()); return 1; }
//     auto& renderer = engine.GetSubsystem<engine::Renderer>();
//     renderer.Attach(window);
//     while (!window.QuitRequested()) {
//         window.PollEvents([&](const SDL_Event& e) { inputBackend.HandleEvent(e); });
//         engine.Step(1.0f / 60.0f);
//         window.Present();
//     }
// The window sets the platform's screen size when it opens and whenever it is resized. The browser build's
// window is the page's canvas (WindowBrowser.cpp): the page sizes it, and it reads the safe area as well.
#include "engine/core/Event.h"

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <functional>
#include <string>

struct SDL_Window;
union SDL_Event;

namespace engine {

struct WindowOptions {
    int width = 540;
    int height = 960;
    // No display: SDL's offscreen driver with an EGL pbuffer; everything draws and reads back the same.
    bool headless = false;
    bool resizable = true;
    bool vsync = true;
    std::string title = "Encore";
};

class Window {
public:
    explicit Window(const WindowOptions& options = {});
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // The window and its GL context exist; otherwise Error() says why.
    [[nodiscard]] bool IsOpen() const { return m_context != nullptr; }
    [[nodiscard]] const std::string& Error() const { return m_error; }
    [[nodiscard]] bool Headless() const { return m_headless; }

    // Size of the drawable surface in pixels.
    [[nodiscard]] glm::ivec2 Size() const { return m_size; }
    // Resizes the window (sizes below 1 are refused with an error line); the platform screen follows.
    void SetSize(int width, int height);

    // Handles every pending SDL event: quit and resize here, then each event goes to `handler` (the input
    // backend), quit and resize included.
    void PollEvents(const std::function<void(const SDL_Event&)>& handler = {});
    // The user closed the window (or RequestQuit was called).
    [[nodiscard]] bool QuitRequested() const { return m_quitRequested; }
    void RequestQuit() { m_quitRequested = true; }

    // Shows what was drawn this frame.
    void Present();
    void MakeCurrent();
    [[nodiscard]] SDL_Window* Handle() const { return m_window; }

    // The drawable size changed (new size in pixels).
    Event<glm::ivec2> resized;
    // The window is about to close; whoever draws into it lets go of it.
    Event<> closing;

private:
    void Close();
    void RefreshSize();

    SDL_Window* m_window = nullptr;
    void* m_context = nullptr;
    glm::ivec2 m_size{0, 0};
    bool m_headless = false;
    bool m_quitRequested = false;
    [[maybe_unused]] bool m_ownsVideo = false;  // SDL's video subsystem was started here (the desktop's window)
    std::string m_title;
    std::string m_error;
    // The browser's safe-area insets in pixels (top, right, bottom, left) last handed to the platform.
    glm::vec4 m_insets{-1.0f};
};

}  // namespace engine
