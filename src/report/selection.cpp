#include "report/selection.h"

#include "report/criteria_match.h"
#include "support/calendar.h"

namespace selvan {

namespace {

// The text of the phone field a phone criterion names; empty for a selector that names none.
std::string_view PhoneText(const UserRecord& record, PhoneSelector selector) {
  switch (selector) {
    case PhoneSelector::kPhone:
      return record.Get(user_field::PHONE);
    case PhoneSelector::kPhone2:
      return record.Get(user_field::PHONE_2);
    case PhoneSelector::kExtraPhone:
      return record.Get(user_field::EXTRA_PHONE);
    default:
      return {};
  }
}

bool ExchangeListed(const UserRecord& record, PhoneSelector selector, const StringTree* exchanges) {
  // Without a loaded tree no exchange is local.
  return exchanges != nullptr && exchanges->FindKey(PhoneKey(PhoneText(record, selector)));
}

}  // namespace

int32_t DaysSinceLastCall(const UserRecord& record, const Today& today) {
  return today.day_number - DayNumber(record.Get(user_field::LAST_CALL_DATE));
}

std::string_view PhoneKey(std::string_view phone) {
  return phone.substr(0, 7);
}

bool SelectUser(const UserRecord& record, const SelectionContext& context) {
  const SearchConfig& config = *context.config;
  // Cheapest tests first, as listed; each later test runs only when the earlier ones passed.
  if (!NumericCriterionHolds(config.search_sl, record.Get(user_field::SECURITY_LEVEL))) {
    return false;
  }
  if (!NumericCriterionHolds(config.search_dsl, record.Get(user_field::DOWNLOAD_SECURITY_LEVEL))) {
    return false;
  }
  if (!FlagCriterionHolds(config.search_ar, record.Get(user_field::ACCESS_RESTRICTION_FLAGS))) {
    return false;
  }
  // The age takes the calendar; it is worked out only when the criterion is on.
  if (config.search_age.value != -1 &&
      !NumericCriterionHolds(config.search_age,
                             Age(record.Get(user_field::BIRTHDAY), *context.today))) {
    return false;
  }
  if (config.search_last_call_days.value != -1 &&
      !NumericCriterionHolds(config.search_last_call_days,
                             DaysSinceLastCall(record, *context.today))) {
    return false;
  }
  if (config.search_local_phone != PhoneSelector::kOff &&
      !ExchangeListed(record, config.search_local_phone, context.exchanges)) {
    return false;
  }
  if (config.search_remote_phone != PhoneSelector::kOff &&
      ExchangeListed(record, config.search_remote_phone, context.exchanges)) {
    return false;
  }
  // A birthday that is no date is never within any number of days.
  if (config.search_birthday_days.value != -1) {
    const int days = DaysUntilBirthday(record.Get(user_field::BIRTHDAY), *context.today);
    if (days < 0 || !NumericCriterionHolds(config.search_birthday_days, days)) return false;
  }
  return true;
}

}  // namespace selvan
