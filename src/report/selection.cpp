/*
 * Runs a user record through eight tests in the order of Criterion and counts how many it passes
 * before the first that rejects it. CriteriaMet does the counting, and SelectUser in the header
 * compares the result with kCriteria. CriterionSet and CriterionKeyword answer, for a single
 * Criterion, whether the settings turn it on and which keyword sets it. Nothing is kept between
 * calls; the record and the context are only read.
 */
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

// Both phone tests ask this question with opposite meaning: false rejects for the local one, true
// for the remote one.
bool ExchangeListed(const UserRecord& record, PhoneSelector selector, const StringTree* exchanges) {
  // Without a loaded tree no exchange is local.
  return exchanges != nullptr && exchanges->FindKey(PhoneKey(PhoneText(record, selector)));
}

}  // namespace

int32_t DaysSinceLastCall(const UserRecord& record, const Today& today) {
  // A call dated after today gives a negative count: -4 for 5 November seen from 1 November.
  return today.day_number - DayNumber(record.Get(user_field::LAST_CALL_DATE));
}

std::string_view PhoneKey(std::string_view phone) {
  // The result points into the caller's characters and must not outlive them.
  return phone.substr(0, 7);
}

std::string_view CriterionKeyword(Criterion criterion) {
  switch (criterion) {
    case Criterion::kSecurityLevel:
      return "SEARCH_SL";
    case Criterion::kDownloadSecurityLevel:
      return "SEARCH_DSL";
    case Criterion::kAccessFlags:
      return "SEARCH_AR";
    case Criterion::kAge:
      return "SEARCH_AGE";
    case Criterion::kLastCallDays:
      return "SEARCH_LAST_CALL_DAYS";
    case Criterion::kLocalPhone:
      return "SEARCH_LOCAL_PHONE";
    case Criterion::kRemotePhone:
      return "SEARCH_REMOTE_PHONE";
    case Criterion::kBirthdayDays:
      return "SEARCH_BIRTHDAY_DAYS";
  }
  return {};
}

bool CriterionSet(Criterion criterion, const SearchConfig& config) {
  switch (criterion) {
    case Criterion::kSecurityLevel:
      // -1 means off, so 0 stays a usable value to search for.
      return config.search_sl.value != -1;
    case Criterion::kDownloadSecurityLevel:
      return config.search_dsl.value != -1;
    case Criterion::kAccessFlags:
      return config.search_ar.flags != 0;
    case Criterion::kAge:
      return config.search_age.value != -1;
    case Criterion::kLastCallDays:
      return config.search_last_call_days.value != -1;
    case Criterion::kLocalPhone:
      return config.search_local_phone != PhoneSelector::kOff;
    case Criterion::kRemotePhone:
      return config.search_remote_phone != PhoneSelector::kOff;
    case Criterion::kBirthdayDays:
      return config.search_birthday_days.value != -1;
  }
  return false;
}

std::size_t CriteriaMet(const UserRecord& record, const SelectionContext& context) {
  const SearchConfig& config = *context.config;
  // Cheapest tests first, in the order of Criterion; each later test runs only when the earlier
  // ones passed.
  std::size_t met = 0;
  // The first three tests run without asking whether they are on; the helpers themselves let an
  // unset criterion hold.
  if (!NumericCriterionHolds(config.search_sl, record.Get(user_field::SECURITY_LEVEL))) {
    return met;
  }
  // Raised for an unset criterion too, so a count below kCriteria is also the place in Criterion
  // of the one that rejected: 3 means kAge.
  ++met;
  if (!NumericCriterionHolds(config.search_dsl, record.Get(user_field::DOWNLOAD_SECURITY_LEVEL))) {
    return met;
  }
  ++met;
  if (!FlagCriterionHolds(config.search_ar, record.Get(user_field::ACCESS_RESTRICTION_FLAGS))) {
    return met;
  }
  ++met;
  // The age takes the calendar; it is worked out only when the criterion is on.
  if (config.search_age.value != -1 &&
      !NumericCriterionHolds(config.search_age,
                             Age(record.Get(user_field::BIRTHDAY), *context.today))) {
    return met;
  }
  ++met;
  if (config.search_last_call_days.value != -1 &&
      !NumericCriterionHolds(config.search_last_call_days,
                             DaysSinceLastCall(record, *context.today))) {
    return met;
  }
  ++met;
  if (config.search_local_phone != PhoneSelector::kOff &&
      !ExchangeListed(record, config.search_local_phone, context.exchanges)) {
    return met;
  }
  ++met;
  // With both phone criteria on the same field, no record can pass.
  if (config.search_remote_phone != PhoneSelector::kOff &&
      ExchangeListed(record, config.search_remote_phone, context.exchanges)) {
    return met;
  }
  ++met;
  // A birthday that is no date is never within any number of days.
  if (config.search_birthday_days.value != -1) {
    const int days = DaysUntilBirthday(record.Get(user_field::BIRTHDAY), *context.today);
    // Without the check for a negative result, a birthday that is no date would pass kLess or
    // kNotEqual.
    if (days < 0 || !NumericCriterionHolds(config.search_birthday_days, days)) return met;
  }
  // Seven steps were counted above; this one makes it kCriteria. A new criterion needs its own
  // step and a larger kCriteria.
  return ++met;
}

}  // namespace selvan
