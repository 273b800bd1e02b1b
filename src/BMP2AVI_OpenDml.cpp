// The direct writer's super index and extended header, for recordings that go on past the first
// RIFF. They belong in the header region, between the format chunk and the first "movi" list:
// room for them is kept there from the start when the recording is announced as long, and made
// at the end otherwise.
#include <algorithm>
#include <cstring>
#include <vector>

#include "BMP2AVI.h"
#include "OpenDmlLayout.h"
#include "RiffBytes.h"

using namespace riffbytes;
using namespace opendml;

namespace {

// Headers up to the first frame chunk: RIFF, hdrl, avih, strl, strh and strf headers, movi list.
constexpr std::int64_t FixedHeaderBytes = 180 + 12;
constexpr std::int64_t ExtensionHeaderBytes = 24;
// Entries kept beyond the estimate, so that a slightly longer recording still finds room.
constexpr std::uint32_t SpareSuperIndexEntries = 1;
constexpr std::uint32_t MaxSuperIndexEntries = 1 << 16;
constexpr std::uint8_t IndexOfIndexes = 0x00;
constexpr std::uint32_t KeyFrameFlag = 0x10;
constexpr std::size_t MoveBlockBytes = 1 << 20;

void PutJunkHeader(std::uint8_t* at, std::int64_t chunkBytes) {
    PutCode(at, "JUNK");
    Put32(at + 4, static_cast<std::uint32_t>(chunkBytes - 8));
}

bool ReadAt(PlatformFile& file, std::int64_t offset, void* data, std::size_t count) {
    return file.Seek(offset) && file.Read(data, count) == count;
}

}  // namespace

std::uint32_t TAVICreator::SuperIndexRoomFor(std::uint32_t expectedFrames, std::int64_t formatBytes,
                                             std::uint32_t imageBytes) const {
    if (expectedFrames == 0) return 0;
    // The first RIFF is laid out as the frames will be, so that a recording that fits it is
    // written exactly as if it had not been announced.
    std::int64_t chunk = 8 + std::int64_t{imageBytes} + (imageBytes & 1);
    std::int64_t position = FixedHeaderBytes + formatBytes;
    std::int64_t lastJunkEnd = 0;
    std::int64_t firstFrames = 0;
    while (firstFrames < expectedFrames && FitsPart(true, position, chunk, firstFrames + 1)) {
        position += chunk;
        ++firstFrames;
        if (position - lastJunkEnd > JunkSpacing) {
            position += JunkChunkBytes;
            lastJunkEnd = position;
        }
    }
    if (firstFrames == expectedFrames) return 0;
    // Further parts are counted with a "JUNK" chunk after every frame, so that the estimate of
    // the frames a part holds errs low and the number of parts high.
    std::int64_t partFrames =
        (Limits.ExtensionRiffBytes - ExtensionHeaderBytes - StandardIndexHeaderBytes) /
        (chunk + JunkChunkBytes + StandardIndexEntryBytes);
    // Frames that fit no part fail the recording anyway.
    if (partFrames <= 0) return 0;
    std::int64_t later = expectedFrames - firstFrames;
    std::int64_t parts = 1 + (later + partFrames - 1) / partFrames + SpareSuperIndexEntries;
    return static_cast<std::uint32_t>(std::min<std::int64_t>(parts, MaxSuperIndexEntries));
}

bool TAVICreator::WriteHeaderRoom() {
    if (SuperIndexRoom == 0) return true;
    std::int64_t indexBytes = SuperIndexBytes(SuperIndexRoom);
    std::vector<std::uint8_t> room(static_cast<std::size_t>(indexBytes + OdmlListBytes), 0);
    PutJunkHeader(room.data(), indexBytes);
    PutJunkHeader(room.data() + indexBytes, OdmlListBytes);
    return WriteBytes(room.data(), room.size());
}

bool TAVICreator::WriteOpenDmlHeaders() {
    if (PartIndexes.empty()) return true;
    std::uint32_t entries =
        std::max(SuperIndexRoom, static_cast<std::uint32_t>(PartIndexes.size()));
    std::int64_t indexBytes = SuperIndexBytes(entries);
    std::int64_t needed = indexBytes + OdmlListBytes;
    if (HeaderEnd - FormatEnd < needed) {
        bool made = false;
        if (!MakeHeaderRoom(needed, made)) return false;
        // Without room the file stays as readers that scan the parts one by one take it.
        if (!made) return true;
    }

    std::vector<std::uint8_t> region(static_cast<std::size_t>(HeaderEnd - FormatEnd), 0);
    std::uint8_t* index = region.data();
    PutCode(index, "indx");
    Put32(index + 4, static_cast<std::uint32_t>(indexBytes - 8));
    Put16(index + 8, 4);
    index[11] = IndexOfIndexes;
    Put32(index + 12, static_cast<std::uint32_t>(PartIndexes.size()));
    PutCode(index + 16, "00db");
    for (std::size_t i = 0; i < PartIndexes.size(); ++i) {
        std::uint8_t* entry = index + SuperIndexHeaderBytes + SuperIndexEntryBytes * i;
        Put64(entry, static_cast<std::uint64_t>(PartIndexes[i].Offset));
        Put32(entry + 8, PartIndexes[i].Bytes);
        Put32(entry + 12, PartIndexes[i].Frames);
    }
    std::uint8_t* odml = index + indexBytes;
    PutCode(odml, "LIST");
    Put32(odml + 4, static_cast<std::uint32_t>(OdmlListBytes - 8));
    PutCode(odml + 8, "odml");
    PutCode(odml + 12, "dmlh");
    Put32(odml + 16, static_cast<std::uint32_t>(DmlhDataBytes));
    Put32(odml + 20, FramesWritten);
    std::int64_t rest = static_cast<std::int64_t>(region.size()) - needed;
    if (rest > 0) PutJunkHeader(odml + OdmlListBytes, rest);
    if (!WriteBytesAt(FormatEnd, region.data(), region.size())) return false;

    std::uint32_t formatBytes = Get32(StreamHeaderImage + 88);
    Put32(StreamHeaderImage + 4, static_cast<std::uint32_t>(84 + formatBytes + indexBytes));
    Put32(MainHeaderImage + 16, static_cast<std::uint32_t>(HeaderEnd - 20));
    return true;
}

// The room comes from the "JUNK" chunks at the start of the first "movi" list: the frames before
// them move on by the chunks' size, in file order, and the list begins that much later. Only the
// first RIFF's index entries of the moved frames change; nothing after them moves.
bool TAVICreator::MakeHeaderRoom(std::int64_t needed, bool& made) {
    made = false;
    PlatformFile reader = PlatformFile::OpenRead(FileName, false);
    if (!reader.IsOpen()) return true;

    struct Run {
        std::int64_t Start, Length;
    };
    struct Frame {
        std::int64_t Offset;
        std::uint32_t Size;
    };
    std::vector<Run> runs;
    std::vector<Frame> frames;
    std::int64_t room = HeaderEnd - FormatEnd;
    std::int64_t runStart = FirstMoviPos + 4;
    std::int64_t end = -1;
    for (std::int64_t at = runStart; at + 8 <= FirstIdx1Pos && end < 0;) {
        std::uint8_t header[8];
        if (!ReadAt(reader, at, header, sizeof header)) return true;
        std::uint32_t size = Get32(header + 4);
        std::int64_t length = 8 + std::int64_t{size} + (size & 1);
        if (Get32(header) == Code("JUNK")) {
            runs.push_back({runStart, at - runStart});
            room += length;
            runStart = at + length;
            // What is left over must hold a "JUNK" chunk of its own.
            if (room == needed || room >= needed + 8) end = at + length;
        } else if (Get32(header) == Code("00db")) {
            frames.push_back({at, size});
        } else {
            break;
        }
        at += length;
    }
    if (end < 0) return true;

    std::vector<std::uint8_t> block(MoveBlockBytes);
    std::vector<std::int64_t> shifts(runs.size());
    std::int64_t destination = end;
    for (std::size_t r = runs.size(); r-- > 0;) {
        destination -= runs[r].Length;
        shifts[r] = destination - runs[r].Start;
        // From the tail on: each block lands past what is still to be read.
        for (std::int64_t left = runs[r].Length; left > 0;) {
            std::size_t count =
                static_cast<std::size_t>(std::min<std::int64_t>(left, block.size()));
            left -= static_cast<std::int64_t>(count);
            if (!ReadAt(reader, runs[r].Start + left, block.data(), count) ||
                !WriteBytesAt(destination + left, block.data(), count))
                return false;
        }
    }

    std::int64_t moviPos = destination - 4;
    std::uint8_t moviHeader[12];
    PutCode(moviHeader, "LIST");
    Put32(moviHeader + 4, static_cast<std::uint32_t>(FirstIdx1Pos - moviPos));
    PutCode(moviHeader + 8, "movi");
    if (!WriteBytesAt(moviPos - 8, moviHeader, sizeof moviHeader)) return false;

    std::vector<std::uint8_t> idx1(frames.size() * Idx1EntryBytes);
    std::vector<std::uint8_t> ix00(frames.size() * StandardIndexEntryBytes);
    std::size_t run = 0;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        while (frames[i].Offset >= runs[run].Start + runs[run].Length) ++run;
        std::int64_t offset = frames[i].Offset + shifts[run];
        std::uint8_t* entry = idx1.data() + i * Idx1EntryBytes;
        PutCode(entry, "00db");
        Put32(entry + 4, KeyFrameFlag);
        Put32(entry + 8, static_cast<std::uint32_t>(offset));
        Put32(entry + 12, frames[i].Size);
        // The first part's standard index counts from the file's start, to the chunk's data.
        Put32(ix00.data() + i * StandardIndexEntryBytes, static_cast<std::uint32_t>(offset + 8));
        Put32(ix00.data() + i * StandardIndexEntryBytes + 4, frames[i].Size);
    }
    if (!WriteBytesAt(FirstIdx1Pos + Idx1HeaderBytes, idx1.data(), idx1.size()) ||
        !WriteBytesAt(PartIndexes.front().Offset + StandardIndexHeaderBytes, ix00.data(),
                      ix00.size()))
        return false;
    HeaderEnd = moviPos - 8;
    made = true;
    return true;
}
