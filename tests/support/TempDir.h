#pragma once
// A fresh folder of its own under the system's temp folder, removed with the object. The name comes from
// mkdtemp, so two test programs, or two builds running their tests at once, never share a folder.
//
//     fixture::TempDir dir("encore-audio");
//     std::ofstream(dir.Path() / "beep.wav") << ...;
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace fixture {

class TempDir {
public:
    explicit TempDir(std::string_view prefix = "encore-test") {
        std::string pattern = (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        if (mkdtemp(name.data()) != nullptr) {
            m_path = name.data();
        } else {
            std::perror("mkdtemp");
            std::abort();
        }
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    [[nodiscard]] const std::filesystem::path& Path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

}  // namespace fixture
