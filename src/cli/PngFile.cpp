/*
 * Encodes a BGR buffer with libpng's simplified write API into the path with ".part" appended,
 * then renames that file onto the requested path. If either step fails, the partial file is
 * removed, with errors from the removal ignored. A std::runtime_error naming the requested path is
 * then thrown.
 */
#include "cli/PngFile.h"

#include <png.h>

#include <cstring>
#include <stdexcept>
#include <system_error>

namespace cli {

void WritePngBgr(const std::filesystem::path& path, const std::uint8_t* pixels, int width,
                 int height, int stride) {
    png_image image;
    // The simplified API wants the png_image zeroed, with version set, before width, height and
    // format are filled in.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_BGR;
    std::filesystem::path partial = path;
    partial += ".part";
    if (!png_image_write_to_file(&image, partial.c_str(), 0, pixels, stride, nullptr)) {
        // libpng puts the reason for the failure in image.message. It is copied before the cleanup
        // runs.
        const std::string reason = image.message;
        std::error_code ignored;
        std::filesystem::remove(partial, ignored);
        throw std::runtime_error("cannot write \"" + path.string() + "\": " + reason);
    }
    std::error_code error;
    std::filesystem::rename(partial, path, error);
    if (error) {
        std::error_code ignored;
        std::filesystem::remove(partial, ignored);
        throw std::runtime_error("cannot write \"" + path.string() + "\": " + error.message());
    }
}

}  // namespace cli
