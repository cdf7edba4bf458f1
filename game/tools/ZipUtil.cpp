/*
 * Unpacks and builds ZIP archives with libzip. Unzip passes each entry name through ConfinedName,
 * which works on the text alone, and then through IsInside, which compares resolved paths, before
 * WriteEntry copies the data out. The two packing methods share OpenForWriting, AddFile and
 * Finish, in that order; the archive is written to disk only when Finish closes it. A failed entry
 * or file is logged and the loop goes on.
 */
#include "game/tools/ZipUtil.h"

#include "engine/core/Log.h"

#include <zip.h>

#include <fstream>
#include <string_view>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// The entry's name as a relative path below the target folder, or nothing when it is absolute or climbs out.
std::optional<fs::path> ConfinedName(std::string_view name) {
    if (name.empty() || name.front() == '/' || name.front() == '\\') return std::nullopt;
    if (name.size() >= 2 && name[1] == ':') return std::nullopt;  // a drive letter
    fs::path relative;
    std::size_t start = 0;
    // Both kinds of slash split the name on every platform, so "..\x" is caught too. Empty and "."
    // segments drop out: "a/./b//c.txt" becomes a/b/c.txt. A ".." is refused even where the path
    // would stay inside, as in "a/../b". After a trailing slash start equals the size, which gives
    // one last empty segment.
    while (start <= name.size()) {
        std::size_t end = name.find_first_of("/\\", start);
        if (end == std::string_view::npos) end = name.size();
        const std::string_view segment = name.substr(start, end - start);
        if (segment == "..") return std::nullopt;
        if (!segment.empty() && segment != ".") relative /= fs::path(std::string(segment));
        start = end + 1;
    }
    if (relative.empty()) return std::nullopt;
    return relative;
}

// Compares whole path components, so /data/out2 does not count as inside /data/out, as it would
// with a plain text prefix. Both paths must already be resolved.
bool IsInside(const fs::path& path, const fs::path& root) {
    auto p = path.begin();
    for (auto r = root.begin(); r != root.end(); ++r, ++p) {
        if (r->empty()) continue;  // a trailing separator
        if (p == path.end() || *p != *r) return false;
    }
    return true;
}

// ZIP marks a folder by a slash at the end of its name; the backslash form is accepted as well.
bool IsDirectoryEntry(std::string_view name) {
    return !name.empty() && (name.back() == '/' || name.back() == '\\');
}

bool WriteEntry(zip_t* archive, zip_uint64_t index, const fs::path& target) {
    zip_file_t* file = zip_fopen_index(archive, index, 0);
    if (!file) return false;
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    char buffer[64 * 1024];
    // A target that could not be opened skips the loop but still reaches zip_fclose.
    bool ok = static_cast<bool>(out);
    while (ok) {
        const zip_int64_t read = zip_fread(file, buffer, sizeof buffer);
        // zip_fread gives a negative number on error and 0 at the end of the data. Both leave the
        // loop, but only the error clears ok.
        if (read < 0) ok = false;
        if (read <= 0) break;
        out.write(buffer, static_cast<std::streamsize>(read));
        ok = static_cast<bool>(out);
    }
    zip_fclose(file);
    return ok;
}

// Adds a file under `name`; false (archive unchanged) when it cannot be read.
bool AddFile(zip_t* archive, const fs::path& file, const std::string& name) {
    // Start 0 and length -1 mean the whole file. libzip reads the data when the archive is closed,
    // so the file must stay in place until Finish.
    zip_source_t* source = zip_source_file(archive, file.string().c_str(), 0, -1);
    if (!source) return false;
    // On success the archive owns the source; on failure it is still ours to free. With
    // ZIP_FL_OVERWRITE a repeated name replaces the earlier entry.
    if (zip_file_add(archive, name.c_str(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) < 0) {
        zip_source_free(source);
        return false;
    }
    return true;
}

zip_t* OpenForWriting(const fs::path& zipFileName, const char* operation) {
    int error = 0;
    // ZIP_TRUNCATE drops the entries of an existing archive. A handle returned from here must go
    // to Finish, which frees it on both paths.
    zip_t* archive = zip_open(zipFileName.string().c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive) engine::Log::Error("ZipUtil->{0}: can NOT create [{1}]", operation, zipFileName.string());
    return archive;
}

bool Finish(zip_t* archive, const fs::path& zipFileName, const char* operation) {
    // A failed zip_close leaves the handle open, so the error text is read first and the handle is
    // then discarded.
    if (zip_close(archive) == 0) return true;
    engine::Log::Error("ZipUtil->{0}: can NOT write [{1}]: {2}", operation, zipFileName.string(),
                       zip_strerror(archive));
    zip_discard(archive);
    return false;
}

}  // namespace

bool ZipUtil::Unzip(const fs::path& zipFilePath, const fs::path& location) {
    int error = 0;
    zip_t* archive = zip_open(zipFilePath.string().c_str(), ZIP_RDONLY, &error);
    if (!archive) {
        engine::Log::Error("ZipUtil->Unzip: can NOT open [{0}] as an archive", zipFilePath.string());
        return false;
    }
    std::error_code ec;
    fs::create_directories(location, ec);
    // With links in the root resolved, IsInside can compare it component by component with each
    // resolved target.
    const fs::path root = fs::weakly_canonical(location, ec);
    if (ec || !fs::is_directory(root)) {
        engine::Log::Error("ZipUtil->Unzip: can NOT use [{0}] as the target folder", location.string());
        zip_discard(archive);
        return false;
    }

    bool all = true;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const auto index = static_cast<zip_uint64_t>(i);
        const char* rawName = zip_get_name(archive, index, 0);
        // A null name becomes an empty one, which ConfinedName refuses.
        const std::string_view name = rawName ? rawName : "";
        const std::optional<fs::path> relative = ConfinedName(name);
        // Resolve links already in the folder too: a link inside it must not carry a file out of it.
        const fs::path target = relative ? root / *relative : fs::path();
        // The order matters: without a relative name there is no target to resolve, and ec is
        // tested right after the call that sets it. A target that is itself a link is refused
        // wherever it points, because opening it would write through the link.
        const bool confined = relative && IsInside(fs::weakly_canonical(target, ec), root) && !ec &&
                              !fs::is_symlink(fs::symlink_status(target, ec));
        if (!confined) {
            engine::Log::Error("ZipUtil->Unzip: entry [{0}] would leave [{1}], NOT extracted", name, location.string());
            all = false;
            continue;
        }
        if (IsDirectoryEntry(name)) {
            fs::create_directories(target, ec);
            continue;
        }
        // An archive need not list a folder before its files, or at all, so parents are made on
        // demand. If that fails, WriteEntry cannot open the target and the entry is reported
        // there.
        fs::create_directories(target.parent_path(), ec);
        if (!WriteEntry(archive, index, target)) {
            engine::Log::Error("ZipUtil->Unzip: can NOT extract entry [{0}] of [{1}]", name, zipFilePath.string());
            all = false;
        }
    }
    zip_discard(archive);
    return all;
}

bool ZipUtil::Zip(const fs::path& zipFileName, const std::vector<fs::path>& files) {
    zip_t* archive = OpenForWriting(zipFileName, "Zip");
    if (!archive) return false;
    for (const fs::path& file : files) {
        // Folders are dropped, so a/x.png and b/x.png both become x.png and the later one stays. A
        // file that cannot be added does not change the return value.
        if (!fs::is_regular_file(file) || !AddFile(archive, file, file.filename().string()))
            engine::Log::Error("ZipUtil->Zip: can NOT add [{0}]", file.string());
    }
    return Finish(archive, zipFileName, "Zip");
}

std::optional<std::vector<std::string>> ZipUtil::ZipDirectoryContents(const fs::path& zipFileName,
                                                                      const fs::path& directoryPath) {
    std::error_code ec;
    // Checked before the archive is opened, so a wrong folder leaves an existing archive
    // untouched.
    if (!fs::is_directory(directoryPath, ec)) {
        engine::Log::Error("ZipUtil->ZipDirectoryContents: [{0}] is NOT a folder", directoryPath.string());
        return std::nullopt;
    }
    zip_t* archive = OpenForWriting(zipFileName, "ZipDirectoryContents");
    if (!archive) return std::nullopt;
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(directoryPath, ec)) {
        // Folders get no entry of their own, so empty ones are not recorded.
        if (!entry.is_regular_file()) continue;
        const std::string name = fs::relative(entry.path(), directoryPath, ec).generic_string();
        if (ec || name.empty()) continue;
        if (AddFile(archive, entry.path(), name))
            names.push_back(name);
        else
            engine::Log::Error("ZipUtil->ZipDirectoryContents: can NOT add [{0}]", entry.path().string());
    }
    // Names count only once the close has succeeded, since adding an entry merely queues it.
    if (!Finish(archive, zipFileName, "ZipDirectoryContents")) return std::nullopt;
    return names;
}
