// The frame loop, page life cycle and storage of the browser build.
//
// Frames run on the page's animation frames; a hidden page gets none, and the loop is paused as well so that
// nothing runs behind the player's back. Leaving the page (hidden, switched away, closed) runs the background
// handlers and copies the data folder to IndexedDB; so does every PersistData() call (after each store commit).
// The page's script mounts the data folder on IndexedDB and reads it back before main() starts.
#include "engine/platform/Platform.h"

#include "engine/core/Log.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <string>
#include <utility>

namespace {

struct Loop {
    engine::Platform::FrameFunction frame;
    std::function<void()> after;
    bool running = false;
};

Loop& TheLoop() {
    static Loop loop;
    return loop;
}

void RunOneFrame() {
    Loop& loop = TheLoop();
    if (!loop.running) return;
    if (loop.frame()) return;
    loop.running = false;
    emscripten_cancel_main_loop();
    if (loop.after) loop.after();
}

void LeavePage() {
    if (engine::Platform::InBackground()) return;
    emscripten_pause_main_loop();
    engine::Platform::NotifyBackground();
}

void ReturnToPage() {
    if (!engine::Platform::InBackground()) return;
    engine::Platform::NotifyForeground();
    emscripten_resume_main_loop();
}

EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* event, void*) {
    if (event->hidden)
        LeavePage();
    else
        ReturnToPage();
    return EM_FALSE;
}

// clang-format off
// Under node (the headless build) there is no page: frames run back to back.
EM_JS(int, encore_has_page, (), { return typeof document !== 'undefined' ? 1 : 0; });

EM_JS(void, encore_watch_pagehide, (), {
    addEventListener('pagehide', function() { Module['_encore_page_hidden'](); });
    addEventListener('pageshow', function(event) {
        if (event.persisted) Module['_encore_page_shown']();
    });
});

// One copy to IndexedDB at a time; a request during a copy makes one more copy once it is done.
EM_JS(void, encore_sync_data, (), {
    if (typeof IDBFS === 'undefined' || typeof document === 'undefined') return;
    var sync = Module['encoreSync'] || (Module['encoreSync'] = {busy : false, again : false});
    if (sync.busy) {
        sync.again = true;
        return;
    }
    var run = function() {
        sync.busy = true;
        FS.syncfs(false, function(error) {
            sync.busy = false;
            if (error) err('[error] saved progress: cannot copy the data folder to IndexedDB: ' + error);
            if (sync.again) {
                sync.again = false;
                run();
            }
        });
    };
    run();
});
// clang-format on

}  // namespace

extern "C" {
EMSCRIPTEN_KEEPALIVE void encore_page_hidden() {
    LeavePage();
}
EMSCRIPTEN_KEEPALIVE void encore_page_shown() {
    ReturnToPage();
}
// The test probe: the answer stays valid until the next question.
EMSCRIPTEN_KEEPALIVE const char* encore_probe(const char* question) {
    static std::string answer;
    answer = engine::Platform::AskProbe(question ? question : "");
    return answer.c_str();
}
}

namespace engine {

void Platform::RunFrameLoop(FrameFunction frame, std::function<void()> after) {
    if (!encore_has_page()) {
        while (frame()) {
        }
        if (after) after();
        return;
    }
    Loop& loop = TheLoop();
    loop.frame = std::move(frame);
    loop.after = std::move(after);
    loop.running = true;
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, OnVisibility);
    encore_watch_pagehide();
    // 0 frames a second: the browser's animation frame. The caller's stack is left as it is (main() does not
    // return), so what it set up lives on for the frames.
    emscripten_set_main_loop(RunOneFrame, 0, EM_TRUE);
}

void Platform::PersistData() {
    encore_sync_data();
}

}  // namespace engine
