/*
 * Compares a user's number or flag set with a configured one, and lets a criterion that is off
 * hold before its operator is looked at.
 */
#include "report/criteria_match.h"

namespace selvan {

bool CompareNumeric(NumericOperator op, int32_t user, int32_t configured) {
  switch (op) {
    case NumericOperator::kLess:
      return user < configured;
    case NumericOperator::kLessOrEqual:
      return user <= configured;
    case NumericOperator::kEqual:
      return user == configured;
    case NumericOperator::kNotEqual:
      return user != configured;
    case NumericOperator::kGreaterOrEqual:
      return user >= configured;
    case NumericOperator::kGreater:
      return user > configured;
    default:
      return false;
  }
}

bool CompareFlags(FlagOperator op, uint32_t user, uint32_t configured) {
  switch (op) {
    case FlagOperator::kWithin:
      // No user flag may lie outside the configured set: for {A, B}, A passes and C does not, and
      // an empty set always passes.
      return (user & ~configured) == 0;
    case FlagOperator::kEqual:
      return user == configured;
    case FlagOperator::kDiffer:
      return user != configured;
    case FlagOperator::kInclude:
      // The reverse: every configured flag must be present, and extra ones do no harm.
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
  // Without this, kEqual against an empty set would hold only for users without flags.
  if (criterion.flags == 0) return true;
  return CompareFlags(criterion.op, user, criterion.flags);
}

}  // namespace selvan
