#include "config/criteria.h"

#include <string>

#include "support/text.h"

namespace selvan {
namespace {

bool IsOperatorCharacter(char c) {
  return c == '<' || c == '=' || c == '>';
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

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
    if (!IsOperatorCharacter(c) && c != ' ' && !takes(c)) reading->skipped += c;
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
    criterion.op = kNumericEqual;
  } else if (operator_text == "<") {
    criterion.op = kNumericLess;
  } else if (operator_text == "<=") {
    criterion.op = kNumericLessOrEqual;
  } else if (operator_text == "=") {
    criterion.op = kNumericEqual;
  } else if (operator_text == "<>") {
    criterion.op = kNumericNotEqual;
  } else if (operator_text == ">=") {
    criterion.op = kNumericGreaterOrEqual;
  } else if (operator_text == ">") {
    criterion.op = kNumericGreater;
  } else {
    known_operator = false;  // an unknown operator keeps the one set before
  }

  Tell(reading, text, operator_text, IsDigit);
  if (reading != nullptr) {
    reading->operator_known = known_operator;
    reading->digits = digits;
  }
  if (digits.empty()) {
    criterion.value = -1;
    return;
  }
  // Digits too many for 32 bits read as a long leading part, which lies above every bound.
  int32_t value = NumberFromText(digits);
  const int32_t unbounded = value;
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
      flags |= uint32_t{1} << (c - '@');
    }
  }

  bool known_operator = true;
  if (operator_text.empty()) {
    criterion.op = kFlagsEqual;
  } else if (operator_text == "<=") {
    criterion.op = kFlagsWithin;
  } else if (operator_text == "=") {
    criterion.op = kFlagsEqual;
  } else if (operator_text == "<>") {
    criterion.op = kFlagsDiffer;
  } else if (operator_text == ">=") {
    criterion.op = kFlagsInclude;
  } else {
    known_operator = false;  // an unknown one, a lone "<" or ">" included, keeps the one before
  }

  Tell(reading, text, operator_text, IsLetter);
  if (reading != nullptr) reading->operator_known = known_operator;
  criterion.flags = flags;
}

std::string_view NumericOperatorText(int32_t op) {
  switch (op) {
    case kNumericLess:
      return "<";
    case kNumericLessOrEqual:
      return "<=";
    case kNumericEqual:
      return "=";
    case kNumericNotEqual:
      return "<>";
    case kNumericGreaterOrEqual:
      return ">=";
    case kNumericGreater:
      return ">";
    default:
      return "?";
  }
}

std::string_view FlagOperatorText(int32_t op) {
  switch (op) {
    case kFlagsWithin:
      return "<=";
    case kFlagsEqual:
      return "=";
    case kFlagsDiffer:
      return "<>";
    case kFlagsInclude:
      return ">=";
    default:
      return "?";
  }
}

bool CompareNumeric(int32_t op, int32_t user, int32_t configured) {
  switch (op) {
    case kNumericLess:
      return user < configured;
    case kNumericLessOrEqual:
      return user <= configured;
    case kNumericEqual:
      return user == configured;
    case kNumericNotEqual:
      return user != configured;
    case kNumericGreaterOrEqual:
      return user >= configured;
    case kNumericGreater:
      return user > configured;
    default:
      return false;
  }
}

bool CompareFlags(int32_t op, uint32_t user, uint32_t configured) {
  switch (op) {
    case kFlagsWithin:
      return (user & ~configured) == 0;
    case kFlagsEqual:
      return user == configured;
    case kFlagsDiffer:
      return user != configured;
    case kFlagsInclude:
      return (configured & ~user) == 0;
    default:
      return false;
  }
}

bool NumericCriterionHolds(const NumericCriterion& criterion, int32_t user) {
  // The parser gives -1 for "off" and bounded values from 0 up; no other value arises.
  if (criterion.value < 0) return true;
  return CompareNumeric(criterion.op, user, criterion.value);
}

bool FlagCriterionHolds(const FlagCriterion& criterion, uint32_t user) {
  if (criterion.flags == 0) return true;
  return CompareFlags(criterion.op, user, criterion.flags);
}

}  // namespace selvan
