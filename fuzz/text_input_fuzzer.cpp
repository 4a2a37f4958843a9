// The text line reader over arbitrary bytes: every line as the line rules cut it, none longer
// than 255 characters, none holding CR, LF or Ctrl-Z, reading past the end gives empty lines,
// and the reading ends. Read twice: through the in-memory file system (small blocks) and
// through a reader whose block sizes the input chooses, so that line ends fall on every block
// boundary; then once more after a byte-order mark has been skipped.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "platform/text_io.h"
#include "testing/memory_file_system.h"

namespace {

class ChunkedInput : public selvan::BufferedTextInput {
 public:
  ChunkedInput(std::string_view bytes, std::size_t chunk) : bytes_(bytes), chunk_(chunk) {}

 protected:
  bool ReadBytes(char* buffer, std::size_t capacity, std::size_t& got) override {
    got = std::min({capacity, chunk_, bytes_.size() - position_});
    std::memcpy(buffer, bytes_.data() + position_, got);
    position_ += got;
    return true;
  }
  bool CloseSource() override { return true; }

 private:
  std::string_view bytes_;
  std::size_t chunk_;
  std::size_t position_ = 0;
};

void CheckReader(selvan::TextInput& input, const std::vector<std::string>& expected,
                 std::size_t input_size) {
  std::vector<std::string> lines;
  std::string line;
  // Every line takes at least one byte, so more reads than bytes mean the end is never seen.
  for (std::size_t reads = 0;; ++reads) {
    bool at_end = false;
    FUZZ_CHECK(input.AtEnd(at_end));
    if (at_end) break;
    FUZZ_CHECK(reads <= input_size);
    FUZZ_CHECK(input.ReadLine(line));
    FUZZ_CHECK(line.size() <= 255);
    FUZZ_CHECK(line.find_first_of("\r\n\x1a") == std::string::npos);
    lines.push_back(line);
  }
  FUZZ_CHECK(lines == expected);
  for (int i = 0; i < 2; ++i) {
    line = "not cleared";
    FUZZ_CHECK(input.ReadLine(line));
    FUZZ_CHECK(line.empty());
    bool at_end = false;
    FUZZ_CHECK(input.AtEnd(at_end) && at_end);
  }
  FUZZ_CHECK(input.Close());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string> expected = selvan::fuzz::ModelLines(bytes);

  selvan::MemoryFileSystem files;
  files.AddFile("C:\\TEXT.TXT", std::string(bytes));
  std::unique_ptr<selvan::TextInput> input = files.OpenTextInput("c:/text.txt").file;
  FUZZ_CHECK(input != nullptr);
  CheckReader(*input, expected, size);

  const std::size_t chunk = size == 0 ? 1 : 1 + data[0] % 64;
  ChunkedInput chunked(bytes, chunk);
  CheckReader(chunked, expected, size);

  // With a byte-order mark skipped first: the lines of what follows the mark, if any.
  ChunkedInput marked(bytes, chunk);
  FUZZ_CHECK(marked.SkipByteOrderMark());
  const std::string_view rest = bytes.starts_with("\xEF\xBB\xBF") ? bytes.substr(3) : bytes;
  CheckReader(marked, selvan::fuzz::ModelLines(rest), size);
  return 0;
}
