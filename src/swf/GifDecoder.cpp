/*
 * Decodes a GIF held in memory through giflib's custom read callback. It draws only the first
 * image record onto a blank canvas of the logical screen size. Graphics control extensions read
 * before that image set the transparent colour index. A read failure mid-image keeps the rows
 * already drawn and returns the partial image.
 */
#include <gif_lib.h>

#include <algorithm>
#include <cstring>

#include "swf/ImageDecoders.h"

namespace swf {

namespace {

struct MemoryInput {
    std::span<const std::uint8_t> data;
    std::size_t pos = 0;
};

int ReadFromMemory(GifFileType* gif, GifByteType* buffer, int length) {
    auto* in = static_cast<MemoryInput*>(gif->UserData);
    // Serves at most what is left after `pos`, so a short file yields short reads rather than
    // reads past the buffer.
    const std::size_t n =
        std::min<std::size_t>(static_cast<std::size_t>(length), in->data.size() - in->pos);
    std::memcpy(buffer, in->data.data() + in->pos, n);
    in->pos += n;
    return static_cast<int>(n);
}

struct GifCloser {
    void operator()(GifFileType* gif) const { DGifCloseFile(gif, nullptr); }
};

}  // namespace

// The first image of the file over a transparent canvas of the logical screen's size.
std::optional<DecodedImage> DecodeGif(std::span<const std::uint8_t> data) {
    MemoryInput input{data};
    int error = 0;
    // The closer frees the giflib handle on every return path.
    std::unique_ptr<GifFileType, GifCloser> gif(DGifOpen(&input, ReadFromMemory, &error));
    if (!gif) return std::nullopt;
    auto image = BlankImage(gif->SWidth, gif->SHeight);
    if (!image) return std::nullopt;
    int transparent = -1;
    GifRecordType record;
    do {
        if (DGifGetRecordType(gif.get(), &record) == GIF_ERROR) return std::nullopt;
        if (record == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* ext = nullptr;
            if (DGifGetExtension(gif.get(), &code, &ext) == GIF_ERROR) return std::nullopt;
            while (ext != nullptr) {
                // In a graphics control extension, ext[0] is the block length, bit 0 of ext[1]
                // flags transparency, and ext[4] holds the transparent index.
                if (code == GRAPHICS_EXT_FUNC_CODE && ext[0] >= 4 && (ext[1] & 1))
                    transparent = ext[4];
                if (DGifGetExtensionNext(gif.get(), &ext) == GIF_ERROR) return std::nullopt;
            }
        } else if (record == IMAGE_DESC_RECORD_TYPE) {
            if (DGifGetImageDesc(gif.get()) == GIF_ERROR) return std::nullopt;
            const GifImageDesc& desc = gif->Image;
            // A local colour table overrides the global one; with neither, the image cannot be
            // coloured.
            const ColorMapObject* colors = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
            if (!colors || desc.Width <= 0 || desc.Height <= 0 || desc.Width > 0xFFFF ||
                desc.Height > 0xFFFF)
                return std::nullopt;
            std::vector<GifPixelType> line(static_cast<std::size_t>(desc.Width));
            // Interlaced images store rows in four passes.
            std::vector<int> rows;
            if (desc.Interlace) {
                // The four GIF interlace passes: every eighth row from 0, every eighth from 4,
                // every fourth from 2, then every second from 1.
                for (auto [start, step] : {std::pair{0, 8}, {4, 8}, {2, 4}, {1, 2}})
                    for (int y = start; y < desc.Height; y += step) rows.push_back(y);
            } else {
                for (int y = 0; y < desc.Height; ++y) rows.push_back(y);
            }
            for (int row : rows) {
                // A failed row stops decoding but keeps the rows already drawn.
                if (DGifGetLine(gif.get(), line.data(), desc.Width) == GIF_ERROR) break;
                const int y = desc.Top + row;
                if (y < 0 || y >= image->height) continue;
                for (int x = 0; x < desc.Width; ++x) {
                    const int px = desc.Left + x;
                    const int index = line[static_cast<std::size_t>(x)];
                    // Transparent pixels, pixels off the canvas and indices beyond the colour
                    // table leave the canvas blank.
                    if (px < 0 || px >= image->width || index == transparent ||
                        index >= colors->ColorCount)
                        continue;
                    const GifColorType& c = colors->Colors[index];
                    std::uint8_t* out = &image->pixels[static_cast<std::size_t>(y) * image->stride +
                                                       static_cast<std::size_t>(px) * 4];
                    // Pixels are stored blue, green, red, then alpha, and are fully opaque.
                    out[0] = c.Blue;
                    out[1] = c.Green;
                    out[2] = c.Red;
                    out[3] = 255;
                }
            }
            // Only the first image is used; later frames are never read.
            return image;
        }
    } while (record != TERMINATE_RECORD_TYPE);
    // The file ended without any image.
    return std::nullopt;
}

}  // namespace swf
