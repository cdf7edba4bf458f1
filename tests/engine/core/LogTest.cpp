// The log file: kept to a bounded size with one older file beside it, and the lines written every frame kept out
// of it unless asked for.
#include "engine/core/Log.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace engine;
namespace fs = std::filesystem;

namespace {

std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Keeps the console quiet and the file closed around each test.
struct LogFile : ::testing::Test {
    fixture::TempDir dir{"encore-log"};
    fs::path file = dir.Path() / "encore.log";
    LogFile() { Log::SetConsoleLevel(LogLevel::Error); }
    ~LogFile() override {
        Log::SetFile("");
        Log::SetDiagnostics(false);
        Log::SetConsoleLevel(LogLevel::Info);
    }
};

}  // namespace

TEST_F(LogFile, RotatesIntoOneOlderFileAndKeepsTheNewestLines) {
    Log::SetFile(file.string());
    const std::string filler(200, 'x');
    for (int i = 0; i < 12'000; ++i) Log::Info("line {} {}", i, filler);  // about 2.6 MB in all
    Log::Info("the last line");
    Log::SetFile("");

    const fs::path older = dir.Path() / "encore.1.log";
    ASSERT_TRUE(fs::exists(older));
    EXPECT_FALSE(fs::exists(dir.Path() / "encore.2.log"));
    EXPECT_LE(fs::file_size(file), Log::kFileLimit);
    EXPECT_LE(fs::file_size(older), Log::kFileLimit);
    EXPECT_NE(ReadAll(file).find("the last line"), std::string::npos);
    EXPECT_EQ(ReadAll(file).find("line 0 "), std::string::npos);
    EXPECT_EQ(ReadAll(older).find("line 0 "), std::string::npos);  // the oldest megabyte is gone

    // A later run goes on appending to the same file.
    Log::SetFile(file.string());
    Log::Info("a new run");
    Log::SetFile("");
    const std::string text = ReadAll(file);
    EXPECT_NE(text.find("the last line"), std::string::npos);
    EXPECT_NE(text.find("a new run"), std::string::npos);
}

TEST_F(LogFile, DiagnosticLinesReachCapturesButTheFileOnlyWhenAsked) {
    Log::SetFile(file.string());
    LogCapture log;
    Log::Diagnostic(LogLevel::Error, "359.5");
    Log::SetDiagnostics(true);
    Log::Diagnostic(LogLevel::Error, "12.25");
    Log::SetFile("");
    EXPECT_EQ(log.Texts(LogLevel::Error), (std::vector<std::string>{"359.5", "12.25"}));
    const std::string text = ReadAll(file);
    EXPECT_EQ(text.find("359.5"), std::string::npos);
    EXPECT_NE(text.find("[error] 12.25"), std::string::npos);
}
