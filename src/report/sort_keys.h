// The order of a sorted list (SORT_BY): by up to four keys, each a field's value, ascending or
// descending, users tied on every key in the order of the user file.
//
// While the writing pass scans, only what the order needs is kept of each listed user: its
// record position and, per key, either an integer that orders as the value does (numbers, the
// 48-bit reals exactly, dates by full year, the time, the age) or the first kSortTextPrefix
// bytes of its folded text. Users whose texts agree on all the bytes kept and run on beyond
// them are read again to compare the whole texts. The users are then written in order, each
// record read again (user_scan.cpp).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "config/output_fields.h"
#include "config/settings.h"
#include "host/user_record.h"
#include "report/field_render.h"

namespace selvan {

// Bytes of a text key kept per user; longer texts are compared whole by reading them again.
inline constexpr std::size_t kSortTextPrefix = 32;
// The bytes kept, as words of eight bytes.
inline constexpr std::size_t kSortTextWords = kSortTextPrefix / 8;
static_assert(kSortTextPrefix % 8 == 0);

// Whether a field orders by its text (folded) rather than by a number.
constexpr bool SortsByText(int slot) {
  return ValueKindOf(OutputFieldOf(slot).rule) == ValueKind::kText;
}

// The integer that orders as the value of a field that does not sort by text: unsigned and
// signed numbers by the stored number (USER_NUMBER by its number), the reals exactly (an
// exponent byte of 0 is zero whatever the sign), dates by the packed word read unsigned (full
// year, month, day as stored), the time by its packed word, USER_AGE by the age listed.
uint64_t SortNumber(int slot, const UserRecord& record, const RenderOptions& options);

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

class UserOrder {
 public:
  // `keys`: one to four, the main order first.
  UserOrder(std::vector<SortKey> keys, const RenderOptions& options);

  // Room for this many users, so that the keys are held without spare room.
  void Reserve(std::size_t users);
  // Keeps the keys of one listed user; its position is its user number.
  void Add(const UserRecord& record);
  // Puts the users added in order, reading users again where texts run on beyond the bytes
  // kept. False when a read failed.
  [[nodiscard]] bool Sort(const ReadUserAgain& read_again);

  std::size_t size() const { return positions_.size(); }
  // After Sort: the record position of the i-th user of the list.
  int32_t PositionAt(std::size_t i) const { return positions_[order_[i]]; }

 private:
  struct Column {
    SortKey key;
    bool text = false;
    std::vector<uint64_t> numbers;  // per user, for a number key
    // For a text key, kSortTextWords words per user: the first bytes of the text, eight to a
    // word, the first in the highest byte, filled up with zero bytes; words compare as the
    // bytes do.
    std::vector<uint64_t> prefixes;
    std::vector<uint8_t> lengths;   // text length, kSortTextPrefix + 1 for every longer one
  };

  // Orders order_[begin, end), users equal on every key before `key`.
  bool SortRange(std::size_t begin, std::size_t end, std::size_t key,
                 const ReadUserAgain& read_again);
  // Orders order_[begin, end), users whose text for `key` agrees on all the bytes kept and runs
  // on, by their whole texts, read again.
  bool SortByWholeTexts(std::size_t begin, std::size_t end, std::size_t key,
                        const ReadUserAgain& read_again);

  std::vector<Column> columns_;
  RenderOptions options_;
  std::vector<uint16_t> positions_;  // per user, in the order added
  std::vector<uint32_t> order_;      // users in list order, by their index in positions_
  std::string scratch_;
};

}  // namespace selvan
