// Sizes of the index and padding chunks of the direct writer's files: the "idx1" index of the
// first RIFF and what an OpenDML recording adds, the standard index of each RIFF part ("ix00"),
// the super index of the stream ("indx") and the extended header ("odml" list with "dmlh").
#pragma once

#include <cstdint>

namespace opendml {

// A "JUNK" chunk as the direct writer puts it between frames.
constexpr std::int64_t JunkChunkBytes = 10;
constexpr std::int64_t Idx1HeaderBytes = 8;
constexpr std::int64_t Idx1EntryBytes = 16;
constexpr std::int64_t StandardIndexHeaderBytes = 32;
constexpr std::int64_t StandardIndexEntryBytes = 8;
constexpr std::int64_t SuperIndexHeaderBytes = 32;
constexpr std::int64_t SuperIndexEntryBytes = 16;
// "LIST" n "odml", then "dmlh" n and its 248 data bytes, of which only the first word (the
// total frame count) is in use.
constexpr std::int64_t DmlhDataBytes = 248;
constexpr std::int64_t OdmlListBytes = 12 + 8 + DmlhDataBytes;

constexpr std::int64_t SuperIndexBytes(std::int64_t entries) {
    return entries == 0 ? 0 : SuperIndexHeaderBytes + SuperIndexEntryBytes * entries;
}

}  // namespace opendml
