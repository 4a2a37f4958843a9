/*
 * Drives the buffered line reader and line writer through subclasses that keep everything in
 * memory and whose raw calls can be told to fail. BlockInput serves a string piece by piece to
 * ReadBytes, so lines are cut while their ends lie across refills. StringOutput collects what
 * WriteBytes receives and notes where each write ended, so a test sees both the content and how it
 * was cut into writes. Failures are switched on through public members, and the tests then check
 * that the error reaches the caller and, on output, sticks.
 */
#include "platform/text_io.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace selvan {
namespace {

// Hands out its bytes in blocks of `block` bytes, so that line ends fall across block edges.
class BlockInput : public BufferedTextInput {
 public:
  // `block` must be at least 1: with 0 the first read would give 0 bytes, which the base class
  // takes as the physical end.
  BlockInput(std::string data, std::size_t block) : data_(std::move(data)), block_(block) {}

  // Public, so that a test can let some lines through and only then make the source fail.
  bool fail_reads = false;
  bool fail_close = false;

 protected:
  bool ReadBytes(char* buffer, std::size_t capacity, std::size_t& got) override {
    if (fail_reads) return false;
    // Once all bytes are handed out the last term is 0, and so is `got`, which signals the
    // physical end. The 8 bytes of "ab\r\ncd\r\n" in blocks of 3 come as 3, 3, 2 and then 0.
    got = std::min({capacity, block_, data_.size() - position_});
    std::memcpy(buffer, data_.data() + position_, got);
    position_ += got;
    return true;
  }
  bool CloseSource() override { return !fail_close; }

 private:
  std::string data_;
  std::size_t block_;
  std::size_t position_ = 0;
};

// Makes exactly `count` reads without asking for the end, because a read past the end must also
// succeed and give an empty line.
std::vector<std::string> ReadLines(BufferedTextInput& input, int count) {
  std::vector<std::string> lines;
  for (int i = 0; i < count; ++i) {
    // Filled beforehand, so that a ReadLine that leaves the string untouched at the end shows up
    // as "junk" instead of "".
    std::string line = "junk";
    EXPECT_TRUE(input.ReadLine(line));
    lines.push_back(line);
  }
  return lines;
}

// The length of `lines` also sets how many reads are made, so a final "" in a case checks a read
// past the end.
struct LineCase {
  const char* name;
  std::string data;
  std::vector<std::string> lines;  // the first lines read, including empty ones past the end
};

TEST(TextInputTest, LineRulesInEveryBlockSize) {
  // 45 characters over the 255 a line can hold. The surplus is dropped up to the line end, so the
  // read after it gives "next" and not the remaining x's.
  const std::string long_line(300, 'x');
  const LineCase cases[] = {
      {"cr", "one\rtwo\r", {"one", "two", ""}},
      {"cr lf", "one\r\ntwo\r\n", {"one", "two", ""}},
      {"lone lf", "one\ntwo\n", {"one", "two", ""}},
      {"lf cr is two ends", "one\n\rtwo", {"one", "", "two"}},
      {"cr cr", "a\r\rb", {"a", "", "b"}},
      {"mixed", "a\r\nb\nc\rd", {"a", "b", "c", "d", ""}},
      {"last line without end", "one\rlast", {"one", "last", ""}},
      {"ctrl-z ends the file", "one\rtw\x1Ao\rthree\r", {"one", "tw", "", ""}},
      {"ctrl-z after cr", "one\r\x1A\ntwo", {"one", "", ""}},
      {"empty file", "", {"", ""}},
      {"empty lines", "\r\n\r\n", {"", "", ""}},
      {"long line cut", long_line + "\r\nnext\r\n", {std::string(255, 'x'), "next", ""}},
      {"exactly 255", std::string(255, 'y') + "\rz", {std::string(255, 'y'), "z"}},
      {"high bytes kept", "\xC4\xB3\t \r", {"\xC4\xB3\t ", ""}},
  };
  // Blocks of 1 put every byte into a refill of its own, which splits each CR LF; 64 KiB delivers
  // each case whole in one read. The result must not depend on the block.
  for (std::size_t block : {1, 2, 3, 7, 64 * 1024}) {
    for (const LineCase& c : cases) {
      SCOPED_TRACE(std::string(c.name) + ", block " + std::to_string(block));
      BlockInput input(c.data, block);
      EXPECT_EQ(ReadLines(input, static_cast<int>(c.lines.size())), c.lines);
      EXPECT_TRUE(input.Close());
    }
  }
}

TEST(TextInputTest, CrAtBlockEdgeTakesLfOfNextBlock) {
  // "ab\r" fills the first block exactly; the LF arrives with the next read.
  BlockInput input("ab\r\ncd\r\n", 3);
  // If the LF were not tied to the CR of the block before, an empty line would appear between "ab"
  // and "cd".
  EXPECT_EQ(ReadLines(input, 3), (std::vector<std::string>{"ab", "cd", ""}));
}

TEST(TextInputTest, ByteOrderMarkAtTheStartIsSkipped) {
  // Bytes that only begin like a mark must come back as text. With blocks of 1 they arrive in
  // separate reads, so the reader has to gather them without losing them when the third byte
  // differs or the file ends.
  const LineCase cases[] = {
      {"mark and lines", "\xEF\xBB\xBFone\r\ntwo", {"one", "two", ""}},
      {"mark alone", "\xEF\xBB\xBF", {"", ""}},
      {"only the first mark", "\xEF\xBB\xBF\xEF\xBB\xBF\r", {"\xEF\xBB\xBF", ""}},
      {"part of a mark", "\xEF\xBBx\r", {"\xEF\xBBx", ""}},
      {"cut short by the end", "\xEF\xBB", {"\xEF\xBB", ""}},
      {"no mark", "one\r", {"one", ""}},
      {"empty file", "", {""}},
  };
  for (std::size_t block : {1, 2, 3, 7, 64 * 1024}) {
    for (const LineCase& c : cases) {
      SCOPED_TRACE(std::string(c.name) + ", block " + std::to_string(block));
      BlockInput input(c.data, block);
      ASSERT_TRUE(input.SkipByteOrderMark());
      EXPECT_EQ(ReadLines(input, static_cast<int>(c.lines.size())), c.lines);
    }
  }

  // After an end-of-file test it still skips; after a line has been read it leaves the text.
  BlockInput tested("\xEF\xBB\xBF", 1);
  bool at_end = true;
  ASSERT_TRUE(tested.AtEnd(at_end));
  // A file of nothing but a mark is not at its end until the mark has been skipped.
  EXPECT_FALSE(at_end);
  // The end test has already looked at the first byte of the mark; it must still be there for the
  // skip to recognise all three.
  ASSERT_TRUE(tested.SkipByteOrderMark());
  ASSERT_TRUE(tested.AtEnd(at_end));
  EXPECT_TRUE(at_end);
  // The literal is split because "b" is a hexadecimal digit and would otherwise be read as part of
  // the \xBF escape.
  BlockInput later(
      "a\r\xEF\xBB\xBF"
      "b",
      2);
  EXPECT_EQ(ReadLines(later, 1), std::vector<std::string>{"a"});
  // Finding nothing to skip is still a success; false is kept for a read error.
  ASSERT_TRUE(later.SkipByteOrderMark());
  EXPECT_EQ(ReadLines(later, 1), std::vector<std::string>{"\xEF\xBB\xBF"
                                                          "b"});

  BlockInput failing("\xEF\xBB\xBF", 1);
  failing.fail_reads = true;
  EXPECT_FALSE(failing.SkipByteOrderMark());
}

TEST(TextInputTest, AtEnd) {
  BlockInput input("a\rb\r\n", 1);
  bool at_end = true;
  ASSERT_TRUE(input.AtEnd(at_end));
  EXPECT_FALSE(at_end);
  std::string line;
  ASSERT_TRUE(input.ReadLine(line));
  ASSERT_TRUE(input.AtEnd(at_end));
  EXPECT_FALSE(at_end);
  ASSERT_TRUE(input.ReadLine(line));
  EXPECT_EQ(line, "b");
  // CR LF is one line end, so no LF may be left behind that would make the file look unfinished.
  ASSERT_TRUE(input.AtEnd(at_end));
  EXPECT_TRUE(at_end);
  // Reading past the end succeeds with an empty line and leaves the end test true.
  ASSERT_TRUE(input.ReadLine(line));
  EXPECT_EQ(line, "");
  ASSERT_TRUE(input.AtEnd(at_end));
  EXPECT_TRUE(at_end);
}

TEST(TextInputTest, AtEndAtCtrlZAndOnEmptyFile) {
  // Ctrl-Z as the very first byte makes the file as good as empty, even with more bytes behind it.
  for (const char* data : {"", "\x1A", "\x1Amore\r"}) {
    SCOPED_TRACE(data);
    BlockInput input(data, 2);
    bool at_end = false;
    ASSERT_TRUE(input.AtEnd(at_end));
    EXPECT_TRUE(at_end);
  }
  BlockInput input("last\x1A", 2);
  std::string line;
  bool at_end = true;
  ASSERT_TRUE(input.AtEnd(at_end));
  EXPECT_FALSE(at_end);
  ASSERT_TRUE(input.ReadLine(line));
  EXPECT_EQ(line, "last");
  // The Ctrl-Z ended the line as well as the file, so nothing remains although no CR or LF was
  // seen.
  ASSERT_TRUE(input.AtEnd(at_end));
  EXPECT_TRUE(at_end);
}

TEST(TextInputTest, FailuresReachTheCaller) {
  // Blocks of 1 matter here: in a larger block the second line would already be buffered, and the
  // failing source would not be asked.
  BlockInput input("a\rb\r", 1);
  std::string line;
  ASSERT_TRUE(input.ReadLine(line));
  input.fail_reads = true;
  bool at_end = false;
  EXPECT_FALSE(input.ReadLine(line));
  EXPECT_FALSE(input.AtEnd(at_end));

  BlockInput closing("a", 1);
  closing.fail_close = true;
  EXPECT_FALSE(closing.Close());

  // After Close every further call answers false, a second Close included.
  BlockInput closed("a\r", 1);
  ASSERT_TRUE(closed.Close());
  EXPECT_FALSE(closed.ReadLine(line));
  EXPECT_FALSE(closed.AtEnd(at_end));
  EXPECT_FALSE(closed.Close());
}

// Keeps what it is given; refuses writes once `limit` bytes are in.
class StringOutput : public BufferedTextOutput {
 public:
  std::string data;
  // The largest size there is, so no write is refused until a test lowers it.
  std::size_t limit = std::string::npos;
  int writes = 0;
  std::vector<std::size_t> write_ends;  // where each write ended
  bool fail_close = false;
  bool sink_closed = false;
  using BufferedTextOutput::AlignPieces;

 protected:
  bool WriteBytes(std::string_view bytes) override {
    ++writes;
    // Noted before the limit is checked, so a refused write is counted too.
    write_ends.push_back(data.size() + bytes.size());
    // A write is taken whole or not at all: with 16 bytes held and a limit of 20, another 16 are
    // refused and `data` stays at 16.
    if (data.size() + bytes.size() > limit) return false;
    data.append(bytes);
    return true;
  }
  bool CloseSink() override {
    // Set even when the close is to fail, so that a test can tell a failed close from one that was
    // not tried.
    sink_closed = true;
    return !fail_close;
  }
};

TEST(TextOutputTest, LinesEndWithCrLfAndReachTheSinkOnFlush) {
  StringOutput output;
  ASSERT_TRUE(output.Write("head "));
  ASSERT_TRUE(output.WriteLine("one"));
  ASSERT_TRUE(output.WriteLine(""));
  EXPECT_EQ(output.data, "");  // buffered
  ASSERT_TRUE(output.Flush());
  EXPECT_EQ(output.data, "head one\r\n\r\n");
  ASSERT_TRUE(output.WriteLine("two"));
  ASSERT_TRUE(output.Close());
  EXPECT_EQ(output.data, "head one\r\n\r\ntwo\r\n");
  EXPECT_TRUE(output.sink_closed);
  EXPECT_FALSE(output.Write("late"));
  EXPECT_FALSE(output.Close());
}

TEST(TextOutputTest, LargeOutputIsWrittenInFewBlocks) {
  StringOutput output;
  const std::string line(99, 'z');
  for (int i = 0; i < 10000; ++i) ASSERT_TRUE(output.WriteLine(line));
  ASSERT_TRUE(output.Close());
  EXPECT_EQ(output.data.size(), 10000u * 101u);
  // 10000 lines of 101 bytes are 1,010,000 bytes, about 16 writes of 64 KiB. The bound leaves some
  // slack but catches a write per line.
  EXPECT_LT(output.writes, 40);
}

// A block of the buffer's size or more goes to the sink in one write, behind whatever was
// buffered before it, and a failure of that write sticks like any other.
TEST(TextOutputTest, LargeBlocksPassStraightThroughInOrder) {
  const std::string block(100 * 1024, 'b');
  StringOutput output;
  ASSERT_TRUE(output.Write(block));
  // No Flush was called: a block above the 64 KiB of the buffer goes out within Write itself.
  EXPECT_EQ(output.writes, 1);
  EXPECT_EQ(output.data, block);
  ASSERT_TRUE(output.Write("small "));
  ASSERT_TRUE(output.Write(block));  // behind the small text, not before it
  ASSERT_TRUE(output.Close());
  EXPECT_EQ(output.data, block + "small " + block);

  StringOutput full;
  full.limit = 1000;
  EXPECT_FALSE(full.Write(block));
  // One byte would fit under the limit and would otherwise just be buffered, so only the
  // remembered failure can make this false.
  EXPECT_FALSE(full.Write("x"));
  EXPECT_FALSE(full.Close());
  EXPECT_EQ(full.data, "");
}

// Aligned to pieces of 16 bytes behind a header of 5 that was flushed: every write ends on a
// multiple of 16 of the output but the last, whatever the sizes written, and the bytes are
// those written, in order; a refused piece sticks.
TEST(TextOutputTest, AlignedPiecesEndOnTheirMultiples) {
  StringOutput output;
  ASSERT_TRUE(output.Write("HEAD\n"));
  ASSERT_TRUE(output.Flush());
  // Pieces are counted from the start of the output, not from this call: 5 bytes are out, so the
  // next write has to end after 11 more, at 16.
  output.AlignPieces(16);
  std::string expected = "HEAD\n";
  // The first two sizes bring the output from 5 to exactly 16, the 0 adds nothing, and 40 and 64
  // cross several multiples at once. The total is 197, which leaves 5 bytes beyond 192 for Close.
  const std::size_t sizes[] = {1, 10, 0, 3, 16, 40, 2, 15, 1, 64, 7, 33};
  char next = 'a';
  for (const std::size_t size : sizes) {
    // A letter of its own for each write makes bytes out of order visible.
    const std::string text(size, next++);
    ASSERT_TRUE(output.Write(text));
    expected += text;
    // Starts at 1 because the first write is the flushed header, which ended at 5.
    for (std::size_t i = 1; i < output.write_ends.size(); ++i) {
      EXPECT_EQ(output.write_ends[i] % 16, 0u) << i;
    }
    // Never more than a piece waits.
    EXPECT_LT(expected.size() - output.data.size(), 16u);
  }
  ASSERT_TRUE(output.Close());
  EXPECT_EQ(output.data, expected);
  EXPECT_EQ(output.write_ends.front(), 5u);

  StringOutput full;
  full.AlignPieces(16);
  full.limit = 20;
  // 16 of the 17 bytes go out and one waits. The next 16 complete the piece that ends at 32,
  // beyond the limit of 20, so that write is refused.
  ASSERT_TRUE(full.Write(std::string(17, 'x')));
  EXPECT_FALSE(full.Write(std::string(16, 'y')));
  EXPECT_FALSE(full.Write("z"));
  EXPECT_FALSE(full.Close());
  EXPECT_EQ(full.data, std::string(16, 'x'));
}

TEST(TextOutputTest, AFailedWriteSticksAndCloseReportsIt) {
  StringOutput output;
  output.limit = 4;
  // Ten bytes with the CR LF, over the limit, yet this succeeds because they are only buffered;
  // the sink refuses them at the flush.
  ASSERT_TRUE(output.WriteLine("too long"));
  EXPECT_FALSE(output.Flush());
  EXPECT_FALSE(output.WriteLine("x"));
  EXPECT_FALSE(output.Flush());
  EXPECT_FALSE(output.Close());
  EXPECT_TRUE(output.sink_closed);  // the sink is closed all the same

  StringOutput unflushed;
  unflushed.limit = 4;
  ASSERT_TRUE(unflushed.WriteLine("too long"));
  // Without a Flush, Close is the first to hand the bytes on, so it must report their loss.
  EXPECT_FALSE(unflushed.Close());

  StringOutput closing;
  closing.fail_close = true;
  ASSERT_TRUE(closing.WriteLine("fine"));
  // All the text reached the sink, and still a failed close alone makes the result false.
  EXPECT_FALSE(closing.Close());
  EXPECT_EQ(closing.data, "fine\r\n");
}

}  // namespace
}  // namespace selvan
