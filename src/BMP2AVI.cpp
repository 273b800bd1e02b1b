/*
 * Writes uncompressed bitmaps into an AVI file directly, building the RIFF headers in memory and
 * patching them when the file ends. BeginFileAtRate writes the main header, then the stream header
 * with the first bitmap's format and the reserved header room, and opens a "movi" list. AddBitmap
 * appends each frame as a "00db" chunk, records its offset in a growing in-memory index and
 * inserts "JUNK" chunks at intervals. When a part would exceed its byte limit, MakeRoomFor closes
 * it with its indexes and starts an "AVIX" part whose index restarts at zero. EndFile patches
 * sizes and counts, either finishing the single RIFF with "idx1" or closing the last part and
 * writing the OpenDML headers. Most failures go through Discard, which closes and deletes the
 * file.
 */
#include "BMP2AVI.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "OpenDmlLayout.h"
#include "RiffBytes.h"
#include "platform/WinServices.h"

using namespace riffbytes;
using namespace opendml;

namespace {

// Flags for the main header and for each idx1 entry. Every stored frame gets KeyFrameFlag, since
// each one is a whole uncompressed picture.
constexpr std::uint32_t HasIndexFlag = 0x10;
constexpr std::uint32_t WasCaptureFileFlag = 0x10000;
constexpr std::uint32_t KeyFrameFlag = 0x10;
// Written into an ix00 header's type byte to mark it as an index of chunks.
constexpr std::uint8_t IndexOfChunks = 0x01;
// Index entries are formatted through a small fixed buffer, however long the recording.
constexpr std::int32_t IndexEntriesPerWrite = 4096;

// The main header's frame period, rounded to the nearest microsecond. The field keeps the low 32
// bits, so frame times in whole milliseconds give exactly frameTime * 1000 as they always have.
std::uint32_t MicrosecondsPerFrame(TStreamRate rate) {
    // For example, Rate 30000 and Scale 1001 give (1001000000 + 15000) / 30000 = 33367
    // microseconds. Rate must not be 0; BeginFileAtRate rejects that before calling this.
    std::uint64_t micro = (std::uint64_t{1000000} * rate.Scale + rate.Rate / 2) / rate.Rate;
    return static_cast<std::uint32_t>(micro);
}

// Memory is reserved and released with critical-error dialogs switched off, and the previous
// error mode is back afterwards whatever happened.
class QuietCriticalErrors {
  public:
    QuietCriticalErrors() : previous_(SetErrorMode(SEM_FAILCRITICALERRORS)) {}
    ~QuietCriticalErrors() { SetErrorMode(previous_); }
    QuietCriticalErrors(const QuietCriticalErrors&) = delete;
    QuietCriticalErrors& operator=(const QuietCriticalErrors&) = delete;

  private:
    UINT previous_;
};

}  // namespace

// Destroying an active creator finishes its file rather than deleting it.
TAVICreator::~TAVICreator() {
    EndFile(false);
}

// A write counts as failed unless every byte went out.
bool TAVICreator::WriteBytes(const void* data, std::size_t count) {
    return OutputFile.Write(data, count) == count;
}

// The gather write succeeds only when it reports the sum of all the piece lengths.
bool TAVICreator::WritePieces(const PlatformFile::Piece* pieces, std::size_t count) {
    std::size_t total = 0;
    for (std::size_t i = 0; i < count; ++i) total += pieces[i].count;
    return OutputFile.WriteGather(pieces, count) == total;
}

bool TAVICreator::WriteBytesAt(std::int64_t offset, const void* data, std::size_t count) {
    return OutputFile.WriteAt(offset, data, count) == count;
}

// Deletes the partial file and frees both the index and the staging buffer. Marking the creator
// inactive makes later AddBitmap calls return false and makes EndFile leave files alone.
void TAVICreator::Discard() {
    AbandonFile();
    {
        QuietCriticalErrors quiet;
        PixelStream.reset();
    }
    Active = false;
}

// Closes the output, deletes it and frees the index; clearing Active is left to the caller.
void TAVICreator::AbandonFile() {
    OutputFile.Close();
    PlatformFile::Delete(FileName);
    ReleaseIndex();
}

// Resets count and capacity even when no table is held, so a second call only repeats the reset;
// it always returns true.
bool TAVICreator::ReleaseIndex() {
    if (IndexEntries != nullptr) {
        QuietCriticalErrors quiet;
        std::free(IndexEntries);
    }
    IndexEntries = nullptr;
    IndexCapacity = 0;
    IndexCount = 0;
    return true;
}

// A failed reservation calls EndFile(true), which deletes an active file. In BeginFileAtRate
// nothing is active yet, so there it only frees the index.
bool TAVICreator::AllocateIndex(std::int32_t Capacity) {
    ReleaseIndex();
    {
        // Reserved, not touched: pages of the table cost nothing until frames fill them.
        QuietCriticalErrors quiet;
        IndexEntries = static_cast<TIndexRecord*>(
            std::malloc(static_cast<std::size_t>(Capacity) * sizeof(TIndexRecord)));
    }
    if (IndexEntries == nullptr) {
        IndexCount = 0;
        EndFile(true);
        return false;
    }
    IndexCapacity = Capacity;
    return true;
}

// Capacity doubles from at least 1024, so 1024 grows to 2048 and then 4096. A capacity past
// INT32_MAX or a failed realloc discards the recording; realloc leaves the old table in place, and
// Discard then frees it. Offsets are stored as 32-bit values.
bool TAVICreator::AddIndexEntry(std::int64_t Offset, std::uint32_t Size, FOURCC ChunkId) {
    if (IndexCount >= IndexCapacity) {
        // A long recording outgrows the reservation: the table grows instead of failing.
        std::int64_t grown = std::max<std::int64_t>(2 * std::int64_t{IndexCapacity}, 1024);
        TIndexRecord* larger = nullptr;
        if (grown <= INT32_MAX) {
            QuietCriticalErrors quiet;
            larger = static_cast<TIndexRecord*>(
                std::realloc(IndexEntries, static_cast<std::size_t>(grown) * sizeof(TIndexRecord)));
        }
        if (larger == nullptr) {
            Discard();
            return false;
        }
        IndexEntries = larger;
        IndexCapacity = static_cast<std::int32_t>(grown);
    }
    IndexEntries[IndexCount] = {static_cast<std::int32_t>(Offset), Size, ChunkId};
    ++IndexCount;
    return true;
}

// Whole milliseconds per frame: 1000 ticks per second over frameTime, so 40 gives 25 frames per
// second.
bool TAVICreator::BeginFile(const std::string& fileName, std::uint32_t frameTime,
                            std::int32_t quality, TBitmap* Bitmap, std::uint32_t expectedFrames) {
    return BeginFileAtRate(fileName, TStreamRate{1000, frameTime}, quality, Bitmap, expectedFrames);
}

bool TAVICreator::BeginFileAtRate(const std::string& fileName, TStreamRate rate,
                                  std::int32_t quality, TBitmap* Bitmap,
                                  std::uint32_t expectedFrames) {
    // Any file still open is finished first, and every per-file counter is reset before
    // validation, so a refused call leaves the creator inactive with fresh state.
    EndFile(false);
    FileName = fileName;
    FrameBytes = 0;
    FramesWritten = 0;
    Active = false;
    StreamRate = rate;
    MoviPos = 0;
    LastJunkEnd = 0;
    RiffStart = 0;
    FirstRiffFrames = 0;
    PartIndexes.clear();
    SuperIndexRoom = 0;

    // Refuses a zero rate (it would divide by zero in MicrosecondsPerFrame), a missing bitmap, and
    // empty or odd dimensions.
    if (rate.Rate == 0 || Bitmap == nullptr || Bitmap->Width() < 1 || Bitmap->Height() < 1 ||
        Bitmap->Width() % 2 != 0 || Bitmap->Height() % 2 != 0)
        return false;
    if (!AllocateIndex(Limits.IndexReservation)) return false;
    OutputFile = PlatformFile::Create(FileName);
    if (!OutputFile.IsOpen()) return false;

    // The RIFF and hdrl size fields stay 0 in the bytes written now. The in-memory image gets them
    // later and is rewritten at offset 0 when the file ends.
    std::memset(MainHeaderImage, 0, sizeof MainHeaderImage);
    std::uint8_t* main = MainHeaderImage;
    PutCode(main + 0, "RIFF");
    PutCode(main + 8, "AVI ");
    PutCode(main + 12, "LIST");
    PutCode(main + 20, "hdrl");
    PutCode(main + 24, "avih");
    Put32(main + 28, 56);
    Put32(main + 32, MicrosecondsPerFrame(rate));
    Put32(main + 44, HasIndexFlag | WasCaptureFileFlag);
    Put32(main + 56, 1);
    Put32(main + 64, static_cast<std::uint32_t>(Bitmap->Width()));
    Put32(main + 68, static_cast<std::uint32_t>(Bitmap->Height()));
    if (!WriteBytes(MainHeaderImage, sizeof MainHeaderImage)) {
        Discard();
        return false;
    }

    std::memset(StreamHeaderImage, 0, sizeof StreamHeaderImage);
    std::uint8_t* stream = StreamHeaderImage;
    PutCode(stream + 0, "LIST");
    Put32(stream + 4, 84);
    PutCode(stream + 8, "strl");
    PutCode(stream + 12, "strh");
    Put32(stream + 16, 64);
    PutCode(stream + 20, "vids");
    Put32(stream + 40, rate.Scale);
    Put32(stream + 44, rate.Rate);
    Put32(stream + 60, static_cast<std::uint32_t>(quality));

    // Sizes of the bitmap's device-independent header, colour table included, and of its pixels.
    // Both are read in full, but only the header is kept.
    DWORD headerSize = 0;
    DWORD imageSize = 0;
    GetDIBSizes(Bitmap->Handle(), headerSize, imageSize);
    if (headerSize < sizeof(BITMAPINFOHEADER) || imageSize == 0) {
        Discard();
        return false;
    }
    std::unique_ptr<std::uint8_t[]> header(new (std::nothrow) std::uint8_t[headerSize]);
    std::unique_ptr<std::uint8_t[]> image(new (std::nothrow) std::uint8_t[imageSize]);
    if (header == nullptr || image == nullptr ||
        !GetDIB(Bitmap->Handle(), Bitmap->Palette(), header.get(), image.get())) {
        Discard();
        return false;
    }
    image.reset();
    // FrameFormat is the reference every later frame is compared with in AddBitmap. Its
    // biSizeImage comes from GetDIBSizes, so the comparison uses the real pixel byte count.
    std::memcpy(&FrameFormat, header.get(), sizeof FrameFormat);
    FrameFormat.biSizeImage = imageSize;
    // The room SuperIndexRoomFor allows for the expected frame count is counted into the strl
    // list's length next to the format.
    SuperIndexRoom = SuperIndexRoomFor(expectedFrames, headerSize, imageSize);
    Put32(stream + 4, Get32(stream + 4) + headerSize + SuperIndexBytes(SuperIndexRoom));
    PutCode(stream + 84, "strf");
    Put32(stream + 88, headerSize);
    if (!WriteBytes(StreamHeaderImage, sizeof StreamHeaderImage)) {
        Discard();
        return false;
    }
    // The frames are stored as they are, whatever compression the bitmap reports.
    Put32(header.get() + offsetof(BITMAPINFOHEADER, biCompression), BI_RGB);
    if (!WriteBytes(header.get(), headerSize)) {
        Discard();
        return false;
    }
    header.reset();
    // Taken before WriteHeaderRoom writes the reserved space after the format.
    FormatEnd = OutputFile.Position();
    if (FormatEnd < 0 || !WriteHeaderRoom()) {
        Discard();
        return false;
    }

    HeaderEnd = OutputFile.Position();
    if (HeaderEnd < 0) {
        Discard();
        return false;
    }
    // hdrl's size counts from its type field at byte 20 up to HeaderEnd. Only the in-memory image
    // changes here.
    Put32(main + 16, static_cast<std::uint32_t>(HeaderEnd - 20));

    // The movi list's size stays 0 until its part is closed.
    PutCode(MoviListHeader, "LIST");
    Put32(MoviListHeader + 4, 0);
    if (!WriteBytes(MoviListHeader, sizeof MoviListHeader)) {
        Discard();
        return false;
    }
    // The position of the list's "movi" type; list sizes are measured from here.
    MoviPos = OutputFile.Position();
    std::uint8_t moviType[4];
    PutCode(moviType, "movi");
    if (MoviPos < 0 || !WriteBytes(moviType, sizeof moviType)) {
        Discard();
        return false;
    }
    FirstMoviPos = MoviPos;
    {
        QuietCriticalErrors quiet;
        // The staging buffer for device-dependent frames exists only while a file is active, and
        // AddBitmap refuses to run without it.
        PixelStream.emplace();
    }
    Active = true;
    return true;
}

bool TAVICreator::ReadFramePixels(TBitmap* Bitmap, FramePixels& frame) {
    DIBSECTION section{};
    int filled = GetObjectA(Bitmap->Handle(), sizeof section, &section);
    if (filled == 0) return false;
    // A full DIBSECTION answer with pixel memory means a DIB section. An ordinary bitmap fills
    // only the smaller BITMAP part.
    if (filled == static_cast<int>(sizeof section) && section.dsBm.bmBits != nullptr) {
        // Written straight from the section: copying a frame first would cost as much again as
        // the file write itself.
        frame.data = static_cast<const std::uint8_t*>(section.dsBm.bmBits);
        frame.size = section.dsBmih.biSizeImage;
        frame.format = section.dsBmih;
        return true;
    }
    // A device-dependent bitmap has no pixel memory of its own to read: its device-independent
    // form, the same form the file's format was taken from, is staged in PixelStream.
    DWORD headerSize = 0;
    DWORD imageSize = 0;
    GetDIBSizes(Bitmap->Handle(), headerSize, imageSize);
    if (headerSize < sizeof frame.format || imageSize == 0) return false;
    ConversionHeader.resize(headerSize);
    std::vector<std::uint8_t>& pixels = *PixelStream;
    pixels.resize(imageSize);
    if (!GetDIB(Bitmap->Handle(), Bitmap->Palette(), ConversionHeader.data(), pixels.data()))
        return false;
    std::memcpy(&frame.format, ConversionHeader.data(), sizeof frame.format);
    frame.data = pixels.data();
    frame.size = imageSize;
    return true;
}

// The order matters. Room is made first, which may start a new part and reset the index; then the
// offset is taken and indexed relative to RiffStart; only then is the chunk written.
bool TAVICreator::AddBitmap(TBitmap* Bitmap) {
    if (!Active || Bitmap == nullptr || !PixelStream) return false;
    FramePixels frame;
    if (!ReadFramePixels(Bitmap, frame)) return false;
    const BITMAPINFOHEADER& format = frame.format;
    std::uint32_t size = frame.size;
    // Players read every frame with the format of the first: a frame of another size or depth
    // would turn the rest of the movie into noise, so the recording fails visibly instead.
    if (format.biWidth != FrameFormat.biWidth || format.biHeight != FrameFormat.biHeight ||
        format.biBitCount != FrameFormat.biBitCount || size != FrameFormat.biSizeImage) {
        Discard();
        return false;
    }
    // Chunks are padded to an even length, so 7201 pixel bytes take 8 + 7201 + 1 = 7210 bytes in
    // the file while the chunk header and index record 7201.
    std::uint32_t pad = size & 1;
    if (!MakeRoomFor(std::int64_t{8} + size + pad)) return false;

    std::int64_t at = OutputFile.Position();
    if (at < 0) {
        Discard();
        return false;
    }
    // A failing AddIndexEntry has already discarded the recording.
    if (!AddIndexEntry(at - RiffStart, size, Code("00db"))) return false;
    std::uint8_t chunkHeader[8];
    PutCode(chunkHeader, "00db");
    Put32(chunkHeader + 4, size);
    const std::uint8_t zero = 0;
    // Header, pixels and pad byte leave in one system call.
    const PlatformFile::Piece pieces[] = {
        {chunkHeader, sizeof chunkHeader}, {frame.data, size}, {&zero, pad}};
    if (!WritePieces(pieces, 3)) {
        Discard();
        return false;
    }
    FrameBytes += 8 + size + pad;
    FramesWritten += 1;

    std::int64_t end = OutputFile.Position();
    if (end < 0) {
        Discard();
        return false;
    }
    // Once more than JunkSpacing bytes have passed since the last JUNK chunk, a minimal one goes
    // in. Empty text gives length 1, padded to 2, which is 10 bytes with its header.
    if (end - LastJunkEnd > JunkSpacing && !WriteJunkChunk("", 1)) return false;
    // From Limits.WarningPosition onward, every frame sounds a short beep.
    if (static_cast<std::uint64_t>(end) >= Limits.WarningPosition) Beep(1500, 5);
    return true;
}

bool TAVICreator::WriteJunkChunk(const std::string& Text, std::int32_t MinSize) {
    // The length is the text plus its NUL, raised to MinSize and padded to even; "ab" with MinSize
    // 8 gives length 8 with zeros after the text. If allocation fails, the filler is skipped and
    // success reported; if the write fails, the recording is discarded.
    std::int64_t length = static_cast<std::int64_t>(Text.size()) + 1;
    if (MinSize > length) length = MinSize;
    std::int64_t padded = (length + 1) & ~std::int64_t{1};
    std::unique_ptr<std::uint8_t[]> data;
    {
        QuietCriticalErrors quiet;
        data.reset(new (std::nothrow) std::uint8_t[padded]);
    }
    if (data == nullptr) return true;
    std::uint8_t chunkHeader[8];
    PutCode(chunkHeader, "JUNK");
    Put32(chunkHeader + 4, static_cast<std::uint32_t>(length));
    std::memset(data.get(), 0, padded);
    std::memcpy(data.get(), Text.c_str(), Text.size() + 1);
    const PlatformFile::Piece pieces[] = {{chunkHeader, sizeof chunkHeader},
                                          {data.get(), static_cast<std::size_t>(padded)}};
    bool written = WritePieces(pieces, 2);
    std::int64_t end = written ? OutputFile.Position() : -1;
    {
        QuietCriticalErrors quiet;
        data.reset();
    }
    if (end < 0) {
        Discard();
        return false;
    }
    LastJunkEnd = end;
    return true;
}

bool TAVICreator::FitsPart(bool first, std::int64_t used, std::int64_t chunkBytes,
                           std::int64_t entries) const {
    // The part must still hold this frame, the "JUNK" chunk that may follow it and the part's
    // index with this frame's entry. The first part keeps both its indexes: "idx1" and, should
    // the recording go on, "ix00".
    if (first)
        return used + chunkBytes + JunkChunkBytes + Idx1HeaderBytes + entries * Idx1EntryBytes +
                   StandardIndexHeaderBytes + entries * StandardIndexEntryBytes <=
               Limits.FirstRiffBytes;
    return used + chunkBytes + JunkChunkBytes + StandardIndexHeaderBytes +
               entries * StandardIndexEntryBytes <=
           Limits.ExtensionRiffBytes;
}

// Tests the current part with IndexCount + 1 entries. When the part is full it is closed, the
// first with ix00 and idx1 and later ones with ix00 only, and an AVIX part begins. The chunk must
// then fit there, or the recording is discarded.
bool TAVICreator::MakeRoomFor(std::int64_t chunkBytes) {
    std::int64_t at = OutputFile.Position();
    if (at < 0) {
        Discard();
        return false;
    }
    auto fits = [&](std::int64_t position) {
        return FitsPart(RiffStart == 0, position - RiffStart, chunkBytes, IndexCount + 1);
    };
    if (fits(at)) return true;
    bool closed = RiffStart == 0 ? CloseFirstRiff() : CloseExtensionRiff();
    if (closed && BeginExtensionRiff()) {
        at = OutputFile.Position();
        // A frame larger than a whole part cannot be stored at all.
        if (at >= 0 && fits(at)) return true;
    }
    Discard();
    return false;
}

// Each entry holds the chunk id, the key-frame flag, the offset and the size. The offsets are from
// the file start, because RiffStart is 0 in the first part.
bool TAVICreator::WriteIndexChunk() {
    std::uint8_t header[8];
    PutCode(header, "idx1");
    Put32(header + 4, static_cast<std::uint32_t>(Idx1EntryBytes * IndexCount));
    if (!WriteBytes(header, sizeof header)) return false;
    auto block = std::make_unique<std::uint8_t[]>(IndexEntriesPerWrite * Idx1EntryBytes);
    for (std::int32_t first = 0; first < IndexCount; first += IndexEntriesPerWrite) {
        std::int32_t count = std::min(IndexEntriesPerWrite, IndexCount - first);
        for (std::int32_t i = 0; i < count; ++i) {
            const TIndexRecord& record = IndexEntries[first + i];
            std::uint8_t* entry = block.get() + i * Idx1EntryBytes;
            Put32(entry, record.ChunkId);
            Put32(entry + 4, KeyFrameFlag);
            Put32(entry + 8, static_cast<std::uint32_t>(record.Offset));
            Put32(entry + 12, record.Size);
        }
        if (!WriteBytes(block.get(), count * Idx1EntryBytes)) return false;
    }
    return true;
}

// The header holds the entry size in 32-bit fields (2), the index-of-chunks type, the entry count,
// the chunk id and the base offset RiffStart. The chunk's position, byte size and count are kept
// in PartIndexes for the headers written when the file ends.
bool TAVICreator::WriteStandardIndexChunk() {
    std::uint8_t header[StandardIndexHeaderBytes] = {};
    PutCode(header, "ix00");
    Put32(header + 4, static_cast<std::uint32_t>(StandardIndexHeaderBytes - 8 +
                                                 StandardIndexEntryBytes * IndexCount));
    Put16(header + 8, 2);
    header[11] = IndexOfChunks;
    Put32(header + 12, static_cast<std::uint32_t>(IndexCount));
    PutCode(header + 16, "00db");
    Put64(header + 20, static_cast<std::uint64_t>(RiffStart));
    std::int64_t at = OutputFile.Position();
    if (at < 0 || !WriteBytes(header, sizeof header)) return false;
    PartIndexes.push_back({at,
                           static_cast<std::uint32_t>(StandardIndexHeaderBytes +
                                                      StandardIndexEntryBytes * IndexCount),
                           static_cast<std::uint32_t>(IndexCount)});
    auto block = std::make_unique<std::uint8_t[]>(IndexEntriesPerWrite * StandardIndexEntryBytes);
    for (std::int32_t first = 0; first < IndexCount; first += IndexEntriesPerWrite) {
        std::int32_t count = std::min(IndexEntriesPerWrite, IndexCount - first);
        for (std::int32_t i = 0; i < count; ++i) {
            const TIndexRecord& record = IndexEntries[first + i];
            std::uint8_t* entry = block.get() + i * StandardIndexEntryBytes;
            // Points at the chunk's data; a clear top bit marks a key frame.
            Put32(entry, static_cast<std::uint32_t>(record.Offset + 8));
            Put32(entry + 4, record.Size);
        }
        if (!WriteBytes(block.get(), count * StandardIndexEntryBytes)) return false;
    }
    return true;
}

bool TAVICreator::CloseFirstRiff() {
    // ix00 is written first, so moviEnd, taken after it, keeps ix00 inside the movi list while
    // idx1 follows the list and ends the RIFF.
    if (IndexCount > 0 && !WriteStandardIndexChunk()) return false;
    std::int64_t moviEnd = OutputFile.Position();
    FirstIdx1Pos = moviEnd;
    if (moviEnd < 0 || (IndexCount > 0 && !WriteIndexChunk())) return false;
    std::int64_t riffEnd = OutputFile.Position();
    if (riffEnd < 0) return false;
    // The RIFF size counts from byte 8, and the movi size from its type field at MoviPos.
    Put32(MoviListHeader + 4, static_cast<std::uint32_t>(moviEnd - MoviPos));
    Put32(MainHeaderImage + 4, static_cast<std::uint32_t>(riffEnd - 8));
    if (!WriteBytesAt(MoviPos - 8, MoviListHeader, sizeof MoviListHeader) ||
        !WriteBytesAt(4, MainHeaderImage + 4, 4))
        return false;
    // Kept for PatchCounts, which reports the first part's frames in the main header.
    FirstRiffFrames = FramesWritten;
    return true;
}

bool TAVICreator::CloseExtensionRiff() {
    // Here ix00 stays inside the movi list, which runs to the end of the part.
    if (IndexCount > 0 && !WriteStandardIndexChunk()) return false;
    std::int64_t riffEnd = OutputFile.Position();
    if (riffEnd < 0) return false;
    std::uint8_t riffSize[4];
    Put32(riffSize, static_cast<std::uint32_t>(riffEnd - RiffStart - 8));
    Put32(MoviListHeader + 4, static_cast<std::uint32_t>(riffEnd - MoviPos));
    return WriteBytesAt(RiffStart + 4, riffSize, sizeof riffSize) &&
           WriteBytesAt(MoviPos - 8, MoviListHeader, sizeof MoviListHeader);
}

bool TAVICreator::BeginExtensionRiff() {
    // Writes a 24-byte AVIX part header whose sizes stay 0 until the part is closed; "movi" sits
    // at start + 20. IndexCount restarts so that this part's index covers only its own frames,
    // while the table keeps its capacity.
    std::int64_t start = OutputFile.Position();
    std::uint8_t headers[24] = {};
    PutCode(headers, "RIFF");
    PutCode(headers + 8, "AVIX");
    PutCode(headers + 12, "LIST");
    PutCode(headers + 20, "movi");
    if (start < 0 || !WriteBytes(headers, sizeof headers)) return false;
    RiffStart = start;
    MoviPos = start + 20;
    Put32(MoviListHeader + 4, 0);
    IndexCount = 0;
    return true;
}

void TAVICreator::PatchCounts() {
    // Bytes per second at the stream's own rate, rounded to nearest with ties to even.
    double perSecond =
        static_cast<double>(FrameBytes) / FramesWritten * StreamRate.Rate / StreamRate.Scale;
    double rounded = std::nearbyint(perSecond);
    Put32(MainHeaderImage + 36,
          rounded >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<std::uint32_t>(rounded));
    // The main header gets the first part's frames when there is more than one part; the stream
    // header gets all frames.
    Put32(MainHeaderImage + 48, FirstRiffFrames != 0 ? FirstRiffFrames : FramesWritten);
    Put32(StreamHeaderImage + 52, FramesWritten);
}

bool TAVICreator::FinishSingleRiff() {
    // idx1 follows the movi list. With frames, the RIFF size comes from the final file size and
    // both header images are rewritten at the start; without frames, only the movi size is
    // patched.
    std::int64_t moviEnd = OutputFile.Position();
    if (moviEnd < 0) return false;
    if (IndexCount > 0 && !WriteIndexChunk()) return false;
    if (FramesWritten != 0 && StreamRate.Scale != 0) {
        if (!OutputFile.Seek(0)) return false;
        std::int64_t fileSize = OutputFile.Size();
        if (fileSize < 0) return false;
        Put32(MainHeaderImage + 4, static_cast<std::uint32_t>(fileSize - 8));
        PatchCounts();
        if (!WriteBytes(MainHeaderImage, sizeof MainHeaderImage) || !OutputFile.Seek(88) ||
            !WriteBytes(StreamHeaderImage, sizeof StreamHeaderImage))
            return false;
    }
    Put32(MoviListHeader + 4, static_cast<std::uint32_t>(moviEnd - MoviPos));
    return OutputFile.Seek(MoviPos - 8) && WriteBytes(MoviListHeader, sizeof MoviListHeader);
}

bool TAVICreator::FinishExtendedFile() {
    // The last part is closed like any extension part; the OpenDML headers are written before the
    // two header images are rewritten.
    if (!CloseExtensionRiff()) return false;
    if (FramesWritten == 0 || StreamRate.Scale == 0) return true;
    PatchCounts();
    if (!WriteOpenDmlHeaders()) return false;
    return WriteBytesAt(0, MainHeaderImage, sizeof MainHeaderImage) &&
           WriteBytesAt(88, StreamHeaderImage, sizeof StreamHeaderImage);
}

// Returns true only when a file was finished and closed. An inactive creator just frees its index,
// and discard deletes the file instead of finishing it.
bool TAVICreator::EndFile(bool discard) {
    if (PixelStream) {
        QuietCriticalErrors quiet;
        PixelStream.reset();
    }
    if (!Active) {
        ReleaseIndex();
        return false;
    }
    if (discard) {
        AbandonFile();
        Active = false;
        return false;
    }
    bool finished = RiffStart == 0 ? FinishSingleRiff() : FinishExtendedFile();
    // A file that cannot be closed cleanly may have lost bytes: it is not kept either.
    if (!finished || !OutputFile.Close()) {
        Discard();
        return false;
    }
    ReleaseIndex();
    Active = false;
    return true;
}
