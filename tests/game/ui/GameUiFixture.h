#pragma once
// The game's screens on a reference-size canvas: a fresh progress record in a throwaway data folder, the
// fixture design tables (slider items on days 1, 2 and 4, none on day 3; day 3 has 5 levels) and the fixture
// sprites and tap sound, with scripted pointers from the engine's UI fixture.
#include "engine/core/Log.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/resources/Resources.h"
#include "game/flow/GameData.h"
#include "game/tables/GLDManager.h"
#include "tests/engine/ui/UiFixture.h"

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>

namespace gameui {

class GameUiTest : public uitest::UiTest {
protected:
    struct DataSetup {
        DataSetup() {
            static std::atomic<int> serial{0};
            folder = std::filesystem::temp_directory_path() /
                     ("encore-gameui-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
            std::filesystem::remove_all(folder);
            engine::OpenPrefs(folder);
            engine::Resources::SetRoot(ENCORE_TEST_FIXTURES);
            GLDManager::GetInstance().InitGLD();
            GameData::GetInstance().InitData();
        }
        ~DataSetup() {
            engine::ClosePrefs();
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
        }
        std::filesystem::path folder;
    };
    DataSetup dataSetup;
    GameData& data = GameData::GetInstance();

    // What a restarted game would read back.
    [[nodiscard]] engine::PreferenceStore Reopen() const { return engine::PreferenceStore(dataSetup.folder); }

    void Seconds(float seconds) { Frame(static_cast<int>(seconds * 60.0f + 0.5f)); }
};

}  // namespace gameui
