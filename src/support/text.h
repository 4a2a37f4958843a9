// Small pure conversions between texts and numbers shared by the whole program.
//
// A text is a byte string in code page 437 of at most kMaxTextLength characters. Only the space
// (byte 32) counts as a blank; tabs and other control characters are ordinary characters.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace selvan {

inline constexpr std::size_t kMaxTextLength = 255;

// The number read from the longest leading part of `text` that forms a whole number: optional
// blanks, an optional sign, then decimal digits or "$" and hexadecimal digits. -1 for an empty
// text (or one whose acceptable leading part is empty, such as a text beginning with a letter);
// 0 when the leading part is only blanks or a sign. `used`, when given, is told how many
// characters that leading part has (the whole text when it forms the number).
int32_t NumberFromText(std::string_view text, std::size_t* used = nullptr);

// NumberFromText cut to its low 16 bits, read as a signed number; -1 for an empty text.
int16_t SmallNumberFromText(std::string_view text);

// Decimal digits without leading zeros, with "-" in front when negative.
std::string NumberToText(int32_t number);

// Appends the decimal text of `number` to `out` without a temporary string.
void AppendNumber(std::string& out, int64_t number);
// The same with a comma between groups of three digits, as a sentence writes it: 6,253.
void AppendGroupedNumber(std::string& out, int64_t number);

// The last two characters of a longer text, "0" + a one-character text, else the text itself.
std::string TwoDigitText(std::string_view text);

std::string_view TrimLeft(std::string_view text);
std::string_view TrimRight(std::string_view text);

// Turns a to z into A to Z; every other byte is left as it is.
std::string UpperCase(std::string_view text);

// Adds blanks in front (right_align) or behind until the text is `width` long; never cuts, and
// never makes a text longer than kMaxTextLength.
std::string PadText(std::string_view text, int width, bool right_align);

// The last component of a path, whole: the name that messages and progress lines give a file.
// "\", "/" and ":" end the directory part.
std::string FileNameOf(std::string_view path);

}  // namespace selvan
