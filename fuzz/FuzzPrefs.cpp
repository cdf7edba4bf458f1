// The preference store's file: opened, read, changed and saved.
#include "engine/prefs/PreferenceStore.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto folder = fuzz::Scratch() / "prefs";
    // Clears what the previous input left in the folder, so each run starts from its own bytes.
    std::filesystem::remove_all(folder);
    // WriteInput makes no folders, so this one must exist first.
    std::filesystem::create_directories(folder);
    fuzz::WriteInput(data, size, "prefs/prefs.sqlite3");
    engine::PreferenceStore store(folder);
    (void)store.GetInt("Day", -1);
    store.SetInt("Day", 3);
    (void)store.Save();
    return 0;
}
