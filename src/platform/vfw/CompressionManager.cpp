// The installable compression manager over the compressor catalogue, and the multimedia I/O
// text-to-code conversion.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/vfw/CompressorCatalogue.h"
#include "platform/vfw/EncoderSettings.h"
#include "platform/vfw/HandleTable.h"
#include "platform/vfw/Vfw.h"

namespace vfw {

// A handle's state is only the compressor it was opened on. The reference points into
// InstalledCompressors, which is built once and never changed afterwards, so it stays valid for
// the life of the program.
class CompressorInstance {
  public:
    explicit CompressorInstance(const InstalledCompressor& compressor) : compressor_(compressor) {}
    const InstalledCompressor& Compressor() const { return compressor_; }

  private:
    const InstalledCompressor& compressor_;
};

namespace {

// Guards instances; every Add, Find and Remove on the table takes this lock.
std::mutex lock;
HandleTable<CompressorInstance> instances;

bool IsVideoCompressorType(DWORD type) {
    // OR-ing with 0x20202020 lowercases each ASCII letter byte, so 'VIDC' and 'vidc' both match; a
    // type of 0 stands for any type.
    return type == 0 || (type | 0x20202020u) == ICTYPE_VIDEO;
}

bool IsCompressMode(UINT mode) {
    return mode == ICMODE_COMPRESS || mode == ICMODE_FASTCOMPRESS;
}

HIC OpenInstance(const InstalledCompressor& compressor) {
    std::lock_guard guard(lock);
    return instances.Add(std::make_shared<CompressorInstance>(compressor));
}

// Returns a shared pointer, so an instance in use by one call stays alive even if ICClose removes
// it from the table in the meantime.
std::shared_ptr<CompressorInstance> FindInstance(HIC hic) {
    std::lock_guard guard(lock);
    return instances.Find(hic);
}

LRESULT CopyInfo(const CompressorInstance& instance, ICINFO* target, DWORD size) {
    if (target == nullptr) return 0;
    ICINFO info = InfoOf(instance.Compressor());
    // Copies no more than the caller's buffer holds and returns the number of bytes copied, for
    // example 100 for a 100-byte buffer.
    std::size_t n = std::min<std::size_t>(size, sizeof info);
    std::memcpy(target, &info, n);
    return static_cast<LRESULT>(n);
}

std::string NarrowText(const WCHAR* text, std::size_t capacity) {
    std::string narrow;
    // Stops at the first NUL or at capacity, and characters beyond ASCII become '?'.
    for (std::size_t i = 0; i < capacity && text[i] != u'\0'; ++i)
        narrow += static_cast<char>(text[i] < 0x80 ? text[i] : u'?');
    return narrow;
}

LRESULT Configure(const CompressorInstance& instance, DWORD_PTR owner, DWORD_PTR flags) {
    const CompressorEntry& entry = *instance.Compressor().entry;
    // An owner of -1 or the query flag asks only whether a settings dialog exists.
    bool query = owner == static_cast<DWORD_PTR>(-1) || (flags & ICMF_CONFIGURE_QUERY) != 0;
    // This check comes before the query test, so a compressor without settings also answers
    // queries with ICERR_UNSUPPORTED.
    if (!HasSettings(entry)) return ICERR_UNSUPPORTED;
    if (query) return ICERR_OK;

    ICINFO info = InfoOf(instance.Compressor());
    SettingsDialogRequest request;
    request.owner = reinterpret_cast<HWND>(owner);
    request.code = entry.code;
    request.name = NarrowText(info.szName, std::size(info.szName));
    request.description = NarrowText(info.szDescription, std::size(info.szDescription));
    request.hasQuality = entry.quality != QualityScale::None;
    request.hasKeyFrames = entry.keyFrames != KeyFrameControl::None;
    request.hasBitRate = entry.bitRate;
    request.presets.assign(entry.presets.begin(), entry.presets.end());
    // The dialog starts from the values last stored for this handler code.
    request.current = RememberedSettings(entry.code);
    ShowSettingsDialog(request);
    return ICERR_OK;
}

}  // namespace
}  // namespace vfw

using namespace vfw;

FOURCC mmioStringToFOURCCA(const char* text, UINT flags) {
    char code[4] = {' ', ' ', ' ', ' '};
    // Shorter text keeps the space padding: "ab" gives 'a','b',' ',' ', and null text gives four
    // spaces.
    for (int i = 0; text != nullptr && i < 4 && text[i] != '\0'; ++i) {
        code[i] = (flags & MMIO_TOUPPER) != 0
                      ? static_cast<char>(std::toupper(static_cast<unsigned char>(text[i])))
                      : text[i];
    }
    return mmioFOURCC(code[0], code[1], code[2], code[3]);
}

BOOL ICInfo(DWORD fccType, DWORD fccHandler, ICINFO* lpicinfo) {
    if (lpicinfo == nullptr || !IsVideoCompressorType(fccType)) return 0;
    const auto& installed = InstalledCompressors();
    const InstalledCompressor* compressor =
        fccHandler < installed.size() ? &installed[fccHandler] : FindCompressor(fccHandler);
    if (compressor == nullptr) return 0;
    *lpicinfo = InfoOf(*compressor);
    return 1;
}

HIC ICOpen(DWORD fccType, DWORD fccHandler, UINT wMode) {
    // Only compression and query opens are served; decompression modes get no handle.
    if (!IsVideoCompressorType(fccType) || (!IsCompressMode(wMode) && wMode != ICMODE_QUERY))
        return nullptr;
    const InstalledCompressor* compressor = FindCompressor(fccHandler);
    return compressor == nullptr ? nullptr : OpenInstance(*compressor);
}

LRESULT ICGetInfo(HIC hic, ICINFO* picinfo, DWORD cb) {
    auto instance = FindInstance(hic);
    return instance == nullptr ? 0 : CopyInfo(*instance, picinfo, cb);
}

LRESULT ICSendMessage(HIC hic, UINT msg, DWORD_PTR dw1, DWORD_PTR dw2) {
    auto instance = FindInstance(hic);
    if (instance == nullptr) return ICERR_BADHANDLE;
    switch (msg) {
        case ICM_COMPRESS_QUERY:
            return QueryCompress(instance->Compressor(),
                                 reinterpret_cast<const BITMAPINFOHEADER*>(dw1),
                                 reinterpret_cast<const BITMAPINFOHEADER*>(dw2));
        case ICM_CONFIGURE:
            return Configure(*instance, dw1, dw2);
        case ICM_GETINFO:
            return CopyInfo(*instance, reinterpret_cast<ICINFO*>(dw1), static_cast<DWORD>(dw2));
        default:
            return ICERR_UNSUPPORTED;
    }
}

HIC ICLocate(DWORD fccType, DWORD fccHandler, const BITMAPINFOHEADER* lpbiIn,
             const BITMAPINFOHEADER* lpbiOut, WORD wFlags) {
    // wFlags is read as a mode here, so only compression requests are located.
    if (!IsVideoCompressorType(fccType) || !IsCompressMode(wFlags) || lpbiIn == nullptr)
        return nullptr;
    // A named handler must itself accept the formats; no other compressor is tried in its place.
    if (fccHandler != 0) {
        const InstalledCompressor* compressor = FindCompressor(fccHandler);
        if (compressor == nullptr || QueryCompress(*compressor, lpbiIn, lpbiOut) != ICERR_OK)
            return nullptr;
        return OpenInstance(*compressor);
    }
    // Without a handler, the first installed compressor in catalogue order that accepts the
    // formats is opened.
    for (const InstalledCompressor& compressor : InstalledCompressors())
        if (QueryCompress(compressor, lpbiIn, lpbiOut) == ICERR_OK) return OpenInstance(compressor);
    return nullptr;
}

LRESULT ICClose(HIC hic) {
    std::lock_guard guard(lock);
    // Remove yields null for a handle not in the table, so ICERR_BADHANDLE is returned, also for a
    // second close of the same handle.
    return instances.Remove(hic) == nullptr ? ICERR_BADHANDLE : ICERR_OK;
}
