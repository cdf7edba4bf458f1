// Archives: packing and unpacking a folder, and entries whose names would write outside the target folder.
#include "game/tools/ZipUtil.h"

#include "engine/core/Log.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <zip.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A file that can't be opened reads as an empty string instead of throwing, so a missing output
// shows up as a failed comparison with the expected text.
std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Parent folders are made first because an ofstream creates only the file itself. The stream is a
// temporary, so it is flushed and closed before the function returns and the file is complete for
// the next step.
void WriteFile(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

// Gives each test a fresh folder that holds its inputs, archives and output, and captures the log
// from before SetUp until after the test body. Tests judge ZipUtil by three things together: its
// return value, the files left on disk and the logged lines.
class ZipUtilTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The process id and the test name keep tests that run at the same time in separate
        // folders. A later process can get the same id, so leftovers are removed before the folder
        // is made.
        dir = fs::temp_directory_path() / ("encore_zip_" + std::to_string(::getpid()) + "_" + info->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // An archive holding exactly these (name, contents) entries, names as given.
    fs::path MakeArchive(const std::vector<std::pair<std::string, std::string>>& entries) {
        // The file name is fixed and ZIP_TRUNCATE empties an existing archive, so a second call in
        // the same test replaces the first archive.
        const fs::path file = dir / "made.zip";
        int error = 0;
        zip_t* archive = zip_open(file.string().c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        // The checks here are EXPECT because a failing ASSERT returns without a value, which a
        // function returning a path can't do.
        EXPECT_NE(archive, nullptr);
        for (const auto& [name, text] : entries) {
            // The source keeps a pointer into this string, so its characters must not move.
            // Growing a deque at the end leaves its elements in place; a growing vector would move
            // them, and a text as short as "evil" usually lives inside the string object itself.
            contents.push_back(text);
            // The final 0 tells libzip not to free the buffer, which stays owned by the deque.
            zip_source_t* source = zip_source_buffer(archive, contents.back().data(), contents.back().size(), 0);
            EXPECT_GE(zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_RAW), 0) << name;
        }
        EXPECT_EQ(zip_close(archive), 0);
        return file;
    }

    fs::path dir;
    std::deque<std::string> contents;  // libzip reads the buffers when the archive closes
    engine::LogCapture log;
};

TEST_F(ZipUtilTest, AFolderPackedAndUnpackedComesBackTheSame) {
    WriteFile(dir / "src/a.txt", "alpha");
    // The explicit length keeps the zero byte and the second b; built from the bare literal, the
    // string would end after the first b.
    WriteFile(dir / "src/sub/b.bin", std::string("b\0b", 3));

    const auto names = ZipUtil::ZipDirectoryContents(dir / "folder.zip", dir / "src");
    ASSERT_TRUE(names.has_value());
    // One name for each of a.txt and sub/b.bin; the folder sub adds none of its own.
    EXPECT_EQ(names->size(), 2u);
    EXPECT_TRUE(ZipUtil::Unzip(dir / "folder.zip", dir / "out"));
    EXPECT_EQ(ReadFile(dir / "out/a.txt"), "alpha");
    EXPECT_EQ(ReadFile(dir / "out/sub/b.bin"), std::string("b\0b", 3));

    // Packing a list of files drops their folders: src/sub/b.bin is expected back as flat/b.bin,
    // not flat/sub/b.bin.
    EXPECT_TRUE(ZipUtil::Zip(dir / "files.zip", {dir / "src/a.txt", dir / "src/sub/b.bin"}));
    EXPECT_TRUE(ZipUtil::Unzip(dir / "files.zip", dir / "flat"));
    EXPECT_EQ(ReadFile(dir / "flat/b.bin"), std::string("b\0b", 3));
    EXPECT_TRUE(log.Texts(engine::LogLevel::Error).empty());
}

TEST_F(ZipUtilTest, EntriesThatWouldLeaveTheFolderAreRefusedAndTheRestIsExtracted) {
    const fs::path outside = dir / "outside.txt";
    const fs::path absolute = dir / "absolute.txt";
    // The third name starts inside the target and then climbs: ok, back to target, up to the
    // test's folder. The backslash form must be refused even where a backslash is an ordinary
    // character in a file name. The good entry comes last, so it is extracted only if the refusals
    // before it don't end the loop.
    const fs::path archive = MakeArchive({{"../outside.txt", "evil"},
                                          {absolute.string(), "evil"},
                                          {"ok/../../outside.txt", "evil"},
                                          {"..\\outside.txt", "evil"},
                                          {"good.txt", "fine"}});

    // One refused entry is enough to make the result false, even though good.txt is written.
    EXPECT_FALSE(ZipUtil::Unzip(archive, dir / "target"));
    EXPECT_FALSE(fs::exists(outside));
    EXPECT_FALSE(fs::exists(absolute));
    EXPECT_EQ(ReadFile(dir / "target/good.txt"), "fine");
    EXPECT_EQ(log.CountContaining("ZipUtil->Unzip: entry [../outside.txt] would leave"), 1);
    EXPECT_EQ(log.CountContaining("ZipUtil->Unzip: entry [" + absolute.string() + "] would leave"), 1);
    // Four refusals for five entries. The total also covers the two names that aren't matched one
    // by one above.
    EXPECT_EQ(log.CountContaining("would leave"), 4);
    // Nothing but the good entry was written anywhere under the test's folder.
    int files = 0;
    // The extension test leaves made.zip out of the count. A file literally named "..\outside.txt"
    // inside the target would still be counted and fail the test.
    for (const auto& entry : fs::recursive_directory_iterator(dir))
        if (entry.is_regular_file() && entry.path().extension() == ".txt") ++files;
    EXPECT_EQ(files, 1);
}

TEST_F(ZipUtilTest, ALinkInsideTheFolderDoesNotCarryAnEntryOut) {
    fs::create_directories(dir / "target");
    fs::create_directories(dir / "elsewhere");
    // The name link/x.txt has no ".." and looks harmless as text. Only following the link on disk
    // shows that it ends in elsewhere.
    fs::create_directory_symlink(dir / "elsewhere", dir / "target/link");
    const fs::path archive = MakeArchive({{"link/x.txt", "evil"}});

    EXPECT_FALSE(ZipUtil::Unzip(archive, dir / "target"));
    EXPECT_FALSE(fs::exists(dir / "elsewhere/x.txt"));
    EXPECT_EQ(log.CountContaining("ZipUtil->Unzip: entry [link/x.txt] would leave"), 1);
}

TEST_F(ZipUtilTest, AFileThatIsNoArchiveIsAnErrorLine) {
    WriteFile(dir / "not.zip", "plain text");
    EXPECT_FALSE(ZipUtil::Unzip(dir / "not.zip", dir / "out"));
    EXPECT_FALSE(ZipUtil::Unzip(dir / "missing.zip", dir / "out"));
    // One line for the file that isn't an archive and one for the file that doesn't exist; both
    // are reported as failures to open.
    EXPECT_EQ(log.CountContaining("ZipUtil->Unzip: can NOT open"), 2);
}

}  // namespace
