// The browser's device input: the canvas's touch and mouse events through Emscripten's html5.h callbacks.
// Every handled event is taken from the page (its default action prevented), so a finger on the game never
// scrolls, zooms or selects, and a tap does not also arrive a moment later as a made-up mouse click.
#include "engine/input/DeviceInputBackend.h"
#include "engine/input/PageInput.h"

#include <emscripten/html5.h>

#include <vector>

namespace engine {
namespace {

constexpr const char* kCanvas = "#canvas";

}  // namespace

class DeviceInputBackend::Device {
public:
    Device() {
        emscripten_set_touchstart_callback(kCanvas, this, EM_TRUE, &Device::OnTouch);
        emscripten_set_touchmove_callback(kCanvas, this, EM_TRUE, &Device::OnTouch);
        emscripten_set_touchend_callback(kCanvas, this, EM_TRUE, &Device::OnTouch);
        emscripten_set_touchcancel_callback(kCanvas, this, EM_TRUE, &Device::OnTouch);
        emscripten_set_mousedown_callback(kCanvas, this, EM_TRUE, &Device::OnMouse);
        // Moves and releases are followed on the whole page, so a drag that leaves the canvas still ends.
        emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, this, EM_TRUE, &Device::OnMouse);
        emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, this, EM_TRUE, &Device::OnMouse);
        emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, &Device::OnBlur);
        emscripten_set_visibilitychange_callback(this, EM_TRUE, &Device::OnVisibility);
    }
    ~Device() {
        for (const char* target : {kCanvas}) {
            emscripten_set_touchstart_callback(target, nullptr, EM_TRUE, nullptr);
            emscripten_set_touchmove_callback(target, nullptr, EM_TRUE, nullptr);
            emscripten_set_touchend_callback(target, nullptr, EM_TRUE, nullptr);
            emscripten_set_touchcancel_callback(target, nullptr, EM_TRUE, nullptr);
            emscripten_set_mousedown_callback(target, nullptr, EM_TRUE, nullptr);
        }
        emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, EM_TRUE, nullptr);
        emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, EM_TRUE, nullptr);
        emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, nullptr);
    }

    void Poll(std::vector<InputEvent>& events) {
        FollowCanvas();
        m_page.Poll(events);
    }

private:
    // The canvas's page size against its drawable size; read before each event, since a rotation or a resize
    // may come between two frames.
    void FollowCanvas() {
        double cssWidth = 0.0;
        double cssHeight = 0.0;
        int width = 0;
        int height = 0;
        emscripten_get_element_css_size(kCanvas, &cssWidth, &cssHeight);
        emscripten_get_canvas_element_size(kCanvas, &width, &height);
        m_page.SetCanvas(static_cast<float>(cssWidth), static_cast<float>(cssHeight), width, height);
    }

    static EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* event, void* user) {
        auto& self = *static_cast<Device*>(user);
        self.FollowCanvas();
        std::vector<PageInput::TouchPoint> changed;
        int fingersDown = 0;
        for (int i = 0; i < event->numTouches; ++i) {
            const EmscriptenTouchPoint& touch = event->touches[i];
            if (touch.isChanged)
                changed.push_back(PageInput::TouchPoint{static_cast<long>(touch.identifier),
                                                        static_cast<float>(touch.targetX),
                                                        static_cast<float>(touch.targetY)});
            // `touches` lists every finger still down plus the ones that just lifted, marked changed.
            const bool lifted =
                touch.isChanged && (type == EMSCRIPTEN_EVENT_TOUCHEND || type == EMSCRIPTEN_EVENT_TOUCHCANCEL);
            if (!lifted) ++fingersDown;
        }
        switch (type) {
            case EMSCRIPTEN_EVENT_TOUCHSTART:
                self.m_page.TouchStart(changed);
                break;
            case EMSCRIPTEN_EVENT_TOUCHMOVE:
                self.m_page.TouchMove(changed);
                break;
            default:
                self.m_page.TouchEnd(changed, type == EMSCRIPTEN_EVENT_TOUCHCANCEL, fingersDown);
                break;
        }
        return EM_TRUE;
    }

    static EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* event, void* user) {
        auto& self = *static_cast<Device*>(user);
        self.FollowCanvas();
        const auto x = static_cast<float>(event->targetX);
        const auto y = static_cast<float>(event->targetY);
        switch (type) {
            case EMSCRIPTEN_EVENT_MOUSEDOWN:
                self.m_page.MouseDown(event->button, x, y);
                return EM_TRUE;
            case EMSCRIPTEN_EVENT_MOUSEUP:
                self.m_page.MouseUp(event->button, x, y);
                return EM_FALSE;  // the page's own buttons (the sound unlock) still see it
            default:
                self.m_page.MouseMove(x, y);
                return EM_FALSE;
        }
    }

    static EM_BOOL OnBlur(int, const EmscriptenFocusEvent*, void* user) {
        static_cast<Device*>(user)->m_page.CancelAll();
        return EM_FALSE;
    }

    static EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* event, void* user) {
        if (event->hidden) static_cast<Device*>(user)->m_page.CancelAll();
        return EM_FALSE;
    }

    PageInput m_page;
};

DeviceInputBackend::DeviceInputBackend(int, int) : m_device(std::make_unique<Device>()) {}

DeviceInputBackend::~DeviceInputBackend() = default;

bool DeviceInputBackend::HandleEvent(const SDL_Event&) {
    return false;
}

void DeviceInputBackend::Poll(std::vector<InputEvent>& events) {
    m_device->Poll(events);
}

}  // namespace engine
