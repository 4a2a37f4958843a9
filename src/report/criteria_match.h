// Whether a user's value meets a search criterion of the configuration.
#pragma once

#include <cstdint>

#include "config/criteria.h"

namespace selvan {

// The user's value against the configured one; false for an operator of neither table.
bool CompareNumeric(NumericOperator op, int32_t user, int32_t configured);
bool CompareFlags(FlagOperator op, uint32_t user, uint32_t configured);

// True when the criterion is off or the user's value satisfies it.
bool NumericCriterionHolds(const NumericCriterion& criterion, int32_t user);
bool FlagCriterionHolds(const FlagCriterion& criterion, uint32_t user);

}  // namespace selvan
