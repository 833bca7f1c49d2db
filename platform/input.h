#pragma once
// The one reader of an input file descriptor (standard input in the engine): its own buffer
// over read(2), handing out one whole line at a time. Nothing else reads standard input.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

class LineReader {
 public:
  // Longest line kept, newline excluded; the excess of a longer line is dropped.
  static constexpr size_t maxLineLength = size_t(1) << 20;  // 1 MiB

  explicit LineReader(int fd) : fd(fd) {}

  // True when a whole line is already buffered (or the input has ended, so that the next
  // readLine returns at once).
  bool lineBuffered() const { return !lines.empty() || ended; }

  // Never blocks: true when a whole line is buffered; otherwise, when poll() with a zero
  // timeout finds the descriptor readable, reads once and tells whether that completed a line
  // (or ended the input).
  bool available();

  // Blocking: the next line into line, its newline kept, a CR before the newline dropped.
  // dropped receives the number of characters cut from an over-long line. A last line without
  // newline at the end of input is handed out as it is. False at end of input or on a read
  // error (then line is empty).
  bool readLine(std::string& line, size_t& dropped);

  // True once end of input or a read error was seen.
  bool hasEnded() const { return ended; }
  // Puts lines already handed out back in front of the waiting ones, in their order: the next
  // readLine calls give them again.
  void unread(const std::deque<std::string>& texts) {
    for (auto it = texts.rbegin(); it != texts.rend(); ++it) lines.push_front(Line{*it, 0, true});
  }
  // Whether the line last handed out by readLine had been put back by unread.
  bool lastLineWasUnread() const { return lastAgain; }
  // True when the input has ended and every line has been handed out.
  bool atEnd() const { return ended && lines.empty(); }
  // True the first time it is asked once atEnd() holds, false before and after: the end of
  // input is announced once.
  bool takeEndNotice() {
    if (!atEnd() || endNoticed) return false;
    endNoticed = true;
    return true;
  }

 private:
  struct Line {
    std::string text;
    size_t dropped;
    bool again = false;  // put back by unread
  };

  // One read(2); blocking or not as the descriptor is. False when nothing was read.
  bool fillOnce();
  void take(const char* data, size_t length);
  void finishLine(bool withNewline);

  int fd;
  std::deque<Line> lines;  // whole lines waiting
  std::string partial;     // the line being received
  size_t partialDropped = 0;
  bool lastByteCR = false;  // the last character received for the partial line was a CR
  bool ended = false;
  bool endNoticed = false;
  bool lastAgain = false;
};

// The reader of standard input (fd 0), made on first use.
LineReader& standardInput();

// Tests only: forget the standard input reader and its buffer (after fd 0 was replaced).
void resetStandardInput();
