// Record layouts and scalar types of the Windows services the components were written
// against. The layouts are byte-exact where files or callers read the bytes (BITMAPINFOHEADER
// is the 40 bytes every AVI "strf" chunk holds); records that carry pointers use this
// 64-bit platform's natural alignment.
#pragma once

#include <cstddef>
#include <cstdint>

using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using LONG = std::int32_t;
using UINT = std::uint32_t;
using BOOL = std::int32_t;
using FOURCC = DWORD;

struct BitmapHandleTag;
struct PaletteHandleTag;
using HBITMAP = BitmapHandleTag*;
using HPALETTE = PaletteHandleTag*;
using HGDIOBJ = void*;

constexpr DWORD BI_RGB = 0;
constexpr DWORD BI_BITFIELDS = 3;

#pragma pack(push, 1)
struct RGBQUAD {
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
};

struct BITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    LONG biHeight;
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
};
#pragma pack(pop)
static_assert(sizeof(RGBQUAD) == 4);
static_assert(sizeof(BITMAPINFOHEADER) == 40);

struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];
};

// Description of a bitmap: the pixel memory address is bmBits (null for a device-dependent
// bitmap, which has no directly addressable pixels).
struct BITMAP {
    LONG bmType;
    LONG bmWidth;
    LONG bmHeight;
    LONG bmWidthBytes;
    WORD bmPlanes;
    WORD bmBitsPixel;
    void* bmBits;
};

// Description of a device-independent section: the bitmap part, its header, the three colour
// masks (16-bit sections only), and the section handle and offset (always empty here).
struct DIBSECTION {
    BITMAP dsBm;
    BITMAPINFOHEADER dsBmih;
    DWORD dsBitfields[3];
    void* dshSection;
    DWORD dsOffset;
};
