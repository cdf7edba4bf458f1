#pragma once
// Deep copies of values through a binary or an XML archive (cereal underneath). A type takes part with a member
// `template <class Archive> void serialize(Archive& archive)` (or a save/load pair) that hands each field to the
// archive, named with ArchiveField so the XML form reads:
//
//     template <class Archive>
//     void serialize(Archive& archive) { archive(engine::ArchiveField("values", values)); }
//
// Strings, vectors and shared pointers of such types take part as they are.
#include "engine/archive/ArchiveField.h"

#include <cereal/archives/binary.hpp>
#include <cereal/archives/xml.hpp>
#include <cereal/types/memory.hpp>
#include <cereal/types/string.hpp>
#include <cereal/types/vector.hpp>

#include <sstream>

namespace engine {

enum class ArchiveKind { Binary, Xml };

// The value written to an archive of that kind and read back into a new one. Throws what the archive throws
// (a std::exception) when the value cannot be written or read back.
template <typename T>
T RoundTripThroughArchive(const T& value, ArchiveKind kind) {
    std::stringstream stream;
    T copy{};
    const auto roundTrip = [&]<typename Out, typename In>() {
        {
            Out out(stream);
            out(value);
        }
        stream.seekg(0);
        In in(stream);
        in(copy);
    };
    if (kind == ArchiveKind::Binary)
        roundTrip.template operator()<cereal::BinaryOutputArchive, cereal::BinaryInputArchive>();
    else
        roundTrip.template operator()<cereal::XMLOutputArchive, cereal::XMLInputArchive>();
    return copy;
}

}  // namespace engine
