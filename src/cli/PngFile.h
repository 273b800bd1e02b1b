// Writing 24-bit PNG images.
#pragma once

#include <cstdint>
#include <filesystem>

namespace cli {

// Writes width x height B, G, R pixels, rows `stride` bytes apart, top row first. The image goes
// to a temporary name that becomes `path` only when complete, so a failure never leaves a
// truncated file behind. Throws std::runtime_error naming the file.
void WritePngBgr(const std::filesystem::path& path, const std::uint8_t* pixels, int width,
                 int height, int stride);

}  // namespace cli
