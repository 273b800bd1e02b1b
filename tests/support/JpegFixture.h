// Tiny JPEG images encoded with libjpeg, for movies that hold JPEG bitmaps.
#pragma once

#include <utility>

#include "support/SwfBuilder.h"

namespace tesmarin::test {

// A width x height baseline JPEG, left half pure red and right half pure blue.
Bytes RedBlueJpeg(int width, int height, int quality);

// A JPEG split into its tables (quantisation and Huffman, between SOI and EOI) and the rest,
// as DefineBits movies store them.
std::pair<Bytes, Bytes> SplitJpegTables(const Bytes& jpeg);

}  // namespace tesmarin::test
