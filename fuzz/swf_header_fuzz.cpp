// Fuzzes the SWF header reader over arbitrary file contents. Besides not crashing, a reading must
// not depend on what the caller's record held before: bytes past a short file read as zeros.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "SwfFileInfo.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TSwfHeader first;
    TSwfHeader second;
    std::memset(&first, 0x00, sizeof first);
    std::memset(&second, 0xA5, sizeof second);
    bool accepted = false;
    try {
        accepted = ReadSwfHeader(data, size, first);
    } catch (const EZDecompressionError&) {
        return 0;
    }
    if (ReadSwfHeader(data, size, second) != accepted) std::abort();
    if (accepted && std::memcmp(&first, &second, sizeof first) != 0) std::abort();
    return 0;
}
