#include "platform/text_io.h"

#include <algorithm>
#include <string_view>

#include "support/text.h"

namespace selvan {

namespace {
constexpr char kCtrlZ = 26;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
// Why an operation on a file that was closed already fails.
constexpr const char* kClosed = "the file was closed already";
}  // namespace

bool BufferedTextInput::Fill() {
  if (begin_ < end_ || physical_end_) return true;
  std::size_t got = 0;
  if (!ReadBytes(buffer_.data(), buffer_.size(), got)) return false;
  begin_ = 0;
  end_ = got;
  if (got == 0) physical_end_ = true;
  return true;
}

bool BufferedTextInput::Peek(int& byte) {
  if (!Fill()) return false;
  if (begin_ == end_ || buffer_[begin_] == kCtrlZ) {
    byte = -1;
  } else {
    byte = static_cast<unsigned char>(buffer_[begin_]);
  }
  return true;
}

bool BufferedTextInput::SkipByteOrderMark() {
  if (closed_) return Fail(kClosed);
  if (!before_first_line_) return true;
  // Nothing has been taken yet, so the buffer holds the file from its first byte: read on
  // while what is there may still begin the mark.
  auto buffered = [this] { return std::string_view(buffer_.data() + begin_, end_ - begin_); };
  while (buffered().size() < kByteOrderMark.size() && !physical_end_ &&
         kByteOrderMark.starts_with(buffered())) {
    std::size_t got = 0;
    if (!ReadBytes(buffer_.data() + end_, buffer_.size() - end_, got)) return false;
    if (got == 0) physical_end_ = true;
    end_ += got;
  }
  if (buffered().starts_with(kByteOrderMark)) begin_ += kByteOrderMark.size();
  return true;
}

bool BufferedTextInput::ReadLine(std::string& line) {
  line.clear();
  if (closed_) return Fail(kClosed);
  before_first_line_ = false;
  for (;;) {
    if (!Fill()) return false;
    if (begin_ == end_) return true;  // physical end: the line ends here
    // Take the run of ordinary characters in the buffer at once.
    const char* start = buffer_.data() + begin_;
    const char* stop = buffer_.data() + end_;
    const char* p = start;
    while (p != stop && *p != '\r' && *p != '\n' && *p != kCtrlZ) ++p;
    if (line.size() < kMaxTextLength) {
      std::size_t room = kMaxTextLength - line.size();
      line.append(start, std::min<std::size_t>(room, static_cast<std::size_t>(p - start)));
    }
    begin_ += static_cast<std::size_t>(p - start);
    if (p == stop) continue;        // the line goes on in the next block
    if (*p == kCtrlZ) return true;  // the end of the file; Ctrl-Z stays unread
    char ended_by = *p;
    ++begin_;
    if (ended_by == '\r') {
      int next = 0;
      if (!Peek(next)) return false;
      if (next == '\n') ++begin_;
    }
    return true;
  }
}

bool BufferedTextInput::AtEnd(bool& at_end) {
  if (closed_) return Fail(kClosed);
  int next = 0;
  if (!Peek(next)) return false;
  at_end = next < 0;
  return true;
}

bool BufferedTextInput::Close() {
  if (closed_) return Fail(kClosed);
  closed_ = true;
  return CloseSource();
}

void BufferedTextOutput::AlignPieces(std::size_t piece) {
  piece_ = piece;
  pending_.reserve(piece);
}

bool BufferedTextOutput::Hand(std::string_view data) {
  if (!WriteBytes(data)) {
    failed_ = true;
    return false;
  }
  handed_ += data.size();
  return true;
}

bool BufferedTextOutput::WriteAligned(std::string_view text) {
  auto to_multiple = [&] { return BytesToPieceEnd(); };
  if (!pending_.empty() && text.size() >= to_multiple()) {
    const std::size_t fill = to_multiple();
    pending_.append(text.substr(0, fill));
    text.remove_prefix(fill);
    if (!Hand(pending_)) return false;
    pending_.clear();
  }
  // Whole pieces go from `text` as they are, without a copy.
  if (pending_.empty() && text.size() >= to_multiple()) {
    const std::size_t whole = to_multiple() + (text.size() - to_multiple()) / piece_ * piece_;
    if (!Hand(text.substr(0, whole))) return false;
    text.remove_prefix(whole);
  }
  pending_.append(text);
  return true;
}

bool BufferedTextOutput::Write(std::string_view text) {
  // After a failed write, the reason of that failure stays.
  if (closed_) return Fail(kClosed);
  if (failed_) return false;
  if (piece_ != 0) return WriteAligned(text);
  // A block as large as the buffer goes to the sink as it is when nothing waits before it.
  if (pending_.empty() && text.size() >= kCapacity) return Hand(text);
  pending_.append(text);
  if (pending_.size() >= kCapacity) return Flush();
  return true;
}

bool BufferedTextOutput::WriteLine(std::string_view text) {
  if (!Write(text)) return false;
  return Write("\r\n");
}

bool BufferedTextOutput::Flush() {
  if (closed_) return Fail(kClosed);
  if (failed_) return false;
  if (pending_.empty()) return true;
  if (!Hand(pending_)) return false;
  pending_.clear();
  return true;
}

void BufferedTextOutput::Abandon() {
  if (!closed_) (void)Close();
}

bool BufferedTextOutput::Close() {
  if (closed_) return Fail(kClosed);
  bool flushed = failed_ ? false : Flush();
  closed_ = true;
  bool sink_closed = CloseSink();
  return flushed && sink_closed;
}

}  // namespace selvan
