// The browser build's window: the page's canvas with a WebGL 2 context (OpenGL ES 3.0).
//
// The canvas fills the page (the page's style sees to that); its drawable size is its CSS size times the device
// pixel ratio, followed on every poll, so a resize or a rotation takes effect on the next frame. The safe area is
// read from the page's CSS env(safe-area-inset-*) at the same time, so the HUD keeps clear of a real notch. A
// frame is shown when the animation frame that drew it returns, so Present() has nothing to do.
#include "engine/render/Window.h"

#include "engine/core/Log.h"
#include "engine/platform/Platform.h"

#include <GLES3/gl3.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <cmath>
#include <cstdint>

namespace engine {
namespace {

constexpr const char* kCanvas = "#canvas";

// clang-format off
EM_JS(double, encore_device_pixel_ratio, (), { return window.devicePixelRatio || 1; });

// One side of the safe area's inset in CSS pixels (0 top, 1 right, 2 bottom, 3 left), from an element the page
// pads with env(safe-area-inset-*); 0 without it.
EM_JS(double, encore_safe_inset, (int side), {
    var probe = document.getElementById('safe-area');
    if (!probe) return 0;
    var style = getComputedStyle(probe);
    var value = [style.paddingTop, style.paddingRight, style.paddingBottom, style.paddingLeft][side];
    return parseFloat(value) || 0;
});

EM_JS(int, encore_has_canvas, (), {
    return typeof document !== 'undefined' && document.querySelector('#canvas') ? 1 : 0;
});
// clang-format on

EMSCRIPTEN_WEBGL_CONTEXT_HANDLE ContextOf(void* context) {
    return static_cast<EMSCRIPTEN_WEBGL_CONTEXT_HANDLE>(reinterpret_cast<std::intptr_t>(context));
}

}  // namespace

Window::Window(const WindowOptions& options) : m_headless(options.headless), m_title(options.title) {
    if (options.width < 1 || options.height < 1) {
        m_error = fmt::format("window size {}x{} is not valid", options.width, options.height);
        return;
    }
    if (!encore_has_canvas()) {
        m_error = "the page has no canvas to draw on";
        return;
    }
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.majorVersion = 2;
    attributes.minorVersion = 0;
    attributes.alpha = EM_FALSE;
    attributes.depth = EM_TRUE;
    attributes.stencil = EM_TRUE;
    attributes.antialias = EM_FALSE;
    attributes.premultipliedAlpha = EM_FALSE;
    // Headless pages (the browser tests) read the canvas back after the frame that drew it.
    attributes.preserveDrawingBuffer = m_headless ? EM_TRUE : EM_FALSE;
    attributes.powerPreference = EM_WEBGL_POWER_PREFERENCE_DEFAULT;
    const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = emscripten_webgl_create_context(kCanvas, &attributes);
    if (context <= 0) {
        m_error = fmt::format("this browser cannot draw WebGL 2 (error {})", static_cast<int>(context));
        return;
    }
    if (emscripten_webgl_make_context_current(context) != EMSCRIPTEN_RESULT_SUCCESS) {
        emscripten_webgl_destroy_context(context);
        m_error = "cannot make the WebGL 2 context current";
        return;
    }
    m_context = reinterpret_cast<void*>(static_cast<std::intptr_t>(context));
    RefreshSize();
    Log::Info("Window {}x{} (canvas): {}", m_size.x, m_size.y,
              reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
}

Window::~Window() {
    Close();
}

void Window::Close() {
    if (m_context == nullptr) return;
    closing.Invoke();
    emscripten_webgl_destroy_context(ContextOf(m_context));
    m_context = nullptr;
}

void Window::RefreshSize() {
    if (m_context == nullptr) return;
    double cssWidth = 0.0;
    double cssHeight = 0.0;
    emscripten_get_element_css_size(kCanvas, &cssWidth, &cssHeight);
    const double ratio = encore_device_pixel_ratio();
    const int width = static_cast<int>(std::lround(cssWidth * ratio));
    const int height = static_cast<int>(std::lround(cssHeight * ratio));
    if (width < 1 || height < 1) return;  // not laid out yet, or hidden: keep the last real size

    const float top = static_cast<float>(encore_safe_inset(0) * ratio);
    const float right = static_cast<float>(encore_safe_inset(1) * ratio);
    const float bottom = static_cast<float>(encore_safe_inset(2) * ratio);
    const float left = static_cast<float>(encore_safe_inset(3) * ratio);
    const glm::vec4 insets{top, right, bottom, left};

    const glm::ivec2 size{width, height};
    if (size != m_size) {
        emscripten_set_canvas_element_size(kCanvas, width, height);
        m_size = size;
        Platform::SetScreenSize(width, height);
        m_insets = glm::vec4(-1.0f);  // the area is set again for the new screen
        resized.Invoke(m_size);
    }
    if (insets != m_insets) {
        m_insets = insets;
        if (top + right + bottom + left <= 0.0f)
            Platform::ClearSafeArea();
        else
            Platform::SetSafeArea(
                {left, bottom, static_cast<float>(width) - left - right, static_cast<float>(height) - top - bottom});
    }
}

void Window::SetSize(int width, int height) {
    // The page decides the canvas's size; a requested one only says what the game would like.
    if (width < 1 || height < 1) Log::Error("Window size {}x{} is not valid", width, height);
}

void Window::PollEvents(const std::function<void(const SDL_Event&)>&) {
    RefreshSize();
}

void Window::Present() {}

void Window::MakeCurrent() {
    if (m_context != nullptr) emscripten_webgl_make_context_current(ContextOf(m_context));
}

}  // namespace engine
