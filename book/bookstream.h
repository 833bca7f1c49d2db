#pragma once
// Reading the book file: opened for reading only, read by offset, never loaded whole.
#include <cstddef>
#include <cstdint>
#include <string>

// What the book reads its file through. The file stream below is the engine's; tests put
// streams of their own in its place to make reads fail.
class BookStream {
 public:
  virtual ~BookStream() = default;
  // Opens the named file for reading (closing an open one first); false when it cannot be
  // opened or is no regular file.
  virtual bool open(const std::string& path) = 0;
  virtual void close() = 0;
  virtual bool isOpen() const = 0;
  // The file's present size in bytes; false when it cannot be told.
  virtual bool size(int64_t& bytes) = 0;
  // Reads count bytes at offset; true only when all of them arrived.
  virtual bool readAt(int64_t offset, unsigned char* out, size_t count) = 0;
};

// A file descriptor opened read-only; every read goes to the file as it is now (no buffer
// outlives a read), and the descriptor is not inherited by child processes.
class FileBookStream : public BookStream {
 public:
  FileBookStream() = default;
  ~FileBookStream() override;
  FileBookStream(const FileBookStream&) = delete;
  FileBookStream& operator=(const FileBookStream&) = delete;

  bool open(const std::string& path) override;
  void close() override;
  bool isOpen() const override { return fd >= 0; }
  bool size(int64_t& bytes) override;
  bool readAt(int64_t offset, unsigned char* out, size_t count) override;

 private:
  int fd = -1;
};
