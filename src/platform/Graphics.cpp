/*
 * Emulates the UI library's bitmap on plain pixel memory and answers the system's bitmap queries
 * from it. Each TBitmap registers its own address in a mutex-guarded set while it lives. That
 * address is its HBITMAP and HPALETTE, and Lookup accepts a handle only while it is registered and
 * non-empty. A size or format change rebuilds stride, memory and default colour table. PixelRGB
 * and SetPixelRGB convert between 0x00RRGGBB and each stored format, and the canvas hands its
 * drawing to FillPixels and CopyPixels.
 */
#include "platform/Graphics.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <unordered_set>

#include "platform/PixelCopy.h"
#include "platform/WinServices.h"

namespace {

// Live bitmaps, so that a stale or made-up handle is refused instead of dereferenced.
std::mutex registryMutex;
// A function-local static exists before the first bitmap registers, whatever the order of static
// construction. registryMutex guards every use of it.
std::unordered_set<const TBitmap*>& Registry() {
    static std::unordered_set<const TBitmap*> live;
    return live;
}

const TBitmap* Lookup(const void* handle) {
    std::lock_guard guard(registryMutex);
    auto* bitmap = static_cast<const TBitmap*>(handle);
    // The lock is still held while Width and Height are read, so the destructor, which takes the
    // same lock, cannot remove the bitmap between the membership test and those reads.
    return Registry().contains(bitmap) && bitmap->Width() > 0 && bitmap->Height() > 0 ? bitmap
                                                                                      : nullptr;
}

// RGBQUAD stores blue, green, red and a reserved byte, so the r, g, b arguments are reordered into
// it.
RGBQUAD Quad(int r, int g, int b) {
    return {static_cast<BYTE>(b), static_cast<BYTE>(g), static_cast<BYTE>(r), 0};
}

// The sixteen colours every display knows, in their traditional order.
std::vector<RGBQUAD> SixteenColors() {
    return {Quad(0, 0, 0),       Quad(128, 0, 0),   Quad(0, 128, 0),   Quad(128, 128, 0),
            Quad(0, 0, 128),     Quad(128, 0, 128), Quad(0, 128, 128), Quad(192, 192, 192),
            Quad(128, 128, 128), Quad(255, 0, 0),   Quad(0, 255, 0),   Quad(255, 255, 0),
            Quad(0, 0, 255),     Quad(255, 0, 255), Quad(0, 255, 255), Quad(255, 255, 255)};
}

// Tables hold 2, 16 and 256 entries for 1, 4 and 8 bits. Deeper formats get an empty table, which
// makes Palette null for them.
std::vector<RGBQUAD> DefaultColorTable(int bits) {
    switch (bits) {
        case 1:
            return {Quad(0, 0, 0), Quad(255, 255, 255)};
        case 4:
            return SixteenColors();
        case 8: {
            // The sixteen colours, a 6x6x6 colour cube and a grey ramp.
            std::vector<RGBQUAD> colors = SixteenColors();
            // Levels 0, 51, ..., 255 give 216 cube colours. With 16 colours before and the greys
            // 8, 18, ..., 238 after, the table has exactly 256 entries.
            for (int r = 0; r < 6; ++r)
                for (int g = 0; g < 6; ++g)
                    for (int b = 0; b < 6; ++b) colors.push_back(Quad(r * 51, g * 51, b * 51));
            for (int i = 0; i < 24; ++i) {
                int v = 8 + i * 10;
                colors.push_back(Quad(v, v, v));
            }
            return colors;
        }
        default:
            return {};
    }
}

// Uses the squared RGB distance. The strict < keeps the lowest index on a tie, and an exact match
// stops the search. For example, 0x808080 among the sixteen colours is index 8. An empty table
// gives 0.
int NearestColor(const std::vector<RGBQUAD>& colors, std::uint32_t rgb) {
    int r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
    int best = 0;
    int bestDistance = 1 << 30;
    for (std::size_t i = 0; i < colors.size(); ++i) {
        int dr = colors[i].rgbRed - r, dg = colors[i].rgbGreen - g, db = colors[i].rgbBlue - b;
        int distance = dr * dr + dg * dg + db * db;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = static_cast<int>(i);
            if (distance == 0) break;
        }
    }
    return best;
}

// Widens 5 bits to 8 by repeating the top bits in the low ones, so 31 becomes 255 and 16 becomes
// 132. Expand6 does the same for 6 bits, turning 63 into 255.
std::uint32_t Expand5(std::uint32_t v) {
    return (v << 3) | (v >> 2);
}
std::uint32_t Expand6(std::uint32_t v) {
    return (v << 2) | (v >> 4);
}

// Swaps the red and blue bytes, so TColor red 0x0000FF becomes 0xFF0000.
std::uint32_t ColorToRGB(TColor color) {
    return ((color & 0xFF) << 16) | (color & 0xFF00) | ((color >> 16) & 0xFF);
}

}  // namespace

int BitsPerPixelOf(TPixelFormat format) {
    switch (format) {
        case pf1bit:
            return 1;
        case pf4bit:
            return 4;
        case pf8bit:
            return 8;
        case pf15bit:
        case pf16bit:
            return 16;
        case pf24bit:
            return 24;
        case pfDevice:
        case pf32bit:
            return 32;
        case pfCustom:
            break;
    }
    return 0;
}

// canvas_ is bound to this bitmap, and the address is registered so that Lookup accepts it as a
// handle.
TBitmap::TBitmap() : canvas_(*this) {
    std::lock_guard guard(registryMutex);
    Registry().insert(this);
}

TBitmap::~TBitmap() {
    std::lock_guard guard(registryMutex);
    Registry().erase(this);
}

void TBitmap::SetWidth(int width) {
    SetSize(width, height_);
}
void TBitmap::SetHeight(int height) {
    SetSize(width_, height);
}

// SetWidth and SetHeight call this with the other dimension unchanged, so each of them also
// rebuilds the memory.
void TBitmap::SetSize(int width, int height) {
    if (width < 0 || height < 0) throw std::invalid_argument("Bitmap size must not be negative");
    width_ = width;
    height_ = height;
    Recreate();
}

void TBitmap::SetPixelFormat(TPixelFormat format) {
    if (format == pfCustom)
        throw std::invalid_argument("Bitmap pixel format pfCustom has no layout");
    format_ = format;
    Recreate();
}

void TBitmap::Recreate() {
    int bits = BitsPerPixelOf(format_);
    // Rows are rounded up to whole 32-bit words, computed in 64 bits. Three pixels at 24 bits are
    // 72 bits, and (72 + 31) / 32 * 4 = 12 bytes. Ten pixels at 1 bit take 4 bytes.
    long long rowBytes = (static_cast<long long>(width_) * bits + 31) / 32 * 4;
    // Limits a row to 2^30 bytes, which keeps stride_ within an int, and the whole image to 2^32
    // bytes.
    if (rowBytes > (1LL << 30) || rowBytes * height_ > (1LL << 32))
        throw std::length_error("Bitmap of " + std::to_string(width_) + " x " +
                                std::to_string(height_) + " pixels is too large");
    stride_ = static_cast<int>(rowBytes);
    memory_ = width_ > 0 && height_ > 0 ? PixelMemory(ImageSize()) : PixelMemory();
    // The colour table is reset to the format's default on every rebuild, so a table set with
    // SetColorTable does not survive a size or format change.
    colors_ = DefaultColorTable(bits);
}

// The handle is the bitmap's own address, which Lookup turns back into a bitmap only while that
// bitmap is registered.
HBITMAP TBitmap::Handle() const {
    return width_ > 0 && height_ > 0 ? reinterpret_cast<HBITMAP>(const_cast<TBitmap*>(this))
                                     : nullptr;
}

HPALETTE TBitmap::Palette() const {
    return colors_.empty() ? nullptr : reinterpret_cast<HPALETTE>(const_cast<TBitmap*>(this));
}

// Rows are stored bottom-up. With height 4, y 0 is at 3 * stride and y 3 is at offset 0. y must be
// within 0 .. Height() - 1.
std::uint8_t* TBitmap::ScanLine(int y) {
    return memory_.Data() + static_cast<std::ptrdiff_t>(height_ - 1 - y) * stride_;
}

const std::uint8_t* TBitmap::ScanLine(int y) const {
    return memory_.Data() + static_cast<std::ptrdiff_t>(height_ - 1 - y) * stride_;
}

void TBitmap::SetColorTable(const std::vector<RGBQUAD>& colors) {
    // A table can be changed but never resized, so a bitmap with more than 8 bits accepts only an
    // empty table.
    if (colors.size() != colors_.size())
        throw std::invalid_argument("Colour table must keep " + std::to_string(colors_.size()) +
                                    " entries");
    colors_ = colors;
}

std::uint32_t TBitmap::PixelRGB(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    const std::uint8_t* row = ScanLine(y);
    auto indexed = [&](int index) -> std::uint32_t {
        if (index >= static_cast<int>(colors_.size())) return 0;
        const RGBQUAD& q = colors_[index];
        return (std::uint32_t{q.rgbRed} << 16) | (std::uint32_t{q.rgbGreen} << 8) | q.rgbBlue;
    };
    switch (format_) {
        case pf1bit:
            // The leftmost pixel is the high bit, so x = 9 is bit 6 of byte 1. In 4 bits, an even
            // x is the high nibble.
            return indexed((row[x / 8] >> (7 - x % 8)) & 1);
        case pf4bit:
            return indexed(x % 2 == 0 ? row[x / 2] >> 4 : row[x / 2] & 0x0F);
        case pf8bit:
            return indexed(row[x]);
        case pf15bit: {
            // Pixels are little-endian 16-bit words. In the 5-5-5 layout, bit 15 is ignored.
            std::uint32_t v = row[2 * x] | (row[2 * x + 1] << 8);
            return (Expand5((v >> 10) & 31) << 16) | (Expand5((v >> 5) & 31) << 8) |
                   Expand5(v & 31);
        }
        case pf16bit: {
            std::uint32_t v = row[2 * x] | (row[2 * x + 1] << 8);
            return (Expand5((v >> 11) & 31) << 16) | (Expand6((v >> 5) & 63) << 8) |
                   Expand5(v & 31);
        }
        case pf24bit:
            // The stored order is blue, green, red. The 32-bit case below ignores the fourth byte.
            return (std::uint32_t{row[3 * x + 2]} << 16) | (row[3 * x + 1] << 8) | row[3 * x];
        case pfDevice:
        case pf32bit:
            return (std::uint32_t{row[4 * x + 2]} << 16) | (row[4 * x + 1] << 8) | row[4 * x];
        case pfCustom:
            break;
    }
    return 0;
}

void TBitmap::SetPixelRGB(int x, int y, std::uint32_t rgb) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    std::uint8_t* row = ScanLine(y);
    // Indexed formats store the nearest table entry, while the others drop low bits. For example,
    // 132 becomes 16 in 5 bits and reads back as 132, and 133 also reads back as 132.
    std::uint32_t r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
    switch (format_) {
        case pf1bit: {
            int bit = 7 - x % 8;
            row[x / 8] = static_cast<std::uint8_t>((row[x / 8] & ~(1 << bit)) |
                                                   (NearestColor(colors_, rgb) << bit));
            break;
        }
        case pf4bit: {
            int index = NearestColor(colors_, rgb);
            std::uint8_t& cell = row[x / 2];
            cell = static_cast<std::uint8_t>(x % 2 == 0 ? (cell & 0x0F) | (index << 4)
                                                        : (cell & 0xF0) | index);
            break;
        }
        case pf8bit:
            row[x] = static_cast<std::uint8_t>(NearestColor(colors_, rgb));
            break;
        case pf15bit: {
            std::uint32_t v = ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3);
            row[2 * x] = static_cast<std::uint8_t>(v);
            row[2 * x + 1] = static_cast<std::uint8_t>(v >> 8);
            break;
        }
        case pf16bit: {
            // The 5-6-5 layout that kMasks565 describes: red in bits 11-15, green in bits 5-10,
            // blue in bits 0-4.
            std::uint32_t v = ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3);
            row[2 * x] = static_cast<std::uint8_t>(v);
            row[2 * x + 1] = static_cast<std::uint8_t>(v >> 8);
            break;
        }
        case pf24bit:
            row[3 * x] = static_cast<std::uint8_t>(b);
            row[3 * x + 1] = static_cast<std::uint8_t>(g);
            row[3 * x + 2] = static_cast<std::uint8_t>(r);
            break;
        case pfDevice:
        case pf32bit:
            row[4 * x] = static_cast<std::uint8_t>(b);
            row[4 * x + 1] = static_cast<std::uint8_t>(g);
            row[4 * x + 2] = static_cast<std::uint8_t>(r);
            // The fourth byte is written as 0xFF and ignored by PixelRGB.
            row[4 * x + 3] = 0xFF;
            break;
        case pfCustom:
            break;
    }
}

TRect TCanvas::ClipRect() const {
    return Rect(0, 0, owner_.Width(), owner_.Height());
}

void TCanvas::FillRect(const TRect& rect) {
    // BrushColor is 0x00BBGGRR, and ColorToRGB swaps it to 0x00RRGGBB before filling.
    FillPixels(owner_, rect, ColorToRGB(BrushColor));
}

void TCanvas::Draw(int x, int y, const TBitmap& source) {
    CopyPixels(owner_, Rect(x, y, x + source.Width(), y + source.Height()), source,
               Rect(0, 0, source.Width(), source.Height()));
}

void TCanvas::StretchDraw(const TRect& rect, const TBitmap& source) {
    CopyPixels(owner_, rect, source, Rect(0, 0, source.Width(), source.Height()));
}

void TCanvas::CopyRect(const TRect& dest, const TCanvas& source, const TRect& sourceRect) {
    // Only the source canvas's bitmap is used, not its lock or its brush.
    CopyPixels(owner_, dest, source.Bitmap(), sourceRect);
}

void GetDIBSizes(HBITMAP handle, DWORD& infoHeaderSize, DWORD& imageSize) {
    const TBitmap* bitmap = Lookup(handle);
    if (bitmap == nullptr) {
        infoHeaderSize = 0;
        imageSize = 0;
        return;
    }
    // The header, plus 4 bytes per table entry, plus 12 bytes of masks for pf16bit. An 8-bit
    // bitmap gives 40 + 256 * 4 = 1064, a 1-bit one 48, pf16bit 52 and the others 40.
    infoHeaderSize = sizeof(BITMAPINFOHEADER) +
                     static_cast<DWORD>(bitmap->ColorTable().size() * sizeof(RGBQUAD)) +
                     (bitmap->PixelFormat() == pf16bit ? 3 * sizeof(DWORD) : 0);
    imageSize = static_cast<DWORD>(bitmap->ImageSize());
}

namespace {

BITMAPINFOHEADER HeaderOf(const TBitmap& bitmap) {
    BITMAPINFOHEADER header{};
    header.biSize = sizeof(BITMAPINFOHEADER);
    header.biWidth = bitmap.Width();
    // A positive height marks the rows as bottom-up, which matches how they are stored.
    header.biHeight = bitmap.Height();
    header.biPlanes = 1;
    header.biBitCount = static_cast<WORD>(bitmap.BitsPerPixel());
    // Only pf16bit needs masks. pf15bit's 16 bits with BI_RGB already mean 5-5-5.
    header.biCompression = bitmap.PixelFormat() == pf16bit ? BI_BITFIELDS : BI_RGB;
    header.biSizeImage = static_cast<DWORD>(bitmap.ImageSize());
    return header;
}

constexpr DWORD kMasks565[3] = {0xF800, 0x07E0, 0x001F};

}  // namespace

// The palette argument is not used. The caller's buffers must be at least the sizes that
// GetDIBSizes reports.
bool GetDIB(HBITMAP handle, HPALETTE, void* bitmapInfo, void* bits) {
    const TBitmap* bitmap = Lookup(handle);
    if (bitmap == nullptr || bitmapInfo == nullptr || bits == nullptr) return false;
    BITMAPINFOHEADER header = HeaderOf(*bitmap);
    auto* out = static_cast<std::uint8_t*>(bitmapInfo);
    std::memcpy(out, &header, sizeof header);
    out += sizeof header;
    if (bitmap->PixelFormat() == pf16bit) {
        std::memcpy(out, kMasks565, sizeof kMasks565);
    } else if (!bitmap->ColorTable().empty()) {
        std::memcpy(out, bitmap->ColorTable().data(),
                    bitmap->ColorTable().size() * sizeof(RGBQUAD));
    }
    std::memcpy(bits, bitmap->Bits(), bitmap->ImageSize());
    return true;
}

int GetObjectA(HGDIOBJ object, int bufferSize, void* buffer) {
    const TBitmap* bitmap = Lookup(object);
    // A buffer too small for a BITMAP is reported with the same error as an unknown handle.
    if (bitmap == nullptr || buffer == nullptr || bufferSize < static_cast<int>(sizeof(BITMAP))) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    BITMAP part{};
    part.bmWidth = bitmap->Width();
    part.bmHeight = bitmap->Height();
    part.bmWidthBytes = bitmap->Stride();
    part.bmPlanes = 1;
    part.bmBitsPixel = static_cast<WORD>(bitmap->BitsPerPixel());
    // pfDevice stands for a device-dependent bitmap, so its pixels are not exposed and it never
    // gets a DIBSECTION.
    bool isSection = bitmap->PixelFormat() != pfDevice;
    part.bmBits = isSection ? const_cast<std::uint8_t*>(bitmap->Bits()) : nullptr;
    if (!isSection || bufferSize < static_cast<int>(sizeof(DIBSECTION))) {
        std::memcpy(buffer, &part, sizeof part);
        return sizeof part;
    }
    DIBSECTION section{};
    section.dsBm = part;
    section.dsBmih = HeaderOf(*bitmap);
    if (bitmap->PixelFormat() == pf16bit)
        std::memcpy(section.dsBitfields, kMasks565, sizeof kMasks565);
    std::memcpy(buffer, &section, sizeof section);
    return sizeof section;
}
