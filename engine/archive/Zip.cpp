/*
 * Reads and writes zip archives through libzip. Open returns a reader only when libzip opened the
 * file, so the reader uses its handle unchecked, while a writer may hold null and tests for it.
 * Added files are only recorded until Close writes the archive; destroying an unclosed writer
 * discards them.
 */
#include "engine/archive/Zip.h"

#include <zip.h>

#include <fstream>

namespace engine {

std::unique_ptr<ZipReader> ZipReader::Open(const std::filesystem::path& file) {
    int error = 0;
    zip_t* archive = zip_open(file.string().c_str(), ZIP_RDONLY, &error);
    if (!archive) return nullptr;
    return std::unique_ptr<ZipReader>(new ZipReader(archive));
}

ZipReader::~ZipReader() {
    zip_discard(m_archive);
}

size_t ZipReader::EntryCount() const {
    const zip_int64_t count = zip_get_num_entries(m_archive, 0);
    return count > 0 ? static_cast<size_t>(count) : 0;
}

std::string ZipReader::EntryName(size_t index) const {
    const char* name = zip_get_name(m_archive, static_cast<zip_uint64_t>(index), 0);
    return name ? name : "";
}

bool ZipReader::ExtractEntry(size_t index, const std::filesystem::path& target) const {
    zip_file_t* file = zip_fopen_index(m_archive, static_cast<zip_uint64_t>(index), 0);
    if (!file) return false;
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    char buffer[64 * 1024];
    bool ok = static_cast<bool>(out);
    while (ok) {
        const zip_int64_t read = zip_fread(file, buffer, sizeof buffer);
        if (read < 0) ok = false;
        // 0 marks the end of the entry and leaves ok true.
        if (read <= 0) break;
        out.write(buffer, static_cast<std::streamsize>(read));
        ok = static_cast<bool>(out);
    }
    zip_fclose(file);
    return ok;
}

ZipWriter::ZipWriter(const std::filesystem::path& file) {
    int error = 0;
    m_archive = zip_open(file.string().c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
}

ZipWriter::~ZipWriter() {
    if (m_archive) zip_discard(m_archive);
}

bool ZipWriter::AddFile(const std::filesystem::path& file, const std::string& name) {
    if (!m_archive) return false;
    // The length -1 means up to the end of the file. libzip reads the data during Close, so the
    // file must still exist then.
    zip_source_t* source = zip_source_file(m_archive, file.string().c_str(), 0, -1);
    if (!source) return false;
    if (zip_file_add(m_archive, name.c_str(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) < 0) {
        // The archive takes over the source only on success; after a failure it must be freed
        // here.
        zip_source_free(source);
        return false;
    }
    return true;
}

bool ZipWriter::Close(std::string& error) {
    if (!m_archive) {
        error = "the archive was never opened";
        return false;
    }
    if (zip_close(m_archive) == 0) {
        m_archive = nullptr;
        return true;
    }
    // A failed zip_close leaves the handle open, so the message must be read before the discard
    // frees it.
    error = zip_strerror(m_archive);
    zip_discard(m_archive);
    m_archive = nullptr;
    return false;
}

}  // namespace engine
