#pragma once
// ZIP files, read entry by entry or written file by file. The names inside an archive are the archive's own:
// whoever extracts decides where an entry may go.
//
//     if (auto archive = engine::ZipReader::Open("photos.zip"))
//         for (size_t i = 0; i < archive->EntryCount(); ++i) archive->ExtractEntry(i, folder / archive->EntryName(i));
//
//     engine::ZipWriter out("photos.zip");             // replaces the file when it is closed
//     out.AddFile("shot.png", "2027/shot.png");
//     std::string error;
//     if (!out.Close(error)) ...
#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>

struct zip;

namespace engine {

class ZipReader {
public:
    // Null when the file cannot be opened as an archive.
    [[nodiscard]] static std::unique_ptr<ZipReader> Open(const std::filesystem::path& file);
    ~ZipReader();
    ZipReader(const ZipReader&) = delete;
    ZipReader& operator=(const ZipReader&) = delete;

    [[nodiscard]] size_t EntryCount() const;
    // As stored: may be empty, absolute or climb out with "..". A folder's entry ends with a separator.
    [[nodiscard]] std::string EntryName(size_t index) const;
    // Writes the entry's bytes to `target` (replacing it); false when it cannot be read or written.
    bool ExtractEntry(size_t index, const std::filesystem::path& target) const;

private:
    explicit ZipReader(zip* archive) : m_archive(archive) {}
    zip* m_archive;
};

class ZipWriter {
public:
    // Nothing is written until Close; IsOpen() is false when the file cannot be created.
    explicit ZipWriter(const std::filesystem::path& file);
    ~ZipWriter();  // an archive not closed is discarded
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;

    [[nodiscard]] bool IsOpen() const { return m_archive != nullptr; }
    // Adds a file's contents under `name` ('/' separated, UTF-8); false, archive unchanged, when it cannot.
    bool AddFile(const std::filesystem::path& file, const std::string& name);
    // Writes the archive; false with the reason in `error` when it could not.
    bool Close(std::string& error);

private:
    zip* m_archive = nullptr;
};

}  // namespace engine
