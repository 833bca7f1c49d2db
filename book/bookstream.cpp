#include "book/bookstream.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include "platform/files.h"

static_assert(sizeof(off_t) == 8, "book offsets need 64-bit file offsets");

FileBookStream::~FileBookStream() { close(); }

bool FileBookStream::open(const std::string& path) {
  close();
  // Anything but a regular file (a FIFO, a device, a folder) is no book, and is never waited on.
  fd = openRegularFile(path.c_str(), O_RDONLY);
  return fd >= 0;
}

void FileBookStream::close() {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

bool FileBookStream::size(int64_t& bytes) {
  if (fd < 0) return false;
  off_t end = lseek(fd, 0, SEEK_END);
  if (end < 0) return false;
  bytes = static_cast<int64_t>(end);
  return true;
}

bool FileBookStream::readAt(int64_t offset, unsigned char* out, size_t count) {
  if (fd < 0 || offset < 0) return false;
  size_t done = 0;
  while (done < count) {
    // pread may deliver fewer bytes than asked, so each pass resumes after those already read. It
    // ignores the file position that size moves.
    ssize_t got = pread(fd, out + done, count - done, static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;  // an error, or the end of the file before the whole record
    done += static_cast<size_t>(got);
  }
  return true;
}
