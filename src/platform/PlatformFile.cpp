/*
 * Wraps a POSIX file descriptor with errno-style error reporting: every operation ends in
 * Succeeded or Failed, which set lastError_, and returns a count, position or flag. Create and
 * OpenRead open the descriptor and take the advisory lock when needed, and only then build an open
 * handle. On any failure they return a closed handle carrying the error. Reads and writes loop
 * over short transfers and EINTR and keep the cached position_ in step, so Position usually needs
 * no lseek; Seek and Close reset that cache.
 */
#include "platform/PlatformFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

namespace {

// Takes the exclusive lock; a busy file reports EBUSY, which is what a user understands. Some
// network and FUSE file systems have no locks at all: the lock is advisory, so the file is used
// unlocked there rather than not at all.
bool LockExclusive(int fd) {
    // LOCK_NB makes a held lock fail at once with EWOULDBLOCK instead of waiting; EINTR retries
    // the attempt.
    while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        // These codes mean the file system offers no locking, so the caller proceeds with the file
        // unlocked.
        if (errno == ENOLCK || errno == EINVAL || errno == ENOTSUP) return true;
        if (errno == EWOULDBLOCK) errno = EBUSY;
        return false;
    }
    return true;
}

}  // namespace

PlatformFile::~PlatformFile() {
    if (fd_ >= 0) ::close(fd_);
}

// The moved-from handle is left closed with an unknown position, while its last error is copied
// rather than cleared.
PlatformFile::PlatformFile(PlatformFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      lastError_(other.lastError_),
      position_(std::exchange(other.position_, -1)) {}

PlatformFile& PlatformFile::operator=(PlatformFile&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
        lastError_ = other.lastError_;
        position_ = std::exchange(other.position_, -1);
    }
    return *this;
}

bool PlatformFile::Succeeded() {
    lastError_ = 0;
    return true;
}

bool PlatformFile::Failed() {
    // A failing call that left errno at 0 still reports an error, as EIO.
    lastError_ = errno != 0 ? errno : EIO;
    return false;
}

PlatformFile PlatformFile::Create(const std::string& path) {
    // Opened without truncating so that a file another handle holds is left as it is.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) {
        PlatformFile failed;
        failed.Failed();
        return failed;
    }
    // Emptying a file that is already empty is skipped: ext4 takes a truncation to zero as a
    // file being replaced and then forces all of its data out to disk when it is closed.
    struct stat info {};
    if (!LockExclusive(fd) || ::fstat(fd, &info) != 0 ||
        (info.st_size != 0 && ::ftruncate(fd, 0) != 0)) {
        // errno is saved before close, which may overwrite it.
        int error = errno;
        ::close(fd);
        PlatformFile failed;
        failed.lastError_ = error;
        return failed;
    }
    return PlatformFile(fd);
}

PlatformFile PlatformFile::OpenRead(const std::string& path, bool exclusive) {
    // O_NONBLOCK keeps the open of a named pipe that has no writer from waiting.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        PlatformFile failed;
        failed.Failed();
        return failed;
    }
    if (exclusive && !LockExclusive(fd)) {
        int error = errno;
        ::close(fd);
        PlatformFile failed;
        failed.lastError_ = error;
        return failed;
    }
    return PlatformFile(fd);
}

std::size_t PlatformFile::Write(const void* data, std::size_t count) {
    Piece piece{data, count};
    return WriteGather(&piece, 1);
}

std::size_t PlatformFile::WriteGather(const Piece* pieces, std::size_t count) {
    if (fd_ < 0) {
        lastError_ = EBADF;
        return 0;
    }
    constexpr std::size_t kMaxPieces = 16;
    // Groups of at most 16 pieces are written by recursive calls; a short group ends the loop, so
    // done counts exactly the bytes that reached the file.
    if (count > kMaxPieces) {
        // More pieces than one call takes: write them group by group.
        std::size_t done = 0;
        for (std::size_t i = 0; i < count; i += kMaxPieces) {
            std::size_t group = std::min(kMaxPieces, count - i);
            std::size_t want = 0;
            for (std::size_t j = i; j < i + group; ++j) want += pieces[j].count;
            std::size_t wrote = WriteGather(pieces + i, group);
            done += wrote;
            if (wrote < want) return done;
        }
        return done;
    }
    iovec vectors[kMaxPieces];
    std::size_t total = 0;
    std::size_t used = 0;
    for (std::size_t i = 0; i < count; ++i) {
        // Empty pieces are dropped; when all of them are empty, total is 0, no writev is made and
        // the call succeeds with 0.
        if (pieces[i].count == 0) continue;
        vectors[used++] = {const_cast<void*>(pieces[i].data), pieces[i].count};
        total += pieces[i].count;
    }
    std::size_t done = 0;
    iovec* next = vectors;
    std::size_t left = used;
    while (done < total) {
        ssize_t n = ::writev(fd_, next, static_cast<int>(left));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // writev returning 0 for a nonzero request is reported as a full disk.
            if (n == 0) errno = ENOSPC;
            Failed();
            // Bytes written before the failure still advance the cached position.
            if (position_ >= 0) position_ += static_cast<std::int64_t>(done);
            return done;
        }
        done += static_cast<std::size_t>(n);
        // Step over what was written, which may end inside a piece.
        std::size_t skip = static_cast<std::size_t>(n);
        // Example: pieces of 10 and 20 bytes with n = 15 drop the first vector and leave the
        // second starting 5 bytes in, with 15 bytes left.
        while (left > 0 && skip >= next->iov_len) {
            skip -= next->iov_len;
            ++next;
            --left;
        }
        if (left > 0) {
            next->iov_base = static_cast<std::uint8_t*>(next->iov_base) + skip;
            next->iov_len -= skip;
        }
    }
    if (position_ >= 0) position_ += static_cast<std::int64_t>(done);
    Succeeded();
    return done;
}

std::size_t PlatformFile::WriteAt(std::int64_t offset, const void* data, std::size_t count) {
    if (fd_ < 0) {
        lastError_ = EBADF;
        return 0;
    }
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    std::size_t done = 0;
    while (done < count) {
        // pwrite leaves the descriptor's offset, and so position_, unchanged; the target offset
        // advances by whatever each call wrote.
        ssize_t n = ::pwrite(fd_, bytes + done, count - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = ENOSPC;
            Failed();
            return done;
        }
        done += static_cast<std::size_t>(n);
    }
    Succeeded();
    return done;
}

std::size_t PlatformFile::Read(void* data, std::size_t count) {
    if (fd_ < 0) {
        lastError_ = EBADF;
        return 0;
    }
    auto* bytes = static_cast<std::uint8_t*>(data);
    std::size_t done = 0;
    while (done < count) {
        ssize_t n = ::read(fd_, bytes + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            Failed();
            return done;
        }
        // A read of 0 bytes is end of file: the loop stops and the call succeeds with the bytes
        // read so far.
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    if (position_ >= 0) position_ += static_cast<std::int64_t>(done);
    Succeeded();
    return done;
}

std::int64_t PlatformFile::Position() {
    if (fd_ < 0) {
        lastError_ = EBADF;
        return -1;
    }
    // A cached position is answered without a system call; the comma operator records success
    // before returning it.
    if (position_ >= 0) return Succeeded(), position_;
    off_t at = ::lseek(fd_, 0, SEEK_CUR);
    if (at < 0) {
        Failed();
        return -1;
    }
    Succeeded();
    // The queried offset is cached for later calls.
    position_ = at;
    return at;
}

std::int64_t PlatformFile::Size() {
    struct stat info {};
    if (fd_ < 0) {
        lastError_ = EBADF;
        return -1;
    }
    if (::fstat(fd_, &info) != 0) {
        Failed();
        return -1;
    }
    Succeeded();
    return S_ISREG(info.st_mode) ? info.st_size : 0;
}

bool PlatformFile::Seek(std::int64_t offset) {
    if (fd_ < 0) {
        lastError_ = EBADF;
        return false;
    }
    // The cache is cleared first, so a failed lseek leaves the position unknown rather than stale.
    position_ = -1;
    if (::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) < 0) return Failed();
    position_ = offset;
    return Succeeded();
}

bool PlatformFile::Close() {
    if (fd_ < 0) return Succeeded();
    int fd = std::exchange(fd_, -1);
    position_ = -1;
    // The descriptor is gone even when close reports an error, so it is never closed twice.
    if (::close(fd) != 0) return Failed();
    return Succeeded();
}

bool PlatformFile::Delete(const std::string& path, int* error) {
    bool deleted = ::unlink(path.c_str()) == 0;
    // errno is read right after unlink, before anything else can change it.
    if (error != nullptr) *error = deleted ? 0 : errno;
    return deleted;
}

bool PlatformFile::Exists(const std::string& path) {
    struct stat info {};
    // stat follows symbolic links, so a link to a file counts as existing and a dangling link does
    // not.
    return ::stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

std::string PlatformFile::FullPath(const std::string& path) {
    std::error_code ignored;
    auto absolute = std::filesystem::absolute(path, ignored);
    // If absolute fails, its result is empty and the path is returned as given; otherwise . and ..
    // segments are folded away.
    return absolute.empty() ? path : absolute.lexically_normal().string();
}

std::string PlatformFile::ReasonText(int error) {
    switch (error) {
        case EBUSY:
            return "The file is being used by another program.";
        case EACCES:
        case EPERM:
            return "Access is denied.";
        case ENOENT:
            return "The file or its folder does not exist.";
        case ENOSPC:
            return "There is not enough space on the disk.";
        case EFBIG:
            return "The file has reached the largest size allowed.";
        default: {
            // Other codes use the system's text with a full stop appended, to match the sentences
            // above.
            std::string text = std::strerror(error);
            return text + ".";
        }
    }
}
