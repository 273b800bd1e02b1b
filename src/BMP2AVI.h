// The direct writer of uncompressed AVI files: headers taken from the first bitmap, one "00db"
// chunk per frame, the index kept in memory and appended at the end, header counts patched in
// place. Every operation answers with a Boolean and raises nothing for bitmap or file errors;
// once writing has failed, the output file no longer exists.
//
// Long recordings: the first RIFF ("AVI ", with its "idx1" index) is closed before any of its
// sizes or offsets could pass 2^31 - 1, and the recording goes on in "RIFF AVIX" parts of at
// most 1 GiB (OpenDML). Every part, the first included, then carries a standard "ix00" index
// inside its "movi" list; a super index ("indx") in the stream list points at all of them, and an
// "odml" list holds the total frame count. Readers that know only the first RIFF find its frames
// through "idx1" and the main header, which count the first RIFF alone; the stream header's
// length counts every frame. A recording announced as long keeps room for the super index in
// its headers from the start; one that grows long unannounced makes that room when it is
// finished, by moving its first frames a few bytes on into the space of the "JUNK" chunks
// between them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/Graphics.h"
#include "platform/PlatformFile.h"
#include "platform/WinTypes.h"

// Index records reserved up front for each recording; more are added when a recording needs them.
constexpr std::int32_t MaxIndexEntries = 1000000;
// A "JUNK" chunk follows a frame once the file has grown by more than this since the last one.
constexpr std::int32_t JunkSpacing = 20000;
// From this file offset on, every frame added sounds a short warning beep.
constexpr std::uint32_t SizeWarningPosition = 2000000000;
// The first RIFF, its index included, ends at or before this offset so that every 32-bit field
// of it stays below 2^31.
constexpr std::int64_t MaxFirstRiffBytes = 0x7FFFFFFF;
// Each continuation part ("RIFF AVIX") is at most this long, as common writers and players keep it.
constexpr std::int64_t MaxExtensionRiffBytes = 0x40000000;

// A video stream's pace as AVI headers keep it: Rate / Scale frames per second.
struct TStreamRate {
    std::uint32_t Rate = 1000;
    std::uint32_t Scale = 40;
};

// One frame chunk as the index remembers it; the offset counts from the start of the RIFF part
// holding the chunk (the file's start for the first one) and points at the chunk's code.
struct TIndexRecord {
    std::int32_t Offset;
    std::uint32_t Size;
    FOURCC ChunkId;
};
static_assert(sizeof(TIndexRecord) == 12);

// Where the writer cuts a recording; smaller values let tests reach the boundaries quickly.
struct TAVILimits {
    std::int64_t FirstRiffBytes = MaxFirstRiffBytes;
    std::int64_t ExtensionRiffBytes = MaxExtensionRiffBytes;
    std::int32_t IndexReservation = MaxIndexEntries;
    std::uint64_t WarningPosition = SizeWarningPosition;
};

class TAVICreator {
  public:
    TAVICreator() = default;
    explicit TAVICreator(const TAVILimits& limits) : Limits(limits) {}
    // A file still being written is finished, so that no recorded frame is lost.
    ~TAVICreator();
    TAVICreator(const TAVICreator&) = delete;
    TAVICreator& operator=(const TAVICreator&) = delete;

    // Finishes any earlier file, then creates fileName and writes its headers with the format of
    // Bitmap (not written as a frame). Width and height must be even and at least 1.
    // expectedFrames, when the caller knows it, tells whether the recording will outgrow the
    // first RIFF; 0 for unknown. A recording that stays within the first RIFF is written the
    // same either way unless it was announced as longer.
    bool BeginFile(const std::string& fileName, std::uint32_t frameTime, std::int32_t quality,
                   TBitmap* Bitmap, std::uint32_t expectedFrames = 0);
    // The same at an exact rate; a frame time of t ms is the rate 1000 / t, and gives the same
    // file. Rate and scale must both be at least 1.
    bool BeginFileAtRate(const std::string& fileName, TStreamRate rate, std::int32_t quality,
                         TBitmap* Bitmap, std::uint32_t expectedFrames = 0);
    // Appends Bitmap's pixels as the next frame. A bitmap whose description cannot be read is
    // skipped (false, the file goes on); one of another size or depth than the first fails the
    // recording, and the file is deleted.
    bool AddBitmap(TBitmap* Bitmap);
    // With discard false: writes the index, patches the headers and closes; true on success.
    // With discard true: closes and deletes the file; always false.
    bool EndFile(bool discard);

    bool IsActive() const { return Active; }

  private:
    bool WriteJunkChunk(const std::string& Text, std::int32_t MinSize);
    bool AddIndexEntry(std::int64_t Offset, std::uint32_t Size, FOURCC ChunkId);
    bool AllocateIndex(std::int32_t Capacity);
    void AbandonFile();
    bool ReleaseIndex();

    bool WriteBytes(const void* data, std::size_t count);
    bool WritePieces(const PlatformFile::Piece* pieces, std::size_t count);
    bool WriteBytesAt(std::int64_t offset, const void* data, std::size_t count);
    void Discard();
    struct FramePixels {
        const std::uint8_t* data = nullptr;
        std::uint32_t size = 0;
        BITMAPINFOHEADER format{};
    };
    bool ReadFramePixels(TBitmap* Bitmap, FramePixels& frame);
    bool FitsPart(bool first, std::int64_t used, std::int64_t chunkBytes,
                  std::int64_t entries) const;
    bool MakeRoomFor(std::int64_t chunkBytes);
    bool WriteIndexChunk();
    bool WriteStandardIndexChunk();
    bool CloseFirstRiff();
    bool CloseExtensionRiff();
    bool BeginExtensionRiff();
    bool FinishSingleRiff();
    bool FinishExtendedFile();
    void PatchCounts();
    // Entries of super index room the announced recording needs; 0 when it fits the first RIFF.
    std::uint32_t SuperIndexRoomFor(std::uint32_t expectedFrames, std::int64_t formatBytes,
                                    std::uint32_t imageBytes) const;
    bool WriteHeaderRoom();
    bool WriteOpenDmlHeaders();
    bool MakeHeaderRoom(std::int64_t needed, bool& made);

    TAVILimits Limits;
    std::int32_t IndexCount = 0;
    std::int32_t IndexCapacity = 0;
    TIndexRecord* IndexEntries = nullptr;
    bool Active = false;
    std::string FileName;
    PlatformFile OutputFile;
    std::uint64_t FrameBytes = 0;
    std::uint32_t FramesWritten = 0;
    TStreamRate StreamRate{};
    std::optional<std::vector<std::uint8_t>> PixelStream;
    std::uint8_t MainHeaderImage[88] = {};
    std::uint8_t MoviListHeader[8] = {};
    std::int64_t MoviPos = 0;
    std::int64_t LastJunkEnd = 0;
    std::int64_t HeaderEnd = 0;
    std::uint8_t StreamHeaderImage[92] = {};
    // File offset of the RIFF part being written: 0 for the first, else its "RIFF AVIX" header.
    std::int64_t RiffStart = 0;
    // Frames in the first RIFF, known once it has been closed.
    std::uint32_t FirstRiffFrames = 0;
    // One standard index per RIFF part that holds frames, as the super index lists them.
    struct PartIndex {
        std::int64_t Offset;  // of the "ix00" chunk
        std::uint32_t Bytes;  // the whole chunk, header included
        std::uint32_t Frames;
    };
    std::vector<PartIndex> PartIndexes;
    // Super index entries the header region has room for (0: no room kept), and where that
    // room begins: right after the format chunk.
    std::uint32_t SuperIndexRoom = 0;
    std::int64_t FormatEnd = 0;
    // Where the first RIFF's "movi" list type and its "idx1" chunk are.
    std::int64_t FirstMoviPos = 0;
    std::int64_t FirstIdx1Pos = 0;
    // The first bitmap's format, with the image size every frame must have.
    BITMAPINFOHEADER FrameFormat{};
    // Holds a device-dependent bitmap's header while its pixels are staged in PixelStream.
    std::vector<std::uint8_t> ConversionHeader;
};
