#pragma once
// Include it in a game-level test: every HeadlessGame the test makes records what it plays, and a test that fails
// keeps those replays next to its screenshots, as <folder>/<Suite>.<Test>.replay (-2, -3... for a test's later
// games), where the folder is $ENCORE_RENDER_TEST_SHOTS when set, else test-failures/ in the build folder. Play
// one again with `encore --replay FILE` (in a window, in real time; --until FRAME stops where it went wrong).
#include "TempDir.h"
#include "game/autoplay/HeadlessGame.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

namespace fixture {

class KeepReplayOfFailures : public ::testing::EmptyTestEventListener {
public:
    // A game's data folder goes with its test: its replay is put aside until the test's result is known.
    void Hold(const std::filesystem::path& replay) {
        const auto file = m_held.Path() / (std::to_string(m_count++) + ".replay");
        std::error_code error;
        std::filesystem::copy_file(replay, file, std::filesystem::copy_options::overwrite_existing, error);
        if (!error) m_files.push_back(file);
    }

    void OnTestEnd(const ::testing::TestInfo& info) override {
        std::vector<std::filesystem::path> files = std::move(m_files);
        m_files.clear();
        if (!info.result()->Failed()) {
            for (const auto& file : files) std::filesystem::remove(file);
            return;
        }
        const char* shots = std::getenv("ENCORE_RENDER_TEST_SHOTS");
        const std::filesystem::path folder = shots != nullptr && *shots != '\0' ? shots : ENCORE_TEST_FAILURES;
        std::string name = std::string(info.test_suite_name()) + "." + info.name();
        for (char& c : name)
            if (c == '/') c = '-';  // parameterised names
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        for (size_t i = 0; i < files.size(); ++i) {
            const auto kept = folder / (name + (i == 0 ? "" : "-" + std::to_string(i + 1)) + ".replay");
            std::filesystem::copy_file(files[i], kept, std::filesystem::copy_options::overwrite_existing, error);
            std::filesystem::remove(files[i]);
            if (!error) std::cerr << "the replay of what this test played: " << kept.string() << "\n";
        }
    }

private:
    TempDir m_held{"encore-test-replays"};
    std::vector<std::filesystem::path> m_files;
    int m_count = 0;
};

inline const bool kKeepReplayOfFailures = [] {
    auto* keeper = new KeepReplayOfFailures();  // the listener list owns it
    ::testing::UnitTest::GetInstance()->listeners().Append(keeper);
    HeadlessGame::onEnd = [keeper](const std::filesystem::path& replay) { keeper->Hold(replay); };
    return true;
}();

}  // namespace fixture
