#pragma once
// For generators that must write the same bytes every run: every file of one output folder is compared with the
// same file of a second run and of the built assets. Returns how many files were compared.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace fixture {

inline std::vector<char> FileBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline size_t ExpectSameFiles(const std::filesystem::path& run, const std::filesystem::path& secondRun,
                              const std::filesystem::path& built) {
    size_t files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(run)) {
        if (!entry.is_regular_file()) continue;
        const std::filesystem::path relative = std::filesystem::relative(entry.path(), run);
        SCOPED_TRACE(relative.string());
        const auto bytes = FileBytes(entry.path());
        EXPECT_EQ(bytes, FileBytes(secondRun / relative));
        EXPECT_EQ(bytes, FileBytes(built / relative));
        ++files;
    }
    return files;
}

}  // namespace fixture
