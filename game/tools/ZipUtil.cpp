/*
 * Unpacks archives into a folder and packs files or a whole folder into a new archive. Unzip
 * treats entry names as untrusted: ConfinedName checks the text of the name, then IsInside checks
 * where the resolved path really ends up, and only then is anything written for that entry. Both
 * packing functions go through OpenForWriting and end with Finish, since an archive counts as
 * written only once Close has succeeded. Single entries or files that fail are logged and passed
 * over, and the work goes on with the next.
 */
#include "game/tools/ZipUtil.h"

#include "engine/archive/Zip.h"
#include "engine/core/Log.h"

#include <memory>
#include <string_view>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// The entry's name as a relative path below the target folder, or nothing when it is absolute or climbs out.
std::optional<fs::path> ConfinedName(std::string_view name) {
    // Both slashes count as separators on every platform, since an archive may have been made on
    // another one.
    if (name.empty() || name.front() == '/' || name.front() == '\\') return std::nullopt;
    if (name.size() >= 2 && name[1] == ':') return std::nullopt;  // a drive letter
    fs::path relative;
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = name.find_first_of("/\\", start);
        if (end == std::string_view::npos) end = name.size();
        const std::string_view segment = name.substr(start, end - start);
        // Any ".." is refused, even in "a/../b", which would stay inside. Empty and "." segments
        // are dropped, so "a/.//b.txt" becomes "a/b.txt".
        if (segment == "..") return std::nullopt;
        if (!segment.empty() && segment != ".") relative /= fs::path(std::string(segment));
        start = end + 1;
    }
    // Names such as "." or "./" leave nothing to create.
    if (relative.empty()) return std::nullopt;
    return relative;
}

// Compares whole path components, so "/data/ab" is not inside "/data/a", as a plain text prefix
// would have it. Both paths must be resolved already; a path equal to root counts as inside.
bool IsInside(const fs::path& path, const fs::path& root) {
    auto p = path.begin();
    for (auto r = root.begin(); r != root.end(); ++r, ++p) {
        if (r->empty()) continue;  // a trailing separator
        if (p == path.end() || *p != *r) return false;
    }
    return true;
}

bool IsDirectoryEntry(std::string_view name) {
    return !name.empty() && (name.back() == '/' || name.back() == '\\');
}

// A new archive for writing, or nothing with an error line naming the operation.
std::unique_ptr<engine::ZipWriter> OpenForWriting(const fs::path& zipFileName, const char* operation) {
    auto archive = std::make_unique<engine::ZipWriter>(zipFileName);
    if (archive->IsOpen()) return archive;
    engine::Log::Error("ZipUtil->{}: can NOT create [{}]", operation, zipFileName.string());
    return nullptr;
}

// Close can fail even when every AddFile succeeded, so the result must come from here.
bool Finish(engine::ZipWriter& archive, const fs::path& zipFileName, const char* operation) {
    std::string error;
    if (archive.Close(error)) return true;
    engine::Log::Error("ZipUtil->{}: can NOT write [{}]: {}", operation, zipFileName.string(), error);
    return false;
}

}  // namespace

// Returns true only if no entry was refused or failed to extract. After a false, the other entries
// may still have been unpacked.
bool ZipUtil::Unzip(const fs::path& zipFilePath, const fs::path& location) {
    const std::unique_ptr<engine::ZipReader> archive = engine::ZipReader::Open(zipFilePath);
    if (!archive) {
        engine::Log::Error("ZipUtil->Unzip: can NOT open [{}] as an archive", zipFilePath.string());
        return false;
    }
    std::error_code ec;
    fs::create_directories(location, ec);
    // Resolved after the folder is made, so that root and the targets compared with it have their
    // links followed alike. This call overwrites ec, so a folder that could not be made shows up
    // in the is_directory test.
    const fs::path root = fs::weakly_canonical(location, ec);
    if (ec || !fs::is_directory(root)) {
        engine::Log::Error("ZipUtil->Unzip: can NOT use [{}] as the target folder", location.string());
        return false;
    }

    bool all = true;
    for (size_t index = 0; index < archive->EntryCount(); ++index) {
        const std::string name = archive->EntryName(index);
        const std::optional<fs::path> relative = ConfinedName(name);
        // Resolve links already in the folder too: a link inside it must not carry a file out of it.
        const fs::path target = relative ? root / *relative : fs::path();
        // If "pics" in the folder is a link to somewhere else, entry "pics/a.png" resolves outside
        // root and is refused. ec is tested after weakly_canonical has set it, so a path that
        // can't be resolved is refused too. The last test turns down a target that is itself a
        // link, even one pointing back inside.
        const bool confined = relative && IsInside(fs::weakly_canonical(target, ec), root) && !ec &&
                              !fs::is_symlink(fs::symlink_status(target, ec));
        if (!confined) {
            engine::Log::Error("ZipUtil->Unzip: entry [{}] would leave [{}], NOT extracted", name, location.string());
            all = false;
            continue;
        }
        // Asks the original name, because ConfinedName has dropped the trailing separator from the
        // path.
        if (IsDirectoryEntry(name)) {
            fs::create_directories(target, ec);
            continue;
        }
        // An archive need not list its folders, so the parent is made for each file.
        fs::create_directories(target.parent_path(), ec);
        if (!archive->ExtractEntry(index, target)) {
            engine::Log::Error("ZipUtil->Unzip: can NOT extract entry [{}] of [{}]", name, zipFilePath.string());
            all = false;
        }
    }
    return all;
}

// Stores each file under its bare file name: "a/x.txt" and "b/x.txt" both go in as "x.txt". A file
// that can't be added is logged and does not change the result.
bool ZipUtil::Zip(const fs::path& zipFileName, const std::vector<fs::path>& files) {
    std::unique_ptr<engine::ZipWriter> archive = OpenForWriting(zipFileName, "Zip");
    if (!archive) return false;
    for (const fs::path& file : files) {
        if (!fs::is_regular_file(file) || !archive->AddFile(file, file.filename().string()))
            engine::Log::Error("ZipUtil->Zip: can NOT add [{}]", file.string());
    }
    return Finish(*archive, zipFileName, "Zip");
}

// Gives the names of the entries added, or nothing when the folder or the archive can't be used;
// an empty list means that no file was added.
std::optional<std::vector<std::string>> ZipUtil::ZipDirectoryContents(const fs::path& zipFileName,
                                                                      const fs::path& directoryPath) {
    std::error_code ec;
    if (!fs::is_directory(directoryPath, ec)) {
        engine::Log::Error("ZipUtil->ZipDirectoryContents: [{}] is NOT a folder", directoryPath.string());
        return std::nullopt;
    }
    std::unique_ptr<engine::ZipWriter> archive = OpenForWriting(zipFileName, "ZipDirectoryContents");
    if (!archive) return std::nullopt;
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(directoryPath, ec)) {
        // Folders get no entry of their own, so an empty one leaves no trace in the archive.
        if (!entry.is_regular_file()) continue;
        // Relative to the folder and with forward slashes on every platform: "sub/b.txt" for a
        // file b.txt in its subfolder sub.
        const std::string name = fs::relative(entry.path(), directoryPath, ec).generic_string();
        if (ec || name.empty()) continue;
        if (archive->AddFile(entry.path(), name))
            names.push_back(name);
        else
            engine::Log::Error("ZipUtil->ZipDirectoryContents: can NOT add [{}]", entry.path().string());
    }
    // The names are handed out only once the archive is closed without an error.
    if (!Finish(*archive, zipFileName, "ZipDirectoryContents")) return std::nullopt;
    return names;
}
