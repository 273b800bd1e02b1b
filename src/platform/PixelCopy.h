// Pixel transfers between bitmaps of any format: the work behind the canvas's fills and copies.
#pragma once

#include <cstdint>

#include "platform/Graphics.h"

// Fills rect (clipped to the bitmap) with the colour 0x00RRGGBB.
void FillPixels(TBitmap& target, const TRect& rect, std::uint32_t rgb);

// Copies sourceRect of source into destRect of target, scaling by nearest pixel when the sizes
// differ. Destination pixels outside the target, or whose source pixel lies outside the source,
// are left untouched.
void CopyPixels(TBitmap& target, const TRect& destRect, const TBitmap& source,
                const TRect& sourceRect);
