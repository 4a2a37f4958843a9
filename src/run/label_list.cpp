/*
 * Works out the PDF's creation time and gathers, joins and draws the address labels of a run. Add
 * keeps labels and user numbers in step; Draw turns them into the final labels and writes the
 * document. Draw uses up what Add gathered, so it comes once, after the last Add, and the counts
 * and labels the class gives out describe the result only after it. In both, running out of memory
 * comes back as a return value.
 */
#include "run/label_list.h"

#include <new>
#include <utility>

#include "report/label_lines.h"
#include "report/report_writer.h"
#include "support/calendar.h"

namespace selvan {

namespace {

// 9999-12-31 23:59:59 UTC, the last second a PDF date can hold.
constexpr int64_t kLastSecond = 253402300799;

}  // namespace

CreationTime LabelCreationTime(const char* source_date_epoch, const Today& today) {
  CreationTime time;
  if (source_date_epoch != nullptr) {
    const std::string_view text = source_date_epoch;
    int64_t seconds = 0;
    bool number = !text.empty();
    for (const char c : text) {
      // Testing the sum before each further digit keeps it from overflowing: it is at most
      // 253402300799 when multiplied by ten. A sum that the last digit takes past the limit is
      // caught after the loop.
      if (c < '0' || c > '9' || seconds > kLastSecond) {
        number = false;
        break;
      }
      seconds = seconds * 10 + (c - '0');
    }
    if (number && seconds <= kLastSecond) {
      time.seconds = seconds;
      time.from_environment = true;
      return time;
    }
    time.ignored = std::string(text);
  }
  time.seconds = DaysSince1970(today.year, today.month, today.day) * 86400;
  return time;
}

LabelList::LabelList(const Settings& settings)
    : settings_(settings),
      slots_(ListedSlots(settings)),
      options_(ListRenderOptions(settings.config, settings.today)) {}

bool LabelList::Add(const UserRecord& record) {
  try {
    HouseholdMember member = LabelOfUser(record, slots_, options_);
    if (member.label.lines.empty()) return true;  // no line, no label
    numbers_.push_back(record.Get(user_field::USER_NUMBER));
    members_.push_back(std::move(member));
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

LabelList::Drawn LabelList::Draw(const LabelDocumentOptions& options, PdfByteSink sink,
                                 std::string& error) {
  try {
    users_ = members_.size();
    if (settings_.config.labels.households) {
      Households households = JoinHouseholds(members_);
      labels_ = std::move(households.labels);
      saved_ = households.saved;
      std::vector<int32_t> numbers;
      numbers.reserve(households.firsts.size());
      // The firsts are member positions: with numbers 7, 8, 9 and firsts 0, 2 the labels get 7 and
      // 9, so first_user() stays in step with label().
      for (const uint32_t first : households.firsts) numbers.push_back(numbers_[first]);
      numbers_ = std::move(numbers);
    } else {
      labels_.reserve(members_.size());
      for (HouseholdMember& member : members_) labels_.push_back(std::move(member.label));
    }
    members_ = {};
    return WriteLabelDocument(labels_, settings_.config.labels, options, std::move(sink), report_,
                              error)
               ? Drawn::kDone
               : Drawn::kFailed;
  } catch (const std::bad_alloc&) {
    return Drawn::kOutOfMemory;
  }
}

}  // namespace selvan
