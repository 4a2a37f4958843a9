// How far the field writers read and write past their texts, and the room every buffer keeps for
// it: the rules that make the fast paths of the list safe, stated once, with the bounds they
// rest on checked at compile time below.
//
// Why writers go past their texts at all: a text is written with whole-word stores (8 bytes of
// digits, a 16-byte block of a string, a 4-byte table entry) whatever its length, and scanned
// with 16-byte loads (lanes.h) whose lanes behind the text are masked off. The bytes stored
// behind a text are left for the next field, the padding or the line end to overwrite; the bytes
// read behind it never decide anything. A text's length is always known from the record, so no
// writer ever looks for the end of what it wrote.
//
// Writes, counted from `out`, where a field writer (FieldTextWriter) starts its text:
// 1. No writer stores beyond kFieldTextRoom bytes from `out`. The widest stores: a string copied
//    over its whole room in 16-byte blocks (40 characters store 48 bytes), the city line (30
//    characters, a blank, then the 10 of the ZIP code stored as 16), a proper-cased text in
//    8-byte words, COLORS (90 characters of 4-byte list items), the whole-number text of a real
//    (kMaxRealTextLength + 8), a 64-bit number (20 digits and a sign) and a date YYYY-MM-DD (an
//    8-byte store and two digits).
// 2. Every buffer a writer is given keeps kFieldTextRoom bytes from `out`: the entry buffer of
//    the report writer (below), the local `char text[kFieldTextRoom]` of the renderer, of the
//    measuring pass and of the sort keys.
// 3. A stored text is rewritten in place when a UTF-8 list or a CSV row needs it: at most three
//    bytes a character, two quotes and the apostrophe of the formula guard, with the 4-byte
//    store of the last character's UTF-8 bytes behind it, inside kFieldTextRoom since no stored
//    text is longer than kLongestStoredText. A list on a terminal then has the control
//    characters of the text written out (\x1B): four bytes a character at most, with the quotes,
//    the apostrophe and the comma behind it.
// 4. In an entry of the list each field is followed by its padding (single-line layout: blanks
//    stored 16 at a time, the first 32 always, up to a column of 255 characters of width and a
//    gap of up to 255) and its line end or comma. So one field never takes more than
//    kFieldEntryRoom bytes of the entry, and an entry of n fields never more than
//    n * kFieldEntryRoom + 2 (its CR LF): the entry room. The report writer's buffer holds a
//    block and one entry room behind it, and starts an entry only while less than a block is
//    buffered, so every store of an entry, slack included, lands inside the buffer.
//
// Reads:
// 5. A writer reads only inside the 585 bytes of the record, whatever the length byte of a string
//    says: a string is read over its room rounded up to 16 bytes, from the byte after its length
//    byte, and a number list over its elements rounded up to 16 (checked below for every field
//    of the table). So the record needs no slack of its own: any buffer that holds the whole
//    record will do, the last record of a read batch included.
// 6. A scan of a stored text (NeedsEncoding in the report writer) reads 16-byte blocks from the
//    text's start, so up to 15 bytes past its end: in the record by rule 5, or in the entry
//    buffer, where rule 4 keeps kFieldTextRoom bytes behind every text's start. The entry buffer
//    is zeroed when it is made, so a read behind a text never meets bytes that were not written.
// 7. Nothing here reads or writes before `out` or before a field's offset.
//
// The map of the other fast paths, where each technique is named:
// - lanes.h: the 16-byte lanes (SIMD through the compiler's vector extension, or its scalar
//   form), used by NumberListLength (field_writers.h) and NeedsEncoding (report_writer.cpp);
// - digits.h: decimal digits from a lookup table of two digits, leading zeros dropped by SWAR
//   (a count of trailing zero bits), the digit count from the bit length;
// - field_writers.h: lookup tables of the texts of every byte value and of every list item,
//   SWAR proper-casing and population count, whole-word stores of short texts;
// - report_writer.cpp: the stored texts' scans read from the record rather than from the text
//   just written, since a 16-byte load of bytes written by narrower stores just before misses
//   store-to-load forwarding and waits for them; padding by 16-byte stores;
// - field_render.cpp: a table of the thresholds of each digit count in the measuring pass;
// - sort_keys.cpp: SWAR case folding of the text keys, an LSD radix sort of the sort values;
// - json_lines.cpp: a lookup table of the bytes that go into a JSON string unchanged.
#pragma once

#include <cstddef>

#include "config/output_fields.h"
#include "host/user_record.h"
#include "report/real_text.h"

namespace selvan {

// The room a field writer needs behind its start (rules 1 to 3).
inline constexpr std::size_t kFieldTextRoom = 192;

// Stored texts never hold more than the city line: 30 characters, a blank and 10.
inline constexpr std::size_t kLongestStoredText = 41;

// The longest column of the single-line layout: a width of 255 and a gap of 255.
inline constexpr std::size_t kLongestPadding = 255 + 255;

// The most bytes one field can take in an entry (rule 4): its text and the stores behind it, its
// padding (16-byte stores, at least 32) and a separator (CR LF or a comma).
inline constexpr std::size_t kFieldEntryRoom = kFieldTextRoom + kLongestPadding + 32 + 2;

namespace field_slack {

constexpr std::size_t RoundUp(std::size_t size, std::size_t unit) {
  return (size + unit - 1) / unit * unit;
}

// Rule 5 for a string at `offset` (its length byte) with `room` characters.
constexpr bool ReadsInsideTheRecord(std::size_t offset, std::size_t room) {
  return offset + 1 + RoundUp(room, 16) <= kUserRecordSize;
}

// Rules 1 and 5 for every field of the table.
constexpr bool FieldsKeepTheirRoom() {
  for (const OutputField& field : kOutputFields) {
    const bool string = field.rule == FieldRule::kString || field.rule == FieldRule::kProperCase ||
                        field.rule == FieldRule::kPassword;
    if (string && (!ReadsInsideTheRecord(field.offset, field.size) ||
                   RoundUp(field.size, 16) > kFieldTextRoom || field.size > kLongestStoredText)) {
      return false;
    }
    // The texts of a number list are four bytes each: the longest list fits the field room.
    // Its length is counted 16 bytes at a time, within the record.
    if (field.rule == FieldRule::kNumberList &&
        (field.size < 2 || field.size * 4 > 100 ||
         field.offset + RoundUp(field.size, 16) > kUserRecordSize)) {
      return false;
    }
  }
  namespace uf = user_field;
  return uf::COLORS.offset + RoundUp(uf::COLORS.count / 2, 16) + uf::COLORS.count / 2 <=
             kUserRecordSize &&
         ReadsInsideTheRecord(uf::USER_CITY_STATE.offset, uf::USER_CITY_STATE.room) &&
         ReadsInsideTheRecord(uf::USER_ZIP.offset, uf::USER_ZIP.room) &&
         uf::USER_CITY_STATE.room + 1 + uf::USER_ZIP.room == kLongestStoredText &&
         uf::USER_CITY_STATE.room + 1 + RoundUp(uf::USER_ZIP.room, 16) <= kFieldTextRoom;
}
static_assert(FieldsKeepTheirRoom());

// Rule 1 for the numbers, rule 3 for the texts rewritten in place.
static_assert(kMaxRealTextLength + 8 <= kFieldTextRoom && 1 + 20 <= kFieldTextRoom);
static_assert(3 * kLongestStoredText + 2 + 1 + 4 <= kFieldTextRoom);
static_assert(4 * kLongestStoredText + 2 + 1 + 1 <= kFieldTextRoom);

}  // namespace field_slack

}  // namespace selvan
