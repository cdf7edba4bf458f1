#pragma once
// A throwaway assets root for one test: write tables into it as the game would ship them, then load them.
#include "engine/resources/Resources.h"

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

class TableRoot {
public:
    TableRoot() {
        static std::atomic<int> serial{0};
        m_dir = std::filesystem::temp_directory_path() /
                ("encore_tables_" + std::to_string(::getpid()) + "_" + std::to_string(serial++));
        std::filesystem::create_directories(m_dir / "GLD");
        engine::Resources::SetRoot(m_dir);
    }
    ~TableRoot() {
        engine::Resources::SetRoot(".");
        std::error_code ignored;
        std::filesystem::remove_all(m_dir, ignored);
    }
    TableRoot(const TableRoot&) = delete;
    TableRoot& operator=(const TableRoot&) = delete;

    // Writes `text` byte for byte as "<path>.csv" under the root ("GLD/Day" becomes GLD/Day.csv).
    void Write(std::string_view path, std::string_view text) const {
        std::ofstream out(m_dir / (std::string(path) + ".csv"), std::ios::binary);
        out << text;
    }

private:
    std::filesystem::path m_dir;
};
