/*
 * Turns the text of a search criterion into an operator and a value, and operators back into text.
 * Each parser makes one pass that sorts the characters by kind, so operator and value may stand in
 * either order or even interleaved. The gathered operator text is then compared as a whole with
 * the known ones. Results go into the caller's criterion, whose earlier operator survives only
 * when the new text is unknown. Tell fills the part of the optional reading that both parsers
 * share.
 */
#include "config/criteria.h"

#include <string>

#include "config/blanks.h"
#include "support/text.h"

namespace selvan {
namespace {

bool IsOperatorCharacter(char c) {
  return c == '<' || c == '=' || c == '>';
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Capitals only. A lower-case letter must not reach the shift in ParseFlagCriterion: "a" would
// shift by 33, past the 32 bits of the set.
bool IsLetter(char c) {
  return c >= 'A' && c <= 'Z';
}

// Tells `reading`, when given, what a parser gathered; the characters it skipped are those that
// are neither blanks nor of the kinds it takes.
template <typename Takes>
void Tell(CriterionReading* reading, std::string_view text, const std::string& operator_text,
          Takes&& takes) {
  if (reading == nullptr) return;
  reading->operator_text = operator_text;
  for (const char c : text) {
    // Skipped characters are appended while the operator text is replaced, so each text needs a
    // fresh reading. For ">= 5x0" this leaves "x".
    if (!IsOperatorCharacter(c) && !IsLineBlank(c) && !takes(c)) reading->skipped += c;
  }
}

}  // namespace

void ParseNumericCriterion(std::string_view text, NumericCriterion& criterion, int32_t low,
                           int32_t high, CriterionReading* reading) {
  // Operator characters and digits are gathered wherever they stand; the rest is skipped.
  std::string operator_text;
  std::string digits;
  for (const char c : text) {
    if (IsOperatorCharacter(c)) {
      operator_text += c;
    } else if (c >= '0' && c <= '9') {
      digits += c;
    }
  }

  bool known_operator = true;
  if (operator_text.empty()) {
    criterion.op = NumericOperator::kEqual;
  } else if (operator_text == "<") {
    criterion.op = NumericOperator::kLess;
  } else if (operator_text == "<=") {
    criterion.op = NumericOperator::kLessOrEqual;
  } else if (operator_text == "=") {
    criterion.op = NumericOperator::kEqual;
  } else if (operator_text == "<>") {
    criterion.op = NumericOperator::kNotEqual;
  } else if (operator_text == ">=") {
    criterion.op = NumericOperator::kGreaterOrEqual;
  } else if (operator_text == ">") {
    criterion.op = NumericOperator::kGreater;
  } else {
    known_operator = false;  // an unknown operator keeps the one set before
  }

  // Told before the return for missing digits, so that a criterion that is off can still be
  // explained.
  Tell(reading, text, operator_text, IsDigit);
  if (reading != nullptr) {
    reading->operator_known = known_operator;
    reading->digits = digits;
  }
  if (digits.empty()) {
    // The operator set above stays: "<" alone gives kLess with -1.
    criterion.value = -1;
    return;
  }
  // Digits too many for 32 bits read as a long leading part, which lies above every bound.
  int32_t value = NumberFromText(digits);
  const int32_t unbounded = value;
  // With bounds 0 to 255, 300 becomes 255 and counts as bounded, while 255 itself does not.
  if (value < low) value = low;
  if (value > high) value = high;
  criterion.value = value;
  if (reading != nullptr) reading->bounded = value != unbounded;
}

void ParseFlagCriterion(std::string_view text, FlagCriterion& criterion,
                        CriterionReading* reading) {
  std::string operator_text;
  uint32_t flags = 0;
  for (const char c : text) {
    if (IsOperatorCharacter(c)) {
      operator_text += c;
    } else if (IsLetter(c)) {
      // "@" is the code just before "A", so "AB" gives 2 | 4 = 6; a repeated letter sets the same
      // bit again.
      flags |= uint32_t{1} << (c - '@');
    }
  }

  bool known_operator = true;
  if (operator_text.empty()) {
    criterion.op = FlagOperator::kEqual;
  } else if (operator_text == "<=") {
    criterion.op = FlagOperator::kWithin;
  } else if (operator_text == "=") {
    criterion.op = FlagOperator::kEqual;
  } else if (operator_text == "<>") {
    criterion.op = FlagOperator::kDiffer;
  } else if (operator_text == ">=") {
    criterion.op = FlagOperator::kInclude;
  } else {
    known_operator = false;  // an unknown one, a lone "<" or ">" included, keeps the one before
  }

  Tell(reading, text, operator_text, IsLetter);
  if (reading != nullptr) reading->operator_known = known_operator;
  // Assigned, not merged: "AB" and then "C" leaves only C, and a text without letters empties the
  // set.
  criterion.flags = flags;
}

std::string_view NumericOperatorText(NumericOperator op) {
  switch (op) {
    case NumericOperator::kLess:
      return "<";
    case NumericOperator::kLessOrEqual:
      return "<=";
    case NumericOperator::kEqual:
      return "=";
    case NumericOperator::kNotEqual:
      return "<>";
    case NumericOperator::kGreaterOrEqual:
      return ">=";
    case NumericOperator::kGreater:
      return ">";
    // The enum is backed by int32_t, so a value cast from a number outside the table can get here.
    default:
      return "?";
  }
}

std::string_view FlagOperatorText(FlagOperator op) {
  switch (op) {
    case FlagOperator::kWithin:
      return "<=";
    case FlagOperator::kEqual:
      return "=";
    case FlagOperator::kDiffer:
      return "<>";
    case FlagOperator::kInclude:
      return ">=";
    default:
      return "?";
  }
}

}  // namespace selvan
