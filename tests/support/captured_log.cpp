#include "tests/support/captured_log.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "engine/log.h"

namespace {

// The objects alive. Before every fork (a death test, a child of a test) their logs write out
// what waits in their buffers, as stdio streams are flushed before a fork: a child that writes
// into the log then does not write the parent's text a second time.
std::vector<CapturedLog*>& liveCaptures() {
  static std::vector<CapturedLog*> captures;
  return captures;
}

void flushCapturedLogs() {
  for (CapturedLog* capture : liveCaptures())
    if (capture->engine().log) capture->engine().log->flush();
}

}  // namespace

CapturedLog::CapturedLog(ProtocolKind kind) : own_(new Engine()), target_(own_.get()) {
  own_->protocolKind = kind;
  previousGlobal_ = ::engine;
  ::engine = own_.get();
  attach();
}

CapturedLog::CapturedLog(Engine& target) : target_(&target) { attach(); }

void CapturedLog::attach() {
  Log* log = target_->log;
  log->flush();  // what is waiting belongs to the file the log had
  previousFile_ = log->file;
  previousOpen_ = log->isOpen;
  if (FILE* temporary = std::tmpfile()) {
    file_ = dup(fileno(temporary));
    std::fclose(temporary);
  }
  if (file_ >= 0) reader_ = dup(file_);
  if (file_ < 0 || reader_ < 0) ADD_FAILURE() << "no temporary file for the log";
  log->file = file_;
  log->isOpen = file_ >= 0;
  static const bool flushedAtFork = pthread_atfork(flushCapturedLogs, nullptr, nullptr) == 0;
  if (!flushedAtFork) ADD_FAILURE() << "no flush of the log before a fork";
  liveCaptures().push_back(this);
}

CapturedLog::~CapturedLog() {
  auto& captures = liveCaptures();
  captures.erase(std::remove(captures.begin(), captures.end(), this), captures.end());
  if (own_) {
    own_.reset();  // deletes its protocol object, then closes the log and its file
    ::engine = previousGlobal_;
  } else {
    Log* log = target_->log;
    // Unless the engine closed it already.
    if (file_ >= 0 && log->file == file_) log->close();
    log->file = previousFile_;
    log->isOpen = previousOpen_;
  }
  if (reader_ >= 0) close(reader_);
}

std::string CapturedLog::textSinceStart() const {
  std::string text;
  if (reader_ < 0) return text;
  if (target_->log && target_->log->file == file_) target_->log->flush();
  struct stat status;
  if (fstat(reader_, &status) != 0) return text;
  text.resize(size_t(status.st_size));
  size_t got = 0;
  while (got < text.size()) {
    const ssize_t n = pread(reader_, &text[got], text.size() - got, off_t(got));
    if (n <= 0) break;
    got += size_t(n);
  }
  text.resize(got);
  return text;
}

std::string CapturedLog::takeNewText() {
  const std::string text = textSinceStart();
  const std::string fresh = text.size() > taken_ ? text.substr(taken_) : std::string();
  taken_ = text.size();
  return fresh;
}
