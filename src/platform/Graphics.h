// The bitmap and canvas of the desktop UI library, as far as the components use them: a bitmap
// whose pixels live as a device-independent section in directly addressable memory (rows
// bottom-up, each padded to 4 bytes, BGR(A) order, a colour table for 8 bits or fewer), a
// canvas that can be locked and drawn on, and the device-independent bitmap queries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/PixelMemory.h"
#include "platform/WinTypes.h"

enum TPixelFormat : std::uint8_t {
    pfDevice,
    pf1bit,
    pf4bit,
    pf8bit,
    pf15bit,
    pf16bit,
    pf24bit,
    pf32bit,
    pfCustom
};

// Bits per pixel of each pixel format's device-independent form (a device-dependent bitmap
// is kept in the screen's 32-bit form; pfCustom has none).
int BitsPerPixelOf(TPixelFormat format);

// A colour as the UI library spells it: 0x00BBGGRR.
using TColor = std::uint32_t;
constexpr TColor clBlack = 0x000000;
constexpr TColor clWhite = 0xFFFFFF;

struct TRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
};
inline TRect Rect(int left, int top, int right, int bottom) {
    return {left, top, right, bottom};
}

class TBitmap;

class TCanvas {
  public:
    explicit TCanvas(TBitmap& owner) : owner_(owner) {}
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;

    // Locks are recursive and per canvas, as the UI library's are.
    void Lock() { lock_.lock(); }
    void Unlock() { lock_.unlock(); }

    TColor BrushColor = clBlack;
    TRect ClipRect() const;
    void FillRect(const TRect& rect);
    // Unscaled copy of the source bitmap with its top-left corner at (x, y); clipped to both.
    void Draw(int x, int y, const TBitmap& source);
    // Scaled copy of the whole source bitmap into rect (nearest pixel, like a plain stretch blit).
    void StretchDraw(const TRect& rect, const TBitmap& source);
    // Copies sourceRect of the source canvas's bitmap into dest, scaling when the sizes differ.
    void CopyRect(const TRect& dest, const TCanvas& source, const TRect& sourceRect);

    TBitmap& Bitmap() const { return owner_; }

  private:
    TBitmap& owner_;
    std::recursive_mutex lock_;
};

class TBitmap {
  public:
    TBitmap();
    ~TBitmap();
    TBitmap(const TBitmap&) = delete;
    TBitmap& operator=(const TBitmap&) = delete;

    int Width() const { return width_; }
    int Height() const { return height_; }
    TPixelFormat PixelFormat() const { return format_; }
    // Each setter re-creates the pixel memory, cleared to black; the old picture is not kept.
    void SetWidth(int width);
    void SetHeight(int height);
    void SetSize(int width, int height);
    // Throws std::invalid_argument for pfCustom, which has no pixel layout of its own.
    void SetPixelFormat(TPixelFormat format);

    // Null while the bitmap is empty (width or height 0).
    HBITMAP Handle() const;
    // Null for bitmaps without a colour table.
    HPALETTE Palette() const;
    TCanvas& Canvas() { return canvas_; }
    const TCanvas& Canvas() const { return canvas_; }

    int BitsPerPixel() const { return BitsPerPixelOf(format_); }
    // Bytes per stored row, a multiple of 4.
    int Stride() const { return stride_; }
    std::size_t ImageSize() const { return static_cast<std::size_t>(stride_) * height_; }
    // Start of the pixel memory: the bottom row comes first.
    std::uint8_t* Bits() { return memory_.Data(); }
    const std::uint8_t* Bits() const { return memory_.Data(); }
    // Row y counted from the top, as the UI library's ScanLine counts.
    std::uint8_t* ScanLine(int y);
    const std::uint8_t* ScanLine(int y) const;

    const std::vector<RGBQUAD>& ColorTable() const { return colors_; }
    void SetColorTable(const std::vector<RGBQUAD>& colors);

    // Colour at (x, y) as 0x00RRGGBB, whatever the pixel format; out-of-range reads give 0.
    std::uint32_t PixelRGB(int x, int y) const;
    void SetPixelRGB(int x, int y, std::uint32_t rgb);

  private:
    void Recreate();

    int width_ = 0;
    int height_ = 0;
    int stride_ = 0;
    TPixelFormat format_ = pfDevice;
    PixelMemory memory_;
    std::vector<RGBQUAD> colors_;
    TCanvas canvas_;
};

// The UI library's device-independent bitmap queries. GetDIBSizes gives the size of the
// header with its colour table (40 + 4 * 2^bits for 8 bits or fewer, 52 for 16-bit with its
// masks, 40 otherwise) and of the image, in the bitmap's own format (a device-dependent bitmap
// reports its 32-bit form). Both are 0 for an unknown or empty handle.
void GetDIBSizes(HBITMAP bitmap, DWORD& infoHeaderSize, DWORD& imageSize);
// Fills bitmapInfo (the header and colour table) and bits (the image, bottom-up); false for an
// unknown or empty handle.
bool GetDIB(HBITMAP bitmap, HPALETTE palette, void* bitmapInfo, void* bits);

// The system's object query: with room for a DIBSECTION and a device-independent bitmap it
// fills the whole record and returns its size; for a device-dependent bitmap, or with room for
// a BITMAP only, it fills the BITMAP part and returns that size. 0 for an unknown handle, with
// the last error set.
int GetObjectA(HGDIOBJ object, int bufferSize, void* buffer);
