#pragma once
// ZIP archives: unpack into a folder, pack files or a folder's contents.
//
// Unpacking never writes outside the target folder: an entry whose name is absolute, climbs out with "..", or
// would land behind a link that leaves the folder is refused with an error line and the rest goes on.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

class ZipUtil {
public:
    // True when the archive was read and every entry was extracted.
    static bool Unzip(const std::filesystem::path& zipFilePath, const std::filesystem::path& location);
    // Each file under its own file name at the archive's top level. True when the archive was written.
    static bool Zip(const std::filesystem::path& zipFileName, const std::vector<std::filesystem::path>& files);
    // Every regular file below the folder, under its path relative to it ('/' separated); the names added, or
    // nothing when the archive could not be written.
    static std::optional<std::vector<std::string>> ZipDirectoryContents(const std::filesystem::path& zipFileName,
                                                                        const std::filesystem::path& directoryPath);
};
