// Binary files as the components use them: create anew (replacing), open for reading, writes at
// the current position or at a chosen offset, position, size, seek, close and delete. Every call
// reports its own outcome and leaves the errno-style code of that call in LastError() (0 after
// a success), so a caller can read the reason right after the call that failed.
//
// A handle opened for writing, or for reading without sharing, holds the file exclusively
// (advisory lock): a second exclusive open of the same file fails with EBUSY until it is closed.
// On a file system without locks such a handle opens unlocked.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class PlatformFile {
  public:
    PlatformFile() = default;
    ~PlatformFile();
    PlatformFile(PlatformFile&& other) noexcept;
    PlatformFile& operator=(PlatformFile&& other) noexcept;
    PlatformFile(const PlatformFile&) = delete;
    PlatformFile& operator=(const PlatformFile&) = delete;

    // Creates the file, or empties an existing one, for writing. On failure the result is not
    // open, its LastError() says why, and an existing file held by someone else is untouched.
    static PlatformFile Create(const std::string& path);
    // Opens an existing file for reading; with exclusive, fails while another exclusive handle
    // is open. Never blocks, also not on a named pipe.
    static PlatformFile OpenRead(const std::string& path, bool exclusive);

    bool IsOpen() const { return fd_ >= 0; }
    int LastError() const { return lastError_; }

    // Bytes written; fewer than count when the write failed part way (LastError() says why).
    std::size_t Write(const void* data, std::size_t count);
    struct Piece {
        const void* data;
        std::size_t count;
    };
    // Writes the pieces one after another with as few system calls as the system allows; bytes
    // written, fewer than their sum when the write failed part way.
    std::size_t WriteGather(const Piece* pieces, std::size_t count);
    // Writes at offset without moving the current position.
    std::size_t WriteAt(std::int64_t offset, const void* data, std::size_t count);
    // Bytes read; fewer than count at the end of the file, 0 with LastError() set on failure.
    std::size_t Read(void* data, std::size_t count);
    // -1 on failure.
    std::int64_t Position();
    // -1 on failure; 0 for anything that is not a regular file.
    std::int64_t Size();
    bool Seek(std::int64_t offset);
    // Closing a closed file succeeds.
    bool Close();

    static bool Delete(const std::string& path, int* error = nullptr);
    // True for an existing regular file, a device or a pipe; false for a folder.
    static bool Exists(const std::string& path);
    // The absolute form of path, for messages.
    static std::string FullPath(const std::string& path);
    // A sentence a user can act on, for an error code from LastError().
    static std::string ReasonText(int error);

  private:
    explicit PlatformFile(int fd) : fd_(fd), position_(0) {}
    bool Succeeded();
    bool Failed();

    int fd_ = -1;
    int lastError_ = 0;
    // The current position as last set by this handle, so that asking for it costs no system
    // call; -1 when unknown.
    std::int64_t position_ = -1;
};
