// Rendering and measuring of all 68 output fields over an arbitrary user record and an
// arbitrary today. Every text must be the one its rule gives (checked against the plain models
// of the rules in render_model.h, which read the record's bytes at offsets of their own), no text
// may exceed 255 characters or its rule's length, fixed widths must be as the field table says, and
// measuring must raise each entry to exactly the longest text and never lower it.
//
// Input: 2 bytes year, 1 byte month, 1 byte day, 1 byte of options (bit 0 shows the passwords,
// bit 1 writes the dates YYYY-MM-DD), 53 bytes of starting widths, then the record (zero-filled to
// 585 bytes). The record lies in a heap block of exactly 585 bytes, so that a sanitizer catches a
// read past its end.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "config/settings.h"
#include "fuzz_check.h"
#include "render_model.h"
#include "report/field_render.h"

namespace {

using selvan::fuzz::kModelEntryOfSlot;
using selvan::fuzz::ModelFieldText;
using selvan::fuzz::ModelFixedWidth;
using selvan::fuzz::render_rules::TwoDigits;

// The longest text each rule can give.
std::size_t LongestText(int slot) {
  switch (slot) {
    case 59:
      return 90;
    case 26:
      return 79;
    case 27:
      return 59;
    case 28:
    case 29:
    case 30:
      return 40;
    default:
      return 60;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  constexpr std::size_t kHeader = 5 + selvan::kWidthEntries;
  if (size < kHeader) return 0;
  const int year = 1980 + (data[0] | (data[1] << 8)) % 121;
  const int month = 1 + data[2] % 12;
  const int day = 1 + data[3] % 31;
  const bool show_passwords = data[4] & 1;
  const bool iso_dates = (data[4] & 2) != 0;
  const selvan::Today today = selvan::MakeToday({year, month, day});
  FUZZ_CHECK(today.year == year && today.month == month && today.day == day);
  FUZZ_CHECK(today.text == TwoDigits(month) + "/" + TwoDigits(day) + "/" + TwoDigits(year));

  selvan::FieldWidths widths{};
  for (int k = 1; k <= selvan::kWidthEntries; ++k) widths[k] = data[4 + k];

  std::unique_ptr<uint8_t[]> bytes(new uint8_t[selvan::kUserRecordSize]);
  const std::size_t stored = std::min(size - kHeader, selvan::kUserRecordSize);
  std::memset(bytes.get(), 0, selvan::kUserRecordSize);
  std::memcpy(bytes.get(), data + kHeader, stored);
  const selvan::UserRecord record(bytes.get());
  const selvan::fuzz::ModelToday model_today{year, month, day};

  selvan::RenderOptions options;
  options.today = &today;
  options.show_passwords = show_passwords;
  options.iso_dates = iso_dates;

  // Measuring raises each entry to the longest text, the age entry to the year difference.
  const selvan::FieldWidths before = widths;
  selvan::MeasureFieldWidths(record, widths, options);
  std::string text;
  for (int slot = 1; slot <= selvan::kOutputSlots; ++slot) {
    const int entry = kModelEntryOfSlot[slot];
    FUZZ_CHECK(selvan::WidthEntryOfSlot(slot) == entry);
    if (entry == 0) continue;
    const std::size_t measured =
        selvan::fuzz::ModelMeasuredLength(slot, bytes.get(), model_today, show_passwords);
    FUZZ_CHECK(widths[entry] >= before[entry]);
    FUZZ_CHECK(widths[entry] == std::max<std::size_t>(before[entry], measured));
  }
  FUZZ_CHECK(widths[0] == before[0]);
  const selvan::FieldWidths measured_once = widths;
  selvan::MeasureFieldWidths(record, widths, options);
  FUZZ_CHECK(widths == measured_once);

  for (int slot = 1; slot <= selvan::kOutputSlots; ++slot) {
    text = "left over from before";
    const uint8_t width = selvan::RenderField(slot, record, widths, options, text);
    const std::string expected =
        ModelFieldText(slot, bytes.get(), model_today, show_passwords, iso_dates);
    if (text != expected) {
      std::fprintf(stderr, "slot %d: rendered \"%s\", the rule gives \"%s\"\n", slot, text.c_str(),
                   expected.c_str());
    }
    FUZZ_CHECK(text == expected);
    FUZZ_CHECK(text.size() <= 255 && text.size() <= LongestText(slot));
    const int entry = kModelEntryOfSlot[slot];
    if (entry == 0) {
      FUZZ_CHECK(width == ModelFixedWidth(slot));
      // A date YYYY-MM-DD is wider; the layouts of fixed widths never write one.
      const bool iso_date = iso_dates && slot != 8 && ModelFixedWidth(slot) == 8;
      if ((ModelFixedWidth(slot) == 8 && !iso_date) || ModelFixedWidth(slot) == 1)
        FUZZ_CHECK(text.size() == width);
      if (iso_date) FUZZ_CHECK(text.size() == 10 || text.empty());
    } else {
      FUZZ_CHECK(width == widths[entry]);
      if (slot != 66) FUZZ_CHECK(text.size() <= width);
    }
  }
  FUZZ_CHECK(std::memcmp(bytes.get(), data + kHeader, stored) == 0);  // the record is only read
  return 0;
}
