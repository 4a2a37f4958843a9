#include "report/sort_keys.h"

#include <algorithm>
#include <array>
#include <bit>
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

// Eight bytes as a number that compares as they do, the first the highest.
uint64_t BigEndianEight(const uint8_t* bytes) {
  uint64_t value = 0;
  std::memcpy(&value, bytes, sizeof value);
  if constexpr (std::endian::native == std::endian::little) value = __builtin_bswap64(value);
  return value;
}

// The eight bytes of `word` with a-z folded to A-Z by SWAR, each byte on its own: a byte below 128
// plus (128 - 'a') reaches 128 when it is 'a' or above, plus (127 - 'z') when it is above 'z';
// neither sum carries into the next byte.
uint64_t FoldedWord(uint64_t word) {
  constexpr uint64_t kOnes = 0x0101010101010101;
  constexpr uint64_t kHighBits = 0x8080808080808080;
  const uint64_t low = word & ~kHighBits;
  const uint64_t from_a = low + kOnes * (128 - 'a');
  const uint64_t beyond_z = low + kOnes * (127 - 'z');
  const uint64_t lower_case = from_a & ~beyond_z & ~word & kHighBits;
  return word - (lower_case >> 2);  // 128 >> 2 is the 32 between a and A
}

// Gives the memory of `values` back.
template <typename T>
void Release(std::pmr::vector<T>& values) {
  std::pmr::vector<T>(values.get_allocator()).swap(values);
}

// Ranges of at least this many users are sorted by their values' bytes (six passes at most,
// fewer where the values share bytes); smaller ones by comparing.
constexpr std::size_t kRadixSortFrom = 256;

// The bits of a level's value.
constexpr uint64_t kValueBits = (uint64_t{1} << 48) - 1;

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

std::optional<int> DaysToNextBirthday(const UserRecord& record, const RenderOptions& options) {
  if (options.today == nullptr) return std::nullopt;
  const int days = DaysUntilBirthday(record.Get(user_field::BIRTHDAY), *options.today);
  if (days < 0) return std::nullopt;
  return days;
}

namespace {

// The number a key keeps of a user. The days to the next birthday are a number below 2^48, or
// 2^48 for a user without them: the highest 16 bits, which are never reversed, hold only that.
uint64_t KeyNumber(const SortKey& key, const UserRecord& record, const RenderOptions& options) {
  if (key.value == SortValue::kField) return SortNumber(key.slot, record, options);
  const std::optional<int> days = DaysToNextBirthday(record, options);
  return days ? static_cast<uint64_t>(*days) : uint64_t{1} << 48;
}

}  // namespace

void AppendSortText(int slot, const UserRecord& record, const RenderOptions& options,
                    std::string& out) {
  const std::size_t start = out.size();
  AppendField(slot, record, kNoWidths, options, out);
  for (std::size_t i = start; i < out.size(); ++i) {
    if (out[i] >= 'a' && out[i] <= 'z') out[i] = static_cast<char>(out[i] - 32);
  }
}

UserOrder::UserOrder(std::vector<SortKey> keys, const RenderOptions& options,
                     std::pmr::memory_resource* memory, bool sort_room)
    : options_(options),
      sort_room_(sort_room),
      positions_(memory),
      entries_(memory),
      spare_(memory) {
  columns_.reserve(keys.size());
  for (const SortKey& key : keys) {
    const std::size_t index = columns_.size();
    Column& column = columns_.emplace_back(memory);
    column.key = key;
    column.text = SortsByText(key);
    column.missing_last = key.value == SortValue::kNextBirthday;
    if (column.text) column.step = FieldStepOf(key.slot, &options_);
    if (column.text) {
      for (std::size_t part = 0; part < kSortTextPrefix; part += 6)
        levels_.push_back({index, part});
      levels_.push_back({index, kLengthLevel});
    } else {
      levels_.push_back({index, 0});
      levels_.push_back({index, 1});
    }
  }
}

std::size_t UserOrder::BytesFor(const std::vector<SortKey>& keys, std::size_t users,
                                bool sort_room) {
  // Each array may start a little further on, to be aligned.
  constexpr std::size_t kAlignment = alignof(std::max_align_t);
  std::size_t bytes = users * sizeof(uint16_t) + kAlignment;
  for (const SortKey& key : keys) {
    bytes += SortsByText(key) ? users * (kSortTextPrefix + 1) + 2 * kAlignment
                              : users * sizeof(uint64_t) + kAlignment;
  }
  const std::size_t sorting = sort_room && users >= kRadixSortFrom ? 2 : 1;
  return bytes + sorting * (users * sizeof(uint64_t) + kAlignment);
}

void UserOrder::Reserve(std::size_t users) {
  positions_.reserve(users);
  for (Column& column : columns_) {
    if (column.text) {
      column.prefixes.reserve(users * kSortTextPrefix);
      column.lengths.reserve(users);
    } else {
      column.numbers.reserve(users);
    }
  }
}

void UserOrder::Add(const UserRecord& record) {
  ++users_;
  positions_.push_back(static_cast<uint16_t>(record.Get(user_field::USER_NUMBER)));
  for (Column& column : columns_) {
    if (!column.text) {
      column.numbers.push_back(KeyNumber(column.key, record, options_));
      continue;
    }
    // The text as listed; only the bytes kept are folded, filled up with zero bytes.
    alignas(uint64_t) char text[kFieldTextRoom];
    const auto length =
        static_cast<std::size_t>(column.step.write(column.step, record.bytes(), text) - text);
    constexpr std::size_t kFolded = (kSortTextPrefix + 7) / 8 * 8;
    static_assert(kFolded <= kFieldTextRoom);
    if (length < kFolded) std::memset(text + length, 0, kFolded - length);
    for (std::size_t at = 0; at < kFolded; at += 8) {
      uint64_t word = 0;
      std::memcpy(&word, text + at, 8);
      word = FoldedWord(word);
      std::memcpy(text + at, &word, 8);
    }
    column.lengths.push_back(static_cast<uint8_t>(std::min(length, kSortTextPrefix + 1)));
    const std::size_t at = column.prefixes.size();
    column.prefixes.resize(at + kSortTextPrefix);
    std::memcpy(column.prefixes.data() + at, text, kSortTextPrefix);
  }
}

bool UserOrder::Sort(const ReadUserAgain& read_again) {
  entries_.resize(users_);
  for (std::size_t i = 0; i < users_; ++i) entries_[i] = i;
  if (sort_room_ && users_ >= kRadixSortFrom) spare_.resize(users_);
  const bool sorted = SortRange(0, users_, 0, read_again);
  // The keys are let go before the records are read again to be written, so that the two are
  // never held at once.
  columns_.clear();
  Release(spare_);
  if (sorted) {
    list_.resize(users_);
    for (std::size_t i = 0; i < users_; ++i) list_[i] = positions_[UserOf(entries_[i])];
  }
  Release(entries_);
  Release(positions_);
  return sorted;
}

void UserOrder::FillValues(const Level& level, uint64_t* entries, std::size_t count) const {
  const Column& column = columns_[level.column];
  // A descending key's values are reversed: every bit of them flipped. Whether a user has a
  // value at all is not.
  const bool reversed = column.key.descending && !(column.missing_last && level.part == 0);
  const uint64_t flip = reversed ? kValueBits << 16 : 0;
  auto set = [&](uint64_t& entry, uint64_t value) {
    entry = ((value << 16) ^ flip) | (entry & 0xFFFF);
  };
  if (!column.text) {
    const uint64_t* numbers = column.numbers.data();
    const int shift = level.part == 0 ? 48 : 0;
    const uint64_t mask = level.part == 0 ? 0xFFFF : kValueBits;
    for (std::size_t i = 0; i < count; ++i)
      set(entries[i], (numbers[UserOf(entries[i])] >> shift) & mask);
  } else if (level.part == kLengthLevel) {
    const uint8_t* lengths = column.lengths.data();
    for (std::size_t i = 0; i < count; ++i) set(entries[i], lengths[UserOf(entries[i])]);
  } else {
    // Eight bytes are read where they lie within the user's bytes kept: the six of the level
    // and the two after them, or, for the last six, the two before them.
    const bool last = level.part + 8 > kSortTextPrefix;
    const uint8_t* prefixes = column.prefixes.data() + (last ? kSortTextPrefix - 8 : level.part);
    const int shift = last ? 0 : 16;
    for (std::size_t i = 0; i < count; ++i) {
      const uint8_t* bytes = prefixes + std::size_t{UserOf(entries[i])} * kSortTextPrefix;
      set(entries[i], (BigEndianEight(bytes) >> shift) & kValueBits);
    }
  }
}

void UserOrder::RadixSort(uint64_t* entries, uint64_t* spare, std::size_t count, uint64_t varying) {
  // The bytes in which the values differ, and how many entries have each byte value in them.
  std::array<std::size_t, 8> bytes{};
  std::size_t sorted_bytes = 0;
  for (std::size_t byte = 0; byte < 8; ++byte) {
    if (((varying >> (8 * byte)) & 0xFF) != 0) bytes[sorted_bytes++] = byte;
  }
  std::array<std::array<uint32_t, 256>, 8> counts{};
  for (std::size_t i = 0; i < count; ++i) {
    const uint64_t entry = entries[i];
    for (std::size_t k = 0; k < sorted_bytes; ++k) ++counts[k][(entry >> (8 * bytes[k])) & 0xFF];
  }
  // From the lowest byte to the highest, each pass stable, so that entries of equal value keep
  // their order.
  uint64_t* from = entries;
  uint64_t* to = spare;
  for (std::size_t k = 0; k < sorted_bytes; ++k) {
    const std::size_t shift = 8 * bytes[k];
    std::array<uint32_t, 256>& starts = counts[k];
    uint32_t start = 0;
    for (uint32_t& entry : starts) start += std::exchange(entry, start);
    for (std::size_t i = 0; i < count; ++i) to[starts[(from[i] >> shift) & 0xFF]++] = from[i];
    std::swap(from, to);
  }
  if (from != entries) std::copy(from, from + count, entries);
}

bool UserOrder::SortRange(std::size_t begin, std::size_t end, std::size_t level,
                          const ReadUserAgain& read_again) {
  if (end - begin < 2 || level == levels_.size()) return true;
  const Level& at = levels_[level];
  const std::size_t count = end - begin;
  uint64_t* entries = entries_.data() + begin;
  FillValues(at, entries, count);
  // The bits in which the values differ: none when they are all equal.
  uint64_t varying = 0;
  for (std::size_t i = 1; i < count; ++i) varying |= entries[i] ^ entries[0];
  varying &= ~uint64_t{0xFFFF};
  // Users equal so far are in the order added: so are the entries, which keep that order among
  // entries of equal value.
  if (varying == 0) {
    // Nothing to do.
  } else if (count >= kRadixSortFrom && !spare_.empty()) {
    RadixSort(entries, spare_.data() + begin, count, varying);
  } else {
    std::sort(entries, entries + count);
  }
  // Every run of users equal on this level is ordered by the levels after it. A run reuses the
  // entries of its own range only, after the run's end has been found.
  const Column& column = columns_[at.column];
  const bool length_level = column.text && at.part == kLengthLevel;
  for (std::size_t first = 0; first < count;) {
    std::size_t last = first + 1;
    while (last < count && ValueOf(entries[last]) == ValueOf(entries[first])) ++last;
    if (last - first >= 2) {
      // Texts that agree on every byte kept and both run on are told apart by their whole
      // texts.
      const bool runs_on = length_level && column.lengths[UserOf(entries[first])] > kSortTextPrefix;
      const bool sorted =
          runs_on ? SortByWholeTexts(begin + first, begin + last, at.column, level + 1, read_again)
                  : SortRange(begin + first, begin + last, level + 1, read_again);
      if (!sorted) return false;
    }
    first = last;
  }
  return true;
}

bool UserOrder::SortByWholeTexts(std::size_t begin, std::size_t end, std::size_t column_index,
                                 std::size_t next_level, const ReadUserAgain& read_again) {
  const Column& column = columns_[column_index];
  const std::size_t count = end - begin;
  // The whole texts, read once each, so that every comparison sees the same texts even when
  // the host changes the file meanwhile. A user no longer there compares by an empty text; it
  // is left out when the list is written.
  std::string texts;
  std::vector<std::size_t> starts(count + 1);
  std::array<uint8_t, kUserRecordSize> bytes;
  for (std::size_t i = 0; i < count; ++i) {
    starts[i] = texts.size();
    const ReadAgain found = read_again(positions_[UserOf(entries_[begin + i])], bytes.data());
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
  std::vector<uint64_t> users(entries_.begin() + static_cast<std::ptrdiff_t>(begin),
                              entries_.begin() + static_cast<std::ptrdiff_t>(end));
  for (std::size_t i = 0; i < count; ++i) entries_[begin + i] = users[local[i]];
  std::string().swap(texts);
  std::vector<uint64_t>().swap(users);
  std::vector<uint32_t>().swap(local);

  for (const auto& [first, last] : ties) {
    if (!SortRange(first, last, next_level, read_again)) return false;
  }
  return true;
}

}  // namespace selvan
