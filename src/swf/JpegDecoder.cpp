#include <csetjmp>
#include <cstddef>
#include <cstdio>
// jpeglib.h needs size_t and FILE declared before it.
#include <jpeglib.h>

#include "swf/ImageDecoders.h"

namespace swf {

namespace {

// Copies the marker segments of `in` to `out`, leaving out every SOI and EOI (movies put stray
// EOI+SOI pairs in front of images and between tables and image). Stops after copying the
// start of scan and everything behind it; returns whether a scan was found.
bool CopySegments(std::span<const std::uint8_t> in, std::vector<std::uint8_t>& out) {
    std::size_t i = 0;
    while (i + 1 < in.size()) {
        if (in[i] != 0xFF) return false;
        const std::uint8_t marker = in[i + 1];
        if (marker == 0xFF) {  // fill byte
            ++i;
            continue;
        }
        if (marker == 0xD8 || marker == 0xD9) {
            i += 2;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            out.insert(out.end(), in.begin() + i, in.begin() + i + 2);
            i += 2;
            continue;
        }
        if (marker == 0xDA) {
            out.insert(out.end(), in.begin() + i, in.end());
            return true;
        }
        if (i + 4 > in.size()) return false;
        const std::size_t end = std::min(in.size(), i + 2 + (in[i + 2] << 8 | in[i + 3]));
        out.insert(out.end(), in.begin() + i, in.begin() + end);
        i = end;
    }
    return false;
}

struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

[[noreturn]] void OnError(j_common_ptr info) {
    std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1);
}

void OnMessage(j_common_ptr, int) {}

}  // namespace

std::vector<std::uint8_t> CleanJpegStream(std::span<const std::uint8_t> data,
                                          std::span<const std::uint8_t> tables) {
    std::vector<std::uint8_t> out{0xFF, 0xD8};
    out.reserve(data.size() + tables.size() + 2);
    CopySegments(tables, out);
    CopySegments(data, out);
    return out;
}

// Everything that must survive a longjmp out of libjpeg is created before setjmp; nothing with
// a destructor begins its life after it.
std::optional<DecodedImage> DecodeJpeg(std::span<const std::uint8_t> data,
                                       std::span<const std::uint8_t> tables) {
    const std::vector<std::uint8_t> stream = CleanJpegStream(data, tables);
    std::optional<DecodedImage> image;
    std::vector<std::uint8_t> cmykRow;
    jpeg_decompress_struct info{};
    ErrorManager errors{};
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = OnError;
    errors.base.emit_message = OnMessage;
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        return std::nullopt;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, stream.data(), static_cast<unsigned long>(stream.size()));
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) {
        jpeg_destroy_decompress(&info);
        return std::nullopt;
    }
    const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRA;
    image = BlankImage(static_cast<int>(std::min<JDIMENSION>(info.image_width, 0x10000)),
                       static_cast<int>(std::min<JDIMENSION>(info.image_height, 0x10000)));
    if (!image) {
        jpeg_destroy_decompress(&info);
        return std::nullopt;
    }
    jpeg_start_decompress(&info);
    if (static_cast<int>(info.output_width) != image->width ||
        static_cast<int>(info.output_height) != image->height || info.output_components != 4) {
        jpeg_destroy_decompress(&info);
        return std::nullopt;
    }
    cmykRow.resize(static_cast<std::size_t>(image->stride));
    while (info.output_scanline < info.output_height) {
        std::uint8_t* row =
            &image->pixels[static_cast<std::size_t>(info.output_scanline) * image->stride];
        JSAMPROW target = cmyk ? cmykRow.data() : row;
        // libjpeg-turbo sets the alpha byte of BGRA output to 255.
        jpeg_read_scanlines(&info, &target, 1);
        if (cmyk) {
            // Adobe writes inverted CMYK: each stored byte is already 255 - ink.
            for (int x = 0; x < image->width; ++x) {
                const std::uint8_t* c = &cmykRow[static_cast<std::size_t>(x) * 4];
                std::uint8_t* px = row + static_cast<std::size_t>(x) * 4;
                px[0] = static_cast<std::uint8_t>(c[2] * c[3] / 255);
                px[1] = static_cast<std::uint8_t>(c[1] * c[3] / 255);
                px[2] = static_cast<std::uint8_t>(c[0] * c[3] / 255);
                px[3] = 255;
            }
        }
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return image;
}

}  // namespace swf
