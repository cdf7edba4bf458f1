#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/PreferenceStore.h"

#include <memory>

namespace engine {
namespace {

struct ProcessPrefs {
    std::unique_ptr<PreferenceStore> store;
    int quitToken = 0;
    int backgroundToken = 0;
};

ProcessPrefs& Process() {
    static ProcessPrefs prefs;
    return prefs;
}

PreferenceStore& Install(std::unique_ptr<PreferenceStore> store) {
    ProcessPrefs& prefs = Process();
    if (prefs.quitToken) Platform::RemoveQuitHandler(prefs.quitToken);
    if (prefs.backgroundToken) Platform::RemoveBackgroundHandler(prefs.backgroundToken);
    prefs.store = std::move(store);
    // Like any engine's player prefs: what the game set and did not save yet is saved on quit, and the app
    // does not leave before the writer has put it on disk.
    prefs.quitToken = Platform::AddQuitHandler([] {
        PreferenceStore* store = Process().store.get();
        if (store && store->IsPersistent() && !store->Flush())
            Log::Error(
                "prefs: quitting with changes that could not be saved to {}; the progress since the last "
                "save is lost",
                store->FilePath().string());
    });
    // A browser keeps the data folder in memory: each commit is copied on to IndexedDB (a desktop does nothing).
    prefs.store->SetAfterCommit([] { Platform::PersistData(); });
    // A phone may end a hidden app without a word: what is queued goes to the disk when it leaves the screen.
    prefs.backgroundToken = Platform::AddBackgroundHandler([] {
        if (Process().store) Process().store->Flush();
    });
    return *prefs.store;
}

}  // namespace

PreferenceStore& Prefs() {
    ProcessPrefs& prefs = Process();
    if (!prefs.store) return Install(std::make_unique<PreferenceStore>(Platform::PersistentDataPath()));
    return *prefs.store;
}

PreferenceStore& OpenPrefs(const std::filesystem::path& folder) {
    Process().store.reset();  // close the old file before the new one opens (they may be the same)
    return Install(std::make_unique<PreferenceStore>(folder));
}

void ClosePrefs() {
    ProcessPrefs& prefs = Process();
    if (prefs.quitToken) Platform::RemoveQuitHandler(prefs.quitToken);
    if (prefs.backgroundToken) Platform::RemoveBackgroundHandler(prefs.backgroundToken);
    prefs.quitToken = 0;
    prefs.backgroundToken = 0;
    prefs.store.reset();
}

}  // namespace engine
