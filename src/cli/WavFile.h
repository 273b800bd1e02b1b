// A WAV file of 16-bit PCM written as samples come, its sizes filled in when it is finished.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

namespace cli {

class WavFile {
  public:
    // Creates (truncates) the file; std::runtime_error naming it when that fails.
    WavFile(const std::filesystem::path& path, int sampleRate, int channels);

    // Interleaved samples; std::runtime_error when they cannot be written.
    void Append(const std::vector<std::int16_t>& samples);
    // Fills in the sizes and closes the file; std::runtime_error when that fails.
    void Finish();

  private:
    std::filesystem::path path_;
    std::ofstream out_;
    int sampleRate_;
    int channels_;
    std::uint64_t dataBytes_ = 0;
};

}  // namespace cli
