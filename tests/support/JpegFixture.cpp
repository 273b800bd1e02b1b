/*
 * Encodes a synthetic two-colour RGB image to an in-memory JPEG with libjpeg. It also splits any
 * JPEG's marker segments into a tables stream and an image stream, each one a complete SOI-to-EOI
 * sequence.
 */
#include "support/JpegFixture.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <vector>
// jpeglib.h needs size_t and FILE declared before it.
#include <jpeglib.h>

namespace tesmarin::test {

Bytes RedBlueJpeg(int width, int height, int quality) {
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    // libjpeg's standard error manager ends the program on a fatal error instead of returning or
    // throwing.
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // libjpeg allocates buffer and sets size once compression finishes. The bytes are copied out
    // before the buffer is released with std::free.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(width) * 3);
    // The row starts zeroed. Pixels left of width / 2 get only the red byte and the rest only the
    // blue byte, so width 5 gives columns 0 and 1 red and columns 2 to 4 blue.
    for (int x = 0; x < width; ++x) row[x * 3 + (x < width / 2 ? 0 : 2)] = 255;
    // The same row is fed for every scanline, so each row looks the same.
    while (info.next_scanline < info.image_height) {
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&info, &r, 1);
    }
    jpeg_finish_compress(&info);
    Bytes out(buffer, buffer + size);
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return out;
}

std::pair<Bytes, Bytes> SplitJpegTables(const Bytes& jpeg) {
    Bytes tables{0xFF, 0xD8}, image{0xFF, 0xD8};
    std::size_t i = 2;
    // The walk goes segment by segment after SOI and stops at start-of-scan (0xDA). It assumes
    // each segment before the scan carries a length field.
    while (i + 4 <= jpeg.size() && jpeg[i + 1] != 0xDA) {
        // The stored length counts its own two bytes but not the marker, so FF DB 00 43 spans 2 +
        // 67 = 69 bytes.
        const std::size_t length = 2 + (jpeg[i + 2] << 8 | jpeg[i + 3]);
        // Quantisation (DB) and Huffman (C4) segments go to the tables; every other segment, such
        // as APP0 or SOF, stays with the image.
        Bytes& to = jpeg[i + 1] == 0xDB || jpeg[i + 1] == 0xC4 ? tables : image;
        to.insert(to.end(), jpeg.begin() + static_cast<std::ptrdiff_t>(i),
                  jpeg.begin() + static_cast<std::ptrdiff_t>(i + length));
        i += length;
    }
    // Everything from start-of-scan to the end, EOI included, goes to the image.
    image.insert(image.end(), jpeg.begin() + static_cast<std::ptrdiff_t>(i), jpeg.end());
    tables.insert(tables.end(), {0xFF, 0xD9});
    return {tables, image};
}

}  // namespace tesmarin::test
