// Video for Windows as the components call it: the installable compression manager (ICInfo,
// ICOpen, ICSendMessage, ...), the AVI file services (AVIFileOpen, AVIFileCreateStream,
// AVIMakeCompressedStream, ...) and the text-to-code conversion of the multimedia I/O services.
// Behind them sit FFmpeg's encoders and its AVI muxer.
//
// Handles are opaque pointers to objects of this stand-in, reference counted as COM objects are:
// AVIFileOpen, AVIFileCreateStream and AVIMakeCompressedStream hand out one reference; a stream
// keeps its file (and a compressed stream its source stream) referenced until it is released, so
// the release order does not matter. The last release of a file writes its headers and index and
// closes it; a file whose writing failed is deleted instead, so that no incomplete file is left
// looking complete. A handle that was never handed out or is already fully released is refused
// with AVIERR_BADHANDLE / ICERR_BADHANDLE / 0 rather than crashing.
//
// None of these calls sets the thread's last error code: every failure is in the result.
//
// Record sizes: ICINFO (568), AVISTREAMINFOA (140) and BITMAPINFOHEADER (40) have the 32-bit
// layouts. AVICOMPRESSOPTIONS holds two pointers, so on this 64-bit platform it is 56 bytes
// rather than 44 (same fields, same order, natural alignment).
#pragma once

#include <cstdint>

#include "platform/WinTypes.h"

using WCHAR = char16_t;
using ULONG = std::uint32_t;
using HRESULT = std::int32_t;
using LRESULT = std::intptr_t;
using DWORD_PTR = std::uintptr_t;
using HWND = void*;

namespace vfw {
class CompressorInstance;
class AviFileObject;
class AviStreamObject;
}  // namespace vfw

using HIC = vfw::CompressorInstance*;
using PAVIFILE = vfw::AviFileObject*;
using PAVISTREAM = vfw::AviStreamObject*;

// A file handler class (only "no handler class", a null pointer, is supported).
struct CLSID;

constexpr FOURCC mmioFOURCC(char c0, char c1, char c2, char c3) {
    return static_cast<FOURCC>(static_cast<BYTE>(c0)) |
           static_cast<FOURCC>(static_cast<BYTE>(c1)) << 8 |
           static_cast<FOURCC>(static_cast<BYTE>(c2)) << 16 |
           static_cast<FOURCC>(static_cast<BYTE>(c3)) << 24;
}

// ---- Multimedia I/O -------------------------------------------------------------------------

constexpr UINT MMIO_TOUPPER = 0x0010;

// Code of the first four characters of text (fewer when it is shorter), filled up with spaces.
// The case is kept unless flags holds MMIO_TOUPPER. A null text gives four spaces.
FOURCC mmioStringToFOURCCA(const char* text, UINT flags);
inline FOURCC mmioStringToFOURCC(const char* text, UINT flags) {
    return mmioStringToFOURCCA(text, flags);
}

// ---- Installable compression manager --------------------------------------------------------

constexpr FOURCC ICTYPE_VIDEO = mmioFOURCC('v', 'i', 'd', 'c');

constexpr UINT ICMODE_COMPRESS = 1;
constexpr UINT ICMODE_DECOMPRESS = 2;
constexpr UINT ICMODE_FASTDECOMPRESS = 3;
constexpr UINT ICMODE_QUERY = 4;
constexpr UINT ICMODE_FASTCOMPRESS = 5;
constexpr UINT ICMODE_DRAW = 8;

constexpr UINT ICM_USER = 0x4000;
constexpr UINT ICM_RESERVED = 0x5000;
constexpr UINT ICM_GETINFO = ICM_RESERVED + 2;
constexpr UINT ICM_CONFIGURE = ICM_RESERVED + 10;  // 20490
constexpr UINT ICM_ABOUT = ICM_RESERVED + 11;
constexpr UINT ICM_COMPRESS_QUERY = ICM_USER + 6;  // 16390

// Second parameter of ICM_CONFIGURE / ICM_ABOUT when only asking whether a dialog exists
// (the first parameter is then -1).
constexpr DWORD ICMF_CONFIGURE_QUERY = 0x01;
constexpr DWORD ICMF_ABOUT_QUERY = 0x01;

constexpr LRESULT ICERR_OK = 0;
constexpr LRESULT ICERR_UNSUPPORTED = -1;
constexpr LRESULT ICERR_BADFORMAT = -2;
constexpr LRESULT ICERR_MEMORY = -3;
constexpr LRESULT ICERR_INTERNAL = -4;
constexpr LRESULT ICERR_BADFLAGS = -5;
constexpr LRESULT ICERR_BADPARAM = -6;
constexpr LRESULT ICERR_BADSIZE = -7;
constexpr LRESULT ICERR_BADHANDLE = -8;
constexpr LRESULT ICERR_ERROR = -100;
constexpr LRESULT ICERR_BADBITDEPTH = -200;
constexpr LRESULT ICERR_BADIMAGESIZE = -201;

// ICINFO.dwFlags: what a compressor can do.
constexpr DWORD VIDCF_QUALITY = 0x0001;         // honours a quality setting
constexpr DWORD VIDCF_CRUNCH = 0x0002;          // can aim at a data rate
constexpr DWORD VIDCF_TEMPORAL = 0x0004;        // has frames that depend on earlier ones
constexpr DWORD VIDCF_COMPRESSFRAMES = 0x0008;  // takes a key-frame interval

constexpr DWORD ICVERSION = 0x0104;

struct ICINFO {
    DWORD dwSize;
    DWORD fccType;
    DWORD fccHandler;
    DWORD dwFlags;
    DWORD dwVersion;
    DWORD dwVersionICM;
    WCHAR szName[16];
    WCHAR szDescription[128];
    WCHAR szDriver[128];
};
static_assert(sizeof(ICINFO) == 568);

// Information on the compressor of type fccType (ICTYPE_VIDEO, or 0 for any) that is either
// installed at index fccHandler (0, 1, 2, ...) or has handler code fccHandler. Fills the whole
// record; returns TRUE, or FALSE when there is no such compressor (the record is left alone).
BOOL ICInfo(DWORD fccType, DWORD fccHandler, ICINFO* lpicinfo);

// Opens the compressor with this handler code (compared without regard to case) in mode
// ICMODE_COMPRESS, ICMODE_FASTCOMPRESS or ICMODE_QUERY; there are no decompressors.
// Returns the instance, or null.
HIC ICOpen(DWORD fccType, DWORD fccHandler, UINT wMode);

// Copies up to cb bytes of the instance's ICINFO; returns the number of bytes copied, 0 for a
// bad instance.
LRESULT ICGetInfo(HIC hic, ICINFO* picinfo, DWORD cb);

// Messages understood:
//  ICM_COMPRESS_QUERY (input BITMAPINFOHEADER*, output BITMAPINFOHEADER* or 0): ICERR_OK when
//    the compressor takes frames of that format, else ICERR_BADFORMAT (ICERR_BADPARAM without
//    an input header). Compressors take uncompressed (BI_RGB) frames of 8 bits with a colour
//    table, 16 (5-5-5), 24 or 32 bits, of a size their encoder accepts (Cinepak and Video 1
//    multiples of 4, x264 and Xvid even sizes, ...); an output header must name the
//    compressor's code and the same size.
//  ICM_CONFIGURE (-1, ICMF_CONFIGURE_QUERY): ICERR_OK when the compressor has a settings dialog,
//    else ICERR_UNSUPPORTED.
//  ICM_CONFIGURE (owner window, 0): shows the settings dialog modally, owned by that window, and
//    returns ICERR_OK once it is closed; the choice is remembered for the rest of the run and
//    used by the next compressed stream with this compressor. Without a window layer (no
//    dialog provider installed, see EncoderSettings.h) nothing is shown. With the Qt dialog
//    (qt/CompressorSettingsDialog.h) the owner window handle is the owning QWidget*.
//  ICM_ABOUT (-1, ICMF_ABOUT_QUERY): ICERR_UNSUPPORTED (no about boxes).
//  ICM_GETINFO (ICINFO*, size): as ICGetInfo.
// Anything else answers ICERR_UNSUPPORTED; a bad instance ICERR_BADHANDLE.
LRESULT ICSendMessage(HIC hic, UINT msg, DWORD_PTR dw1, DWORD_PTR dw2);

// An instance of a compressor of type fccType that can compress lpbiIn (into lpbiOut, when
// given), opened in mode wFlags (ICMODE_COMPRESS or ICMODE_FASTCOMPRESS). With a handler code
// only that compressor is tried; with 0 the first that accepts. Returns null when none does.
HIC ICLocate(DWORD fccType, DWORD fccHandler, const BITMAPINFOHEADER* lpbiIn,
             const BITMAPINFOHEADER* lpbiOut, WORD wFlags);

// Closes an instance: ICERR_OK, or ICERR_BADHANDLE.
LRESULT ICClose(HIC hic);

// ---- AVI file services ----------------------------------------------------------------------

constexpr FOURCC streamtypeVIDEO = mmioFOURCC('v', 'i', 'd', 's');
constexpr FOURCC streamtypeAUDIO = mmioFOURCC('a', 'u', 'd', 's');

constexpr WORD WAVE_FORMAT_PCM = 0x0001;
constexpr WORD WAVE_FORMAT_MPEGLAYER3 = 0x0055;

// The 18-byte wave format record of "strf" chunks and audio stream formats.
#pragma pack(push, 2)
struct WAVEFORMATEX {
    WORD wFormatTag;
    WORD nChannels;
    DWORD nSamplesPerSec;
    DWORD nAvgBytesPerSec;
    WORD nBlockAlign;  // bytes of one sample of all channels (PCM)
    WORD wBitsPerSample;
    WORD cbSize;  // bytes of format data following the record
};
#pragma pack(pop)
static_assert(sizeof(WAVEFORMATEX) == 18);

// AVIFileOpen modes. Only creating a file for writing is provided (OF_CREATE with OF_WRITE or
// OF_READWRITE; 4097 is OF_CREATE | OF_WRITE); share flags are ignored.
constexpr UINT OF_READ = 0x0000;
constexpr UINT OF_WRITE = 0x0001;
constexpr UINT OF_READWRITE = 0x0002;
constexpr UINT OF_SHARE_EXCLUSIVE = 0x0010;
constexpr UINT OF_SHARE_DENY_WRITE = 0x0020;
constexpr UINT OF_SHARE_DENY_READ = 0x0030;
constexpr UINT OF_SHARE_DENY_NONE = 0x0040;
constexpr UINT OF_CREATE = 0x1000;

constexpr DWORD AVIIF_KEYFRAME = 0x00000010;

// AVICOMPRESSOPTIONS.dwFlags
constexpr DWORD AVICOMPRESSF_INTERLEAVE = 0x00000001;
constexpr DWORD AVICOMPRESSF_DATARATE = 0x00000002;   // dwBytesPerSecond holds a data rate
constexpr DWORD AVICOMPRESSF_KEYFRAMES = 0x00000004;  // dwKeyFrameEvery holds an interval
constexpr DWORD AVICOMPRESSF_VALID = 0x00000008;      // the record is filled in

constexpr HRESULT MakeAviError(int code) {
    return static_cast<HRESULT>(0x80040000u | static_cast<std::uint32_t>(0x4000 + code));
}
constexpr HRESULT AVIERR_OK = 0;
constexpr HRESULT AVIERR_UNSUPPORTED = MakeAviError(101);     // 0x80044065
constexpr HRESULT AVIERR_BADFORMAT = MakeAviError(102);       // 0x80044066
constexpr HRESULT AVIERR_MEMORY = MakeAviError(103);          // 0x80044067
constexpr HRESULT AVIERR_INTERNAL = MakeAviError(104);        // 0x80044068
constexpr HRESULT AVIERR_BADFLAGS = MakeAviError(105);        // 0x80044069
constexpr HRESULT AVIERR_BADPARAM = MakeAviError(106);        // 0x8004406A
constexpr HRESULT AVIERR_BADSIZE = MakeAviError(107);         // 0x8004406B
constexpr HRESULT AVIERR_BADHANDLE = MakeAviError(108);       // 0x8004406C
constexpr HRESULT AVIERR_FILEREAD = MakeAviError(109);        // 0x8004406D
constexpr HRESULT AVIERR_FILEWRITE = MakeAviError(110);       // 0x8004406E
constexpr HRESULT AVIERR_FILEOPEN = MakeAviError(111);        // 0x8004406F
constexpr HRESULT AVIERR_COMPRESSOR = MakeAviError(112);      // 0x80044070
constexpr HRESULT AVIERR_NOCOMPRESSOR = MakeAviError(113);    // 0x80044071
constexpr HRESULT AVIERR_READONLY = MakeAviError(114);        // 0x80044072
constexpr HRESULT AVIERR_NODATA = MakeAviError(115);          // 0x80044073
constexpr HRESULT AVIERR_BUFFERTOOSMALL = MakeAviError(116);  // 0x80044074
constexpr HRESULT AVIERR_CANTCOMPRESS = MakeAviError(117);    // 0x80044075
constexpr HRESULT AVIERR_USERABORT = MakeAviError(198);       // 0x800440C6
constexpr HRESULT AVIERR_ERROR = MakeAviError(199);           // 0x800440C7

struct RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};

struct AVISTREAMINFOA {
    DWORD fccType;
    DWORD fccHandler;
    DWORD dwFlags;
    DWORD dwCaps;
    WORD wPriority;
    WORD wLanguage;
    DWORD dwScale;
    DWORD dwRate;  // dwRate / dwScale samples per second
    DWORD dwStart;
    DWORD dwLength;
    DWORD dwInitialFrames;
    DWORD dwSuggestedBufferSize;
    DWORD dwQuality;  // 0 to 10000, or -1 for the compressor's default
    DWORD dwSampleSize;
    RECT rcFrame;
    DWORD dwEditCount;
    DWORD dwFormatChangeCount;
    char szName[64];
};
static_assert(sizeof(AVISTREAMINFOA) == 140);
using AVISTREAMINFO = AVISTREAMINFOA;

// 56 bytes here (44 on 32-bit Windows): lpFormat and lpParms are 64-bit pointers.
struct AVICOMPRESSOPTIONS {
    DWORD fccType;
    DWORD fccHandler;
    DWORD dwKeyFrameEvery;   // with AVICOMPRESSF_KEYFRAMES: at most this many frames apart
    DWORD dwQuality;         // 0 to 10000, or -1 for the compressor's default
    DWORD dwBytesPerSecond;  // with AVICOMPRESSF_DATARATE: target data rate
    DWORD dwFlags;
    void* lpFormat;  // audio: the WAVEFORMATEX to compress into; video: not used, the format
                     // comes from AVIStreamSetFormat
    DWORD cbFormat;
    void* lpParms;  // driver state: not used, settings come from the settings dialog
    DWORD cbParms;
    DWORD dwInterleaveEvery;
};

// Kept for callers written against the services; there is nothing to set up or tear down, and
// files still open stay open.
void AVIFileInit();
void AVIFileExit();

// Creates (truncates) the file and opens it for writing. AVIERR_FILEOPEN when it cannot be
// created, AVIERR_UNSUPPORTED for a reading mode or a handler class, AVIERR_BADPARAM for null
// arguments. *ppfile is set to null on failure.
HRESULT AVIFileOpenA(PAVIFILE* ppfile, const char* szFile, UINT uMode, const CLSID* lpHandler);
inline HRESULT AVIFileOpen(PAVIFILE* ppfile, const char* szFile, UINT uMode,
                           const CLSID* lpHandler) {
    return AVIFileOpenA(ppfile, szFile, uMode, lpHandler);
}

ULONG AVIFileAddRef(PAVIFILE pfile);
// Returns the remaining count (0 also for a bad handle). At 0 the file is completed and closed,
// or deleted when its writing failed.
ULONG AVIFileRelease(PAVIFILE pfile);

// A stream in a file whose writing has not started. A video stream (fccType streamtypeVIDEO)
// has the frame rate dwRate / dwScale, the frame size rcFrame and the name szName; an audio
// stream (streamtypeAUDIO) has dwRate / dwScale blocks per second of dwSampleSize bytes (for
// PCM: the sample rate times the block size, over the block size). Other types give
// AVIERR_UNSUPPORTED; dwRate or dwScale 0 give AVIERR_BADPARAM.
HRESULT AVIFileCreateStreamA(PAVIFILE pfile, PAVISTREAM* ppavi, const AVISTREAMINFOA* psi);
inline HRESULT AVIFileCreateStream(PAVIFILE pfile, PAVISTREAM* ppavi, const AVISTREAMINFOA* psi) {
    return AVIFileCreateStreamA(pfile, ppavi, psi);
}

// A stream that compresses every frame written to it with the compressor lpOptions->fccHandler
// into psSource. Over an audio stream (lpOptions->fccType streamtypeAUDIO) it encodes the PCM
// written to it into lpOptions->lpFormat, a WAVEFORMATEX: WAVE_FORMAT_MPEGLAYER3 (through
// LAME) at nAvgBytesPerSec; other tags give AVIERR_NOCOMPRESSOR. Key frames at most dwKeyFrameEvery
// apart (with AVICOMPRESSF_KEYFRAMES); quality dwQuality; a data rate from dwBytesPerSecond (with
// AVICOMPRESSF_DATARATE); settings chosen in the compressor's dialog take precedence.
// AVIERR_NOCOMPRESSOR when the compressor is not installed; AVIERR_UNSUPPORTED with a handler
// class.
HRESULT AVIMakeCompressedStream(PAVISTREAM* ppsCompressed, PAVISTREAM psSource,
                                const AVICOMPRESSOPTIONS* lpOptions, const CLSID* pclsidHandler);

// Sets the input frame format of a compressed stream (at position 0, once): a BITMAPINFOHEADER
// of an uncompressed device-independent bitmap followed by its colour table. AVIERR_BADFORMAT
// when the compressor cannot take it; AVIERR_COMPRESSOR when the encoder cannot be started.
// A plain video stream takes a 24- or 32-bit uncompressed format (BI_RGB, bottom-up) and
// stores frames as they come ("DIB "); a plain audio stream takes 16-bit PCM, a compressed
// audio stream 16-bit PCM of the rate and channels of its target; AVIERR_BADFORMAT otherwise.
HRESULT AVIStreamSetFormat(PAVISTREAM pavi, LONG lPos, const void* lpFormat, LONG cbFormat);

// Compresses one frame (lSamples 1, cbBuffer exactly the format's image size: rows bottom-up,
// or top-down for a negative height, each padded to 4 bytes) and appends it: lStart must be the
// next position (0, 1, 2, ...), as a compressor works through frames in order. dwFlags is
// accepted and ignored: the compressor decides which frames are key frames. Results:
// AVIERR_BADSIZE for a buffer of another size, AVIERR_BADPARAM for another position,
// AVIERR_BADFORMAT before a format was set, AVIERR_COMPRESSOR when the encoder fails,
// AVIERR_FILEWRITE when the file cannot be written. The counts receive 1 and the compressed
// size when given. A plain stream from AVIFileCreateStream takes frames directly once its
// format is set (AVIERR_BADFORMAT before), unless a compressed stream feeds it
// (AVIERR_UNSUPPORTED). Audio streams take lSamples blocks of PCM (cbBuffer = lSamples times
// the block size) at lStart, the next block position; each write is one chunk of the file,
// and chunks of all streams are interleaved in time order.
//
// Any failure of AVIStreamSetFormat or AVIStreamWrite on a compressed stream means a frame is
// missing from the file, so the file is deleted at its last release instead of being completed.
HRESULT AVIStreamWrite(PAVISTREAM pavi, LONG lStart, LONG lSamples, const void* lpBuffer,
                       LONG cbBuffer, DWORD dwFlags, LONG* plSampWritten, LONG* plBytesWritten);

ULONG AVIStreamAddRef(PAVISTREAM pavi);
// Returns the remaining count (0 also for a bad handle).
ULONG AVIStreamRelease(PAVISTREAM pavi);
