// The line reader over a pipe: whole lines, never split, never blocking in available().
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "platform/input.h"

namespace {

// Drives LineReader through a real pipe: a test writes text in chosen pieces with send, then
// checks what next, available and lineBuffered make of it. Lines come back with their newline, an
// unfinished line waits for its rest, and the end of the input counts as something to read. The
// fixture owns both pipe ends; closing the write end early is how a test produces the end of
// input.
class PipeFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(pipe(ends), 0);
#ifdef F_SETPIPE_SZ
    // A larger pipe lets a test send a lot before it reads on the same thread. The result is
    // ignored, since the default size will do if the request is refused.
    fcntl(ends[1], F_SETPIPE_SZ, 1 << 20);
#endif
  }
  void TearDown() override {
    closeWriter();
    close(ends[0]);
  }
  void send(const std::string& text) {
    size_t done = 0;
    // write may take only part of the text, so the loop goes on from where it stopped.
    while (done < text.size()) {
      ssize_t count = write(ends[1], text.data() + done, text.size() - done);
      ASSERT_GT(count, 0);
      done += size_t(count);
    }
  }
  void closeWriter() {
    if (ends[1] >= 0) close(ends[1]);
    // Marks the end as closed, so TearDown can call this again after a test has done so without
    // closing the descriptor twice.
    ends[1] = -1;
  }
  std::string next(LineReader& reader) {
    std::string line;
    size_t dropped = 0;
    EXPECT_TRUE(reader.readLine(line, dropped));
    EXPECT_EQ(dropped, 0u);
    return line;
  }
  int ends[2] = {-1, -1};
};

TEST_F(PipeFixture, SeveralLinesInOneWrite) {
  LineReader reader(ends[0]);
  send("uci\nisready\nquit\n");
  EXPECT_EQ(next(reader), "uci\n");
  // The other two are already buffered: available without touching the pipe.
  EXPECT_TRUE(reader.lineBuffered());
  EXPECT_EQ(next(reader), "isready\n");
  EXPECT_EQ(next(reader), "quit\n");
  EXPECT_FALSE(reader.lineBuffered());
  EXPECT_FALSE(reader.available());
}

TEST_F(PipeFixture, LineCompletedByALaterWrite) {
  LineReader reader(ends[0]);
  send("posi");
  EXPECT_FALSE(reader.available());  // half a line: not input yet, and no blocking
  EXPECT_FALSE(reader.available());
  send("tion startpos\nstop");
  EXPECT_TRUE(reader.available());
  EXPECT_EQ(next(reader), "position startpos\n");
  EXPECT_FALSE(reader.available());
  send("\n");
  EXPECT_TRUE(reader.available());
  EXPECT_EQ(next(reader), "stop\n");
}

TEST_F(PipeFixture, BlockingReadWaitsForTheRestOfTheLine) {
  LineReader reader(ends[0]);
  send("go wti");
  // The pause makes it likely that the reader is already waiting with half a line when the rest
  // arrives.
  std::thread later([this] {
    usleep(50 * 1000);
    send("me 100\n");
  });
  EXPECT_EQ(next(reader), "go wtime 100\n");
  later.join();
}

TEST_F(PipeFixture, CarriageReturnBeforeTheLineEndIsDropped) {
  LineReader reader(ends[0]);
  // The last CR ends this write, so the reader can't yet tell whether a newline follows and must
  // not hand it out or drop it too early.
  send("uci\r\nis\rready\r\n\r\nlast\r");
  EXPECT_EQ(next(reader), "uci\n");
  EXPECT_EQ(next(reader), "is\rready\n");  // only the CR right before the newline goes
  EXPECT_EQ(next(reader), "\n");
  send("\n");  // CR and LF in different writes
  EXPECT_EQ(next(reader), "last\n");
}

TEST_F(PipeFixture, LongLineIsReadWhole) {
  LineReader reader(ends[0]);
  std::string line = "position startpos moves";
  while (line.size() < 10000) line += " e2e4";
  line += "\n";
  send(line + "quit\n");
  EXPECT_EQ(next(reader), line);
  EXPECT_EQ(next(reader), "quit\n");
}

TEST_F(PipeFixture, OverlongLineKeepsItsFirstMebibyteAndCountsTheRest) {
  LineReader reader(ends[0]);
  const size_t excess = 12345;
  std::string body(LineReader::maxLineLength + excess, 'x');
  body[0] = 'a';
  // Marks the last character that is kept; a cut one place too early or too late would miss it
  // below.
  body[LineReader::maxLineLength - 1] = 'z';
  // The text is longer than the pipe holds, so sending it from the reading thread would block for
  // good.
  std::thread writer([&] { send(body + "\r\nnext\n"); });
  std::string line;
  size_t dropped = 0;
  ASSERT_TRUE(reader.readLine(line, dropped));
  EXPECT_EQ(line.size(), LineReader::maxLineLength + 1);
  EXPECT_EQ(line.front(), 'a');
  EXPECT_EQ(line[LineReader::maxLineLength - 1], 'z');
  EXPECT_EQ(line.back(), '\n');
  EXPECT_EQ(dropped, excess);  // the CR is not counted
  ASSERT_TRUE(reader.readLine(line, dropped));
  EXPECT_EQ(line, "next\n");
  EXPECT_EQ(dropped, 0u);
  writer.join();
}

TEST_F(PipeFixture, EndOfInput) {
  LineReader reader(ends[0]);
  send("quit\nlast words");
  closeWriter();
  EXPECT_EQ(next(reader), "quit\n");
  EXPECT_TRUE(reader.available());        // the end counts as input: the next read returns at once
  EXPECT_EQ(next(reader), "last words");  // a last line without newline comes as it is
  // Filled beforehand to show that a read at the end clears the line.
  std::string line = "stale";
  size_t dropped = 7;
  EXPECT_FALSE(reader.readLine(line, dropped));
  EXPECT_TRUE(line.empty());
  EXPECT_TRUE(reader.hasEnded());
  EXPECT_FALSE(reader.readLine(line, dropped));  // stays ended
}

TEST_F(PipeFixture, EndOfInputSeenByAvailable) {
  LineReader reader(ends[0]);
  EXPECT_FALSE(reader.available());
  closeWriter();
  EXPECT_TRUE(reader.available());
  std::string line;
  size_t dropped;
  EXPECT_FALSE(reader.readLine(line, dropped));
}

// A failed read is treated like the end of input: available returns true, so the caller goes on to
// readLine, which returns false instead of trying forever.
TEST(LineReader, ReadErrorEndsTheInput) {
  int folder = open("/", O_RDONLY);  // readable by poll, but read fails (EISDIR)
  ASSERT_GE(folder, 0);
  LineReader reader(folder);
  EXPECT_TRUE(reader.available());
  std::string line;
  size_t dropped;
  EXPECT_FALSE(reader.readLine(line, dropped));
  EXPECT_TRUE(reader.hasEnded());
  close(folder);
}

}  // namespace
