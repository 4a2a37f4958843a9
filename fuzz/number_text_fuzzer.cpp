// NumberFromText and SmallNumberFromText over arbitrary texts, against the plain model of the
// number rule in number_model.h; NumberToText read back; FileNameOf's result.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "number_model.h"
#include "support/text.h"

using selvan::fuzz::ModelNumber;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Texts hold at most 255 characters.
  std::string text(reinterpret_cast<const char*>(data), size < 255 ? size : 255);

  const int32_t expected = ModelNumber(text);
  const int32_t number = selvan::NumberFromText(text);
  if (number != expected) {
    std::fprintf(stderr, "NumberFromText(\"%s\") = %d, the rule gives %d\n", text.c_str(), number,
                 expected);
  }
  FUZZ_CHECK(number == expected);
  const int16_t small = selvan::SmallNumberFromText(text);
  FUZZ_CHECK(small == static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(expected))));

  // The first four bytes as a number: its text is the plain decimal form and reads back whole
  // (the lowest number reads back cut, its last digit lying past the range).
  if (size >= 4) {
    uint32_t bits = 0;
    std::memcpy(&bits, data, 4);
    const int32_t value = static_cast<int32_t>(bits);
    const std::string written = selvan::NumberToText(value);
    FUZZ_CHECK(written == std::to_string(value));
    if (value != INT32_MIN) {
      FUZZ_CHECK(selvan::NumberFromText(written) == value);
    } else {
      FUZZ_CHECK(selvan::NumberFromText(written) == -214748364);
    }
  }

  // A file name has no directory part, ends the path, and is all that follows its last
  // separator.
  const std::string name = selvan::FileNameOf(text);
  FUZZ_CHECK(name.find_first_of("\\/:") == std::string::npos);
  FUZZ_CHECK(text.ends_with(name));
  FUZZ_CHECK(name.size() == text.size() ||
             std::string_view("\\/:").find(text[text.size() - name.size() - 1]) !=
                 std::string_view::npos);
  return 0;
}
