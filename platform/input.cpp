#include "platform/input.h"

#include <errno.h>
#include <poll.h>
#include <string.h>
#include <unistd.h>

#include <memory>

void LineReader::finishLine(bool withNewline) {
  if (withNewline) {
    // What a text-mode read did: a CR right before the line end is dropped (or, when it was
    // cut off with the excess of an over-long line, not counted as dropped).
    if (lastByteCR) {
      if (partialDropped > 0)
        --partialDropped;
      else
        partial.pop_back();
    }
    partial.push_back('\n');
  }
  lines.push_back(Line{std::move(partial), partialDropped});
  partial.clear();
  partialDropped = 0;
  lastByteCR = false;
}

void LineReader::take(const char* data, size_t length) {
  while (length > 0) {
    const char* newline = static_cast<const char*>(memchr(data, '\n', length));
    size_t piece = newline ? size_t(newline - data) : length;
    size_t room = maxLineLength - partial.size();
    if (piece <= room) {
      partial.append(data, piece);
    } else {
      partial.append(data, room);
      partialDropped += piece - room;
    }
    if (piece > 0) lastByteCR = data[piece - 1] == '\r';
    if (!newline) return;
    finishLine(true);
    data += piece + 1;
    length -= piece + 1;
  }
}

bool LineReader::fillOnce() {
  char chunk[65536];
  for (;;) {
    ssize_t count = read(fd, chunk, sizeof chunk);
    if (count > 0) {
      take(chunk, size_t(count));
      return true;
    }
    if (count < 0 && errno == EINTR) continue;
    if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return false;
    // End of input or a read error: a last line without newline is handed out as it is.
    if (!partial.empty() || partialDropped > 0) finishLine(false);
    ended = true;
    return false;
  }
}

bool LineReader::available() {
  if (lineBuffered()) return true;
  pollfd request{fd, POLLIN, 0};
  int ready;
  do {
    ready = poll(&request, 1, 0);
  } while (ready < 0 && errno == EINTR);
  if (ready < 0) {
    // A descriptor that cannot be polled counts as input waiting; the read then tells.
    return true;
  }
  if (ready == 0) return false;
  // Readable, hung up or failed: one read settles it (a read of a readable descriptor does
  // not block).
  fillOnce();
  return lineBuffered();
}

bool LineReader::readLine(std::string& line, size_t& dropped) {
  while (lines.empty() && !ended) fillOnce();
  if (lines.empty()) {
    line.clear();
    dropped = 0;
    return false;
  }
  line = std::move(lines.front().text);
  dropped = lines.front().dropped;
  lastAgain = lines.front().again;
  lines.pop_front();
  return true;
}

namespace {
std::unique_ptr<LineReader> stdinReader;
}

LineReader& standardInput() {
  if (!stdinReader) stdinReader.reset(new LineReader(0));
  return *stdinReader;
}

void resetStandardInput() { stdinReader.reset(); }
