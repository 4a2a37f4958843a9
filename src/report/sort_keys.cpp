#include "report/sort_keys.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <numeric>
#include <utility>

#include "support/calendar.h"

namespace selvan {

namespace {

// A signed value as an unsigned one of the same order.
uint64_t OrderedSigned(int64_t value) {
  return static_cast<uint64_t>(value) ^ (uint64_t{1} << 63);
}

// A 48-bit real as an integer of the same order: the exponent above the 39 fraction bits gives
// the magnitude's order, the sign makes it negative; every encoding with exponent 0 is zero.
int64_t RealOrder(const uint8_t* bytes) {
  if (bytes[0] == 0) return 0;
  uint64_t fraction = bytes[5] & 0x7F;
  for (int i = 4; i >= 1; --i) fraction = (fraction << 8) | bytes[i];
  const auto magnitude = static_cast<int64_t>((uint64_t{bytes[0]} << 39) | fraction);
  return (bytes[5] & 0x80) != 0 ? -magnitude : magnitude;
}

int Sign(int value) {
  return (value > 0) - (value < 0);
}

template <typename T>
int Compare(T a, T b) {
  return (a > b) - (a < b);
}

// Byte order, unsigned; a text that begins the other comes first.
int CompareTexts(std::string_view a, std::string_view b) {
  const int bytes = std::memcmp(a.data(), b.data(), std::min(a.size(), b.size()));
  return bytes != 0 ? Sign(bytes) : Compare(a.size(), b.size());
}

// Whether a user whose key compares as `comparison` with another's goes before it.
bool GoesBefore(int comparison, bool descending) {
  return descending ? comparison > 0 : comparison < 0;
}

// No listed text is padded, so no width is looked at.
const FieldWidths kNoWidths{};

}  // namespace

uint64_t SortNumber(int slot, const UserRecord& record, const RenderOptions& options) {
  const OutputField& field = OutputFieldOf(slot);
  switch (field.rule) {
    case FieldRule::kUnsigned8:
      return record.Get(U8Field{field.offset});
    case FieldRule::kUnsigned16:
      return record.Get(U16Field{field.offset});
    case FieldRule::kSigned16:
    case FieldRule::kUserNumber:
      return OrderedSigned(record.Get(S16Field{field.offset}));
    case FieldRule::kReal:
      return OrderedSigned(RealOrder(record.Get(RealField{field.offset})));
    case FieldRule::kDate:
      return record.Get(DateField{field.offset});
    case FieldRule::kTime:
      return record.Get(TimeField{field.offset});
    case FieldRule::kAge:
      return OrderedSigned(
          options.today != nullptr ? Age(record.Get(user_field::BIRTHDAY), *options.today) : 0);
    default:
      return 0;
  }
}

void AppendSortText(int slot, const UserRecord& record, const RenderOptions& options,
                    std::string& out) {
  const std::size_t start = out.size();
  AppendField(slot, record, kNoWidths, options, out);
  for (std::size_t i = start; i < out.size(); ++i) {
    if (out[i] >= 'a' && out[i] <= 'z') out[i] = static_cast<char>(out[i] - 32);
  }
}

UserOrder::UserOrder(std::vector<SortKey> keys, const RenderOptions& options) : options_(options) {
  for (const SortKey& key : keys) {
    Column column;
    column.key = key;
    column.text = SortsByText(key.slot);
    columns_.push_back(std::move(column));
  }
}

void UserOrder::Reserve(std::size_t users) {
  positions_.reserve(users);
  for (Column& column : columns_) {
    if (column.text) {
      column.prefixes.reserve(users * kSortTextWords);
      column.lengths.reserve(users);
    } else {
      column.numbers.reserve(users);
    }
  }
}

void UserOrder::Add(const UserRecord& record) {
  positions_.push_back(static_cast<uint16_t>(record.Get(user_field::USER_NUMBER)));
  for (Column& column : columns_) {
    if (!column.text) {
      column.numbers.push_back(SortNumber(column.key.slot, record, options_));
      continue;
    }
    scratch_.clear();
    AppendSortText(column.key.slot, record, options_, scratch_);
    const std::size_t kept = std::min(scratch_.size(), kSortTextPrefix);
    column.lengths.push_back(static_cast<uint8_t>(std::min(scratch_.size(), kSortTextPrefix + 1)));
    for (std::size_t word = 0; word < kSortTextWords; ++word) {
      uint64_t bytes = 0;
      for (std::size_t i = word * 8; i < word * 8 + 8; ++i) {
        bytes = (bytes << 8) | (i < kept ? static_cast<uint8_t>(scratch_[i]) : 0u);
      }
      column.prefixes.push_back(bytes);
    }
  }
}

bool UserOrder::Sort(const ReadUserAgain& read_again) {
  order_.resize(positions_.size());
  std::iota(order_.begin(), order_.end(), 0u);
  return SortRange(0, order_.size(), 0, read_again);
}

bool UserOrder::SortRange(std::size_t begin, std::size_t end, std::size_t key,
                          const ReadUserAgain& read_again) {
  if (end - begin < 2 || key == columns_.size()) return true;
  const Column& column = columns_[key];
  // Compares what is kept; texts that agree on every byte kept and both run on compare equal
  // here and are told apart by their whole texts below.
  auto compare = [&column](uint32_t a, uint32_t b) {
    if (!column.text) return Compare(column.numbers[a], column.numbers[b]);
    // The bytes kept are filled up with zero bytes, the lowest there are: the words compare as
    // the texts do, and where they are equal the shorter text comes first.
    const uint64_t* words_a = column.prefixes.data() + a * kSortTextWords;
    const uint64_t* words_b = column.prefixes.data() + b * kSortTextWords;
    for (std::size_t word = 0; word < kSortTextWords; ++word) {
      if (words_a[word] != words_b[word]) return words_a[word] < words_b[word] ? -1 : 1;
    }
    return Compare(column.lengths[a], column.lengths[b]);
  };
  const bool descending = column.key.descending;
  std::stable_sort(order_.begin() + begin, order_.begin() + end,
                   [&](uint32_t a, uint32_t b) { return GoesBefore(compare(a, b), descending); });
  // Every run of users equal on this key is ordered by the keys after it.
  for (std::size_t first = begin; first < end;) {
    std::size_t last = first + 1;
    while (last < end && compare(order_[first], order_[last]) == 0) ++last;
    if (last - first >= 2) {
      const bool runs_on = column.text && column.lengths[order_[first]] > kSortTextPrefix;
      const bool sorted = runs_on ? SortByWholeTexts(first, last, key, read_again)
                                  : SortRange(first, last, key + 1, read_again);
      if (!sorted) return false;
    }
    first = last;
  }
  return true;
}

bool UserOrder::SortByWholeTexts(std::size_t begin, std::size_t end, std::size_t key,
                                 const ReadUserAgain& read_again) {
  const Column& column = columns_[key];
  const std::size_t count = end - begin;
  // The whole texts, read once each, so that every comparison sees the same texts even when
  // the host changes the file meanwhile. A user no longer there compares by an empty text; it
  // is left out when the list is written.
  std::string texts;
  std::vector<std::size_t> starts(count + 1);
  std::array<uint8_t, kUserRecordSize> bytes;
  for (std::size_t i = 0; i < count; ++i) {
    starts[i] = texts.size();
    const ReadAgain found = read_again(positions_[order_[begin + i]], bytes.data());
    if (found == ReadAgain::kFailed) return false;
    if (found == ReadAgain::kSameUser) {
      AppendSortText(column.key.slot, UserRecord(bytes.data()), options_, texts);
    }
  }
  starts[count] = texts.size();
  auto text = [&](std::size_t i) {
    return std::string_view(texts).substr(starts[i], starts[i + 1] - starts[i]);
  };

  std::vector<uint32_t> local(count);
  std::iota(local.begin(), local.end(), 0u);
  const bool descending = column.key.descending;
  std::stable_sort(local.begin(), local.end(), [&](uint32_t a, uint32_t b) {
    return GoesBefore(CompareTexts(text(a), text(b)), descending);
  });
  // The runs of equal whole texts, ordered by the next keys once the texts are let go.
  std::vector<std::pair<std::size_t, std::size_t>> ties;
  for (std::size_t first = 0; first < count;) {
    std::size_t last = first + 1;
    while (last < count && text(local[first]) == text(local[last])) ++last;
    if (last - first >= 2) ties.emplace_back(begin + first, begin + last);
    first = last;
  }
  std::vector<uint32_t> users(order_.begin() + begin, order_.begin() + end);
  for (std::size_t i = 0; i < count; ++i) order_[begin + i] = users[local[i]];
  std::string().swap(texts);
  std::vector<uint32_t>().swap(users);
  std::vector<uint32_t>().swap(local);

  for (const auto& [first, last] : ties) {
    if (!SortRange(first, last, key + 1, read_again)) return false;
  }
  return true;
}

}  // namespace selvan
