// Search criteria: an operator and a number, or an operator and flag letters, as a configuration
// line gives them (report/criteria_match.h tells whether a user meets one). The parsers are
// forgiving: characters that are neither operator characters nor digits (letters, for flags)
// are skipped, and nothing is ever reported as an error.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace selvan {

// Operator codes of a numeric criterion.
enum class NumericOperator : int32_t {
  kLess = 1,            // <
  kLessOrEqual = 2,     // <=
  kEqual = 3,           // =
  kNotEqual = 4,        // <>
  kGreaterOrEqual = 5,  // >=
  kGreater = 6,         // >
};

// Operator codes of a flag criterion.
enum class FlagOperator : int32_t {
  kWithin = 1,   // <= every flag of the user is in the configured set
  kEqual = 2,    // =
  kDiffer = 3,   // <>
  kInclude = 4,  // >= the user has every configured flag
};

struct NumericCriterion {
  int32_t value = -1;  // -1: off
  NumericOperator op = NumericOperator::kEqual;
  bool operator==(const NumericCriterion&) const = default;
};

// Bit n of `flags` stands for character code 64 + n (so A is bit 1, Z is bit 26): the layout
// of the four stored bytes of a user's access-restriction flags read as a little-endian word.
struct FlagCriterion {
  uint32_t flags = 0;  // empty: off
  FlagOperator op = FlagOperator::kEqual;
  bool operator==(const FlagCriterion&) const = default;
};

// What a parser made of a criterion's text, for explaining a configuration line.
struct CriterionReading {
  std::string operator_text;   // the operator characters gathered, in their order
  bool operator_known = true;  // empty or in the table: it set the operator
  std::string digits;          // numeric: the digits gathered
  std::string skipped;         // the characters skipped, blanks left out
  bool bounded = false;        // numeric: the number lay outside the bounds and was held to one
};

// Updates the value (bounded into low..high, or -1 without digits) and, when the text names a
// known operator, the operator; an empty operator text sets "=". `reading`, when given, is told
// what was gathered.
void ParseNumericCriterion(std::string_view text, NumericCriterion& criterion, int32_t low,
                           int32_t high, CriterionReading* reading = nullptr);
// Replaces the flag set with the letters A to Z of the text and, when the text names a known
// operator, the operator; an empty operator text sets "=".
void ParseFlagCriterion(std::string_view text, FlagCriterion& criterion,
                        CriterionReading* reading = nullptr);

// How an operator is written ("<=" for kLessOrEqual); "?" for a code of neither table.
std::string_view NumericOperatorText(NumericOperator op);
std::string_view FlagOperatorText(FlagOperator op);

}  // namespace selvan
