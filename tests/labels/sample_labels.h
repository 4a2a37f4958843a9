// Labels of made-up users for the label tests: the lines a run makes of the real name, the
// address and the city line of the sample BBS's users, accented letters among them.
#pragma once

#include <vector>

#include "report/label_layout.h"

namespace selvan {

// The labels of users `first` to `first + count - 1` of a sample user file.
std::vector<LabelText> SampleLabels(int count, int first = 1);

}  // namespace selvan
