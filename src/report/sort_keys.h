// The order of a sorted list (SORT_BY): by up to four keys, each a field's value, ascending or
// descending, users tied on every key in the order of the user file.
//
// While the writing pass scans, only what the order needs is kept of each listed user: its
// record position and, per key, either an integer that orders as the value does (numbers, the
// 48-bit reals exactly, dates by full year, the time, the age, the days to the next birthday)
// or the first kSortTextPrefix bytes of its folded text. Users whose texts agree on all the
// bytes kept and run on beyond them are read again to compare the whole texts. Once sorted, only
// the list order is kept (a record position per user); the records are then read again to be
// written (user_passes.cpp).
#pragma once

#include <cstdint>
#include <functional>
#include <memory_resource>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/output_fields.h"
#include "config/settings.h"
#include "host/user_record.h"
#include "report/field_render.h"

namespace selvan {

// Bytes of a text key kept per user; longer texts are compared whole by reading them again.
inline constexpr std::size_t kSortTextPrefix = 30;

// Whether a field orders by its text (folded) rather than by a number.
constexpr bool SortsByText(int slot) {
  return ValueKindOf(OutputFieldOf(slot).rule) == ValueKind::kText;
}

constexpr bool SortsByText(const SortKey& key) {
  return key.value == SortValue::kField && SortsByText(key.slot);
}

// The integer that orders as the value of a field that does not sort by text: unsigned and
// signed numbers by the stored number (USER_NUMBER by its number), the reals exactly (an
// exponent byte of 0 is zero whatever the sign), dates by the packed word read unsigned (full
// year, month, day as stored), the time by its packed word, USER_AGE by the age listed.
uint64_t SortNumber(int slot, const UserRecord& record, const RenderOptions& options);

// The days from today to the next birthday as the birthday window counts them (0 to 365); a
// user whose birthday is no date (or a run without today's date) has none.
std::optional<int> DaysToNextBirthday(const UserRecord& record, const RenderOptions& options);

// Appends the text a text field orders by: the text as listed, a-z folded to A-Z and nothing
// else. Such texts are compared byte by byte, unsigned; a text that begins another comes first.
void AppendSortText(int slot, const UserRecord& record, const RenderOptions& options,
                    std::string& out);

// What reading a listed user's record again found.
enum class ReadAgain {
  kSameUser,  // the record is still the valid user at that position
  kGone,      // the host changed the file: no such record, or no longer that user
  kFailed,    // the file could not be read
};

// Reads the record at `position` into `bytes` (kUserRecordSize bytes).
using ReadUserAgain = std::function<ReadAgain(int32_t position, uint8_t* bytes)>;

// At most 65,536 users (a user file holds at most 32,767).
class UserOrder {
 public:
  // `keys`: one to four, the main order first. What is kept per user comes from `memory`;
  // with `sort_room`, so does room for a faster sort of many users (8 bytes a user).
  UserOrder(std::vector<SortKey> keys, const RenderOptions& options,
            std::pmr::memory_resource* memory = std::pmr::get_default_resource(),
            bool sort_room = true);
  // The columns point at the options held here.
  UserOrder(const UserOrder&) = delete;
  UserOrder& operator=(const UserOrder&) = delete;

  // About the bytes that `keys` take from the memory for this many users, sorting included.
  static std::size_t BytesFor(const std::vector<SortKey>& keys, std::size_t users, bool sort_room);
  // Room for this many users, so that the keys are held without spare room.
  void Reserve(std::size_t users);
  // Keeps the keys of one listed user; its position is its user number.
  void Add(const UserRecord& record);
  // Puts the users added in order, reading users again where texts run on beyond the bytes
  // kept. False when a read failed. Called once: the keys are let go, only the order is kept.
  [[nodiscard]] bool Sort(const ReadUserAgain& read_again);

  std::size_t size() const { return users_; }
  // After Sort: the record position of the i-th user of the list.
  int32_t PositionAt(std::size_t i) const { return list_[i]; }

 private:
  struct Column {
    explicit Column(std::pmr::memory_resource* memory)
        : numbers(memory), prefixes(memory), lengths(memory) {}

    SortKey key;
    bool text = false;
    // A number key whose highest 16 bits say whether the user has a value at all: those without
    // one come after all others in either direction (the days to the next birthday).
    bool missing_last = false;
    FieldStep step{};                    // how a text key's text is written
    std::pmr::vector<uint64_t> numbers;  // per user, for a number key
    // For a text key, kSortTextPrefix bytes per user: the first bytes of the folded text,
    // filled up with zero bytes, the lowest there are.
    std::pmr::vector<uint8_t> prefixes;
    std::pmr::vector<uint8_t> lengths;  // text length, kSortTextPrefix + 1 for every longer one
  };

  // The order compares the users level by level, each level a value of at most 48 bits that
  // compares as an unsigned integer (reversed for a descending key), every level breaking the
  // ties of the ones before it. A number key is two levels: its highest 16 bits, then the other
  // 48. A text key is a level for each six bytes kept, then one for its length.
  struct Level {
    std::size_t column = 0;
    // A number key's part (0 high, 1 low), a text key's first byte, or kLengthLevel.
    std::size_t part = 0;
  };
  static constexpr std::size_t kLengthLevel = kSortTextPrefix;

  // While sorting, each user is one 64-bit entry: its value on the level being sorted in the
  // upper 48 bits, its index in the order added in the lower 16. Entries compare as (value,
  // index): users of equal value keep the order they were added in, their file order.
  static uint32_t UserOf(uint64_t entry) { return static_cast<uint32_t>(entry & 0xFFFF); }
  static uint64_t ValueOf(uint64_t entry) { return entry >> 16; }

  // Puts the value on `level` into each of `count` entries.
  void FillValues(const Level& level, uint64_t* entries, std::size_t count) const;
  // Sorts entries whose values differ only in the bits of `varying` by an LSD radix sort, a byte
  // at a time from the lowest, leaving the other bytes alone. `spare` has room for `count` more.
  static void RadixSort(uint64_t* entries, uint64_t* spare, std::size_t count, uint64_t varying);
  // Orders entries_[begin, end), users equal on every level before `level`.
  bool SortRange(std::size_t begin, std::size_t end, std::size_t level,
                 const ReadUserAgain& read_again);
  // Orders entries_[begin, end), users whose text for `column` agrees on all the bytes kept and
  // runs on, by their whole texts, read again; ties go on at `next_level`.
  bool SortByWholeTexts(std::size_t begin, std::size_t end, std::size_t column,
                        std::size_t next_level, const ReadUserAgain& read_again);

  std::vector<Column> columns_;
  std::vector<Level> levels_;
  RenderOptions options_;
  bool sort_room_ = true;
  std::size_t users_ = 0;
  std::pmr::vector<uint16_t> positions_;  // per user, in the order added
  std::pmr::vector<uint64_t> entries_;    // while sorting: the users in the order so far
  std::pmr::vector<uint64_t> spare_;      // while sorting: room for the radix sort
  // After Sort: the positions in list order. It is not taken from the memory of the keys, which
  // its owner may use for something else once they are let go.
  std::vector<uint16_t> list_;
};

}  // namespace selvan
