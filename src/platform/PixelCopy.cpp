/*
 * Writes pixels into bitmaps in two ways: FillPixels paints a clipped rectangle with one colour,
 * and CopyPixels copies one rectangle into another with nearest-pixel scaling. Both clip to the
 * target first. For 24- and 32-bit bitmaps they then write scan-line bytes directly, as blue,
 * green, red and, in 32-bit, an opaque alpha byte. Any other format falls back to per-pixel
 * SetPixelRGB and PixelRGB calls.
 */
#include "platform/PixelCopy.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Gives the scan-line bytes per pixel for the formats the byte paths handle; 0 sends callers to
// the per-pixel path.
int BytesPerPixel(const TBitmap& bitmap) {
    switch (bitmap.PixelFormat()) {
        case pf24bit:
            return 3;
        case pf32bit:
        case pfDevice:
            return 4;
        default:
            return 0;  // packed or 16-bit: handled pixel by pixel
    }
}

}  // namespace

void FillPixels(TBitmap& target, const TRect& rect, std::uint32_t rgb) {
    int left = std::max(rect.Left, 0), right = std::min(rect.Right, target.Width());
    int top = std::max(rect.Top, 0), bottom = std::min(rect.Bottom, target.Height());
    if (left >= right || top >= bottom) return;
    int bytes = BytesPerPixel(target);
    if (bytes == 0) {
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) target.SetPixelRGB(x, y, rgb);
        return;
    }
    // The colour 0x00RRGGBB laid out as scan-line bytes B, G, R, then alpha 0xFF, which only
    // 32-bit targets receive because memcpy copies just bytes bytes.
    std::uint8_t pixel[4] = {static_cast<std::uint8_t>(rgb), static_cast<std::uint8_t>(rgb >> 8),
                             static_cast<std::uint8_t>(rgb >> 16), 0xFF};
    for (int y = top; y < bottom; ++y) {
        std::uint8_t* row = target.ScanLine(y) + left * bytes;
        // Black in a 24-bit bitmap is all zero bytes, so the whole row is cleared with one memset;
        // a 32-bit row cannot be, because its alpha bytes must be 0xFF.
        if (rgb == 0 && bytes == 3) {
            std::memset(row, 0, static_cast<std::size_t>(right - left) * 3);
            continue;
        }
        for (int x = left; x < right; ++x, row += bytes) std::memcpy(row, pixel, bytes);
    }
}

void CopyPixels(TBitmap& target, const TRect& destRect, const TBitmap& source,
                const TRect& sourceRect) {
    int dw = destRect.Width(), dh = destRect.Height();
    int sw = sourceRect.Width(), sh = sourceRect.Height();
    if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return;

    // Source column and row of each destination column and row (pixel centres), -1 when the
    // source pixel lies outside the source bitmap.
    auto sourceIndex = [](long long i, int s, int d, int origin, int limit) {
        // Maps destination index i to the source pixel under its centre: for s=2 and d=4, indices
        // 0..3 give (1,3,5,7)*2/8 = 0,0,1,1, plus origin.
        long long v = origin + (2 * i + 1) * s / (2LL * d);
        return v >= 0 && v < limit ? static_cast<int>(v) : -1;
    };
    int left = std::max(destRect.Left, 0), right = std::min(destRect.Right, target.Width());
    int top = std::max(destRect.Top, 0), bottom = std::min(destRect.Bottom, target.Height());
    if (left >= right || top >= bottom) return;
    // Kept per thread and resized each call, so repeated copies reuse the same column table
    // instead of building a new one.
    thread_local std::vector<int> columns;
    columns.resize(static_cast<std::size_t>(right - left));
    for (int x = left; x < right; ++x)
        columns[x - left] = sourceIndex(x - destRect.Left, sw, dw, sourceRect.Left, source.Width());

    int db = BytesPerPixel(target), sb = BytesPerPixel(source);
    bool identityColumns = sw == dw;
    for (int y = top; y < bottom; ++y) {
        int sy = sourceIndex(y - destRect.Top, sh, dh, sourceRect.Top, source.Height());
        if (sy < 0) continue;
        if (db == 0 || sb == 0) {
            for (int x = left; x < right; ++x)
                if (columns[x - left] >= 0)
                    target.SetPixelRGB(x, y, source.PixelRGB(columns[x - left], sy));
            continue;
        }
        std::uint8_t* out = target.ScanLine(y);
        const std::uint8_t* in = source.ScanLine(sy);
        int x = left;
        // With equal widths the mapped columns are consecutive, so the in-range ones form a single
        // run that is found and copied with one memcpy.
        if (identityColumns && db == sb) {
            // Unscaled copy between equal formats: one block per row for the columns inside.
            while (x < right && columns[x - left] < 0) ++x;
            int end = x;
            while (end < right && columns[end - left] >= 0) ++end;
            if (end > x)
                std::memcpy(out + x * db, in + columns[x - left] * sb,
                            static_cast<std::size_t>(end - x) * db);
            continue;
        }
        for (; x < right; ++x) {
            int sx = columns[x - left];
            if (sx < 0) continue;
            const std::uint8_t* p = in + sx * sb;
            std::uint8_t* q = out + x * db;
            q[0] = p[0];
            q[1] = p[1];
            q[2] = p[2];
            // Source alpha is never copied on this path; a 32-bit target always gets 0xFF, even
            // from a 32-bit source.
            if (db == 4) q[3] = 0xFF;
        }
    }
}
