#include "engine/render/Window.h"

#include "engine/core/Log.h"
#include "engine/platform/Platform.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <sched.h>
#endif

namespace engine {
namespace {

// The cores this process may run on (its affinity, which taskset and containers narrow), at least 1.
int UsableCores() {
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) == 0) return std::max(1, CPU_COUNT(&set));
#endif
    return 1;
}

// A software rasteriser (Mesa's llvmpipe) starts one raster thread per core of the machine, whatever the
// process may use. More than about four gain nothing on a phone-sized frame and crowd the game's own thread (on
// a loaded host four were faster than fifteen), and on a single core the frame is cheapest drawn on the
// calling thread (0). A value already in the environment is kept. Read when the first context is made.
void LimitRasterThreads() {
    if (std::getenv("LP_NUM_THREADS") != nullptr) return;
    const int cores = UsableCores();
    const int threads = cores <= 1 ? 0 : std::min(cores, 4);
    setenv("LP_NUM_THREADS", std::to_string(threads).c_str(), 0);
}

}  // namespace

Window::Window(const WindowOptions& options) : m_headless(options.headless), m_title(options.title) {
    if (options.width < 1 || options.height < 1) {
        m_error = fmt::format("window size {}x{} is not valid", options.width, options.height);
        return;
    }
    // The driver is chosen when the video subsystem starts, so it has to be in the environment first.
    if (m_headless) setenv("SDL_VIDEODRIVER", "offscreen", 1);
    LimitRasterThreads();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        m_error = fmt::format("cannot start the video system: {}", SDL_GetError());
        return;
    }
    m_ownsVideo = true;
    if (m_headless) {
        const char* driver = SDL_GetCurrentVideoDriver();
        if (driver == nullptr || std::string_view(driver) != "offscreen") {
            m_error = fmt::format("headless needs the offscreen video driver, but '{}' is running",
                                  driver ? driver : "none");
            Close();
            return;
        }
    }

    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);

    Uint32 flags = SDL_WINDOW_OPENGL;
    if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (m_headless) flags |= SDL_WINDOW_HIDDEN;
    m_window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width,
                                options.height, flags);
    if (m_window == nullptr) {
        m_error = fmt::format("cannot create the window: {}", SDL_GetError());
        Close();
        return;
    }
    m_context = SDL_GL_CreateContext(m_window);
    if (m_context == nullptr) {
        m_error = fmt::format("cannot create an OpenGL ES 3.0 context: {}", SDL_GetError());
        Close();
        return;
    }
    SDL_GL_MakeCurrent(m_window, m_context);
    if (epoxy_gl_version() < 30 || epoxy_is_desktop_gl()) {
        m_error = fmt::format("the GL context is not OpenGL ES 3.0 or later (version {})", epoxy_gl_version());
        Close();
        return;
    }
    // Offscreen frames are as fast as they can be; a real window waits for the display.
    SDL_GL_SetSwapInterval(options.vsync && !m_headless ? 1 : 0);
    RefreshSize();
    Log::Info("Window {}x{}{}: {}", m_size.x, m_size.y, m_headless ? " (headless)" : "",
              reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
}

Window::~Window() {
    Close();
}

void Window::Close() {
    // Listeners run while the context still exists, so they can free their GL objects. The context
    // then goes before its window, and the window before the video system. Handles are cleared on
    // the way, so a second call does nothing.
    if (m_context != nullptr || m_window != nullptr) closing.Invoke();
    if (m_context != nullptr) {
        SDL_GL_DeleteContext(m_context);
        m_context = nullptr;
    }
    if (m_window != nullptr) {
        SDL_DestroyWindow(m_window);
        m_window = nullptr;
    }
    if (m_ownsVideo) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        m_ownsVideo = false;
    }
}

void Window::RefreshSize() {
    if (m_window == nullptr) return;
    int width = 0;
    int height = 0;
    SDL_GL_GetDrawableSize(m_window, &width, &height);
    if (width < 1 || height < 1) return;  // minimised: keep the last real size
    const glm::ivec2 size{width, height};
    // SDL can report one resize with two events; the second stops here. The size is stored before
    // listeners run, so they read the new one.
    if (size == m_size) return;
    m_size = size;
    Platform::SetScreenSize(width, height);
    resized.Invoke(m_size);
}

void Window::SetSize(int width, int height) {
    if (width < 1 || height < 1) {
        Log::Error("Window size {}x{} is not valid", width, height);
        return;
    }
    if (m_window == nullptr) return;
    if (m_headless && m_context != nullptr) {
        // The offscreen driver's surface keeps the size it was made with, so a new window (and surface) of
        // the new size takes over the same GL context.
        SDL_Window* recreated = SDL_CreateWindow(m_title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                               height, SDL_GetWindowFlags(m_window));
        if (recreated == nullptr || SDL_GL_MakeCurrent(recreated, m_context) != 0) {
            Log::Error("Window cannot be resized to {}x{}: {}", width, height, SDL_GetError());
            if (recreated != nullptr) SDL_DestroyWindow(recreated);
            SDL_GL_MakeCurrent(m_window, m_context);
            return;
        }
        SDL_DestroyWindow(m_window);
        m_window = recreated;
    } else {
        SDL_SetWindowSize(m_window, width, height);
    }
    RefreshSize();
}

void Window::PollEvents(const std::function<void(const SDL_Event&)>& handler) {
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
        // Quitting is just noted here; the event still reaches the handler, and the queue is
        // emptied to the end.
        if (event.type == SDL_QUIT) m_quitRequested = true;
        if (event.type == SDL_WINDOWEVENT &&
            (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || event.window.event == SDL_WINDOWEVENT_RESIZED))
            RefreshSize();
        // Runs after RefreshSize, so a handler that reacts to a resize already sees the new size.
        if (handler) handler(event);
    }
}

void Window::Present() {
    if (m_window == nullptr || m_context == nullptr) return;
    SDL_GL_SwapWindow(m_window);
}

void Window::MakeCurrent() {
    if (m_window != nullptr && m_context != nullptr) SDL_GL_MakeCurrent(m_window, m_context);
}

}  // namespace engine
