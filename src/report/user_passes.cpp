#include "report/user_passes.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <memory_resource>
#include <new>
#include <span>
#include <vector>

#include "report/sort_keys.h"

namespace selvan {

namespace {

constexpr std::size_t kBatchBytes = kRecordsPerBatch * kUserRecordSize;  // 29,835

// A pass that found the end of the file early, after reading through `reached` records (record
// 0 counted): the records the file holds now, when it says so and they are fewer.
PassEnd Shortened(PassFile& file, int64_t reached) {
  int64_t now = 0;
  file.records_found = file.records.RecordCount(now) && now < reached ? now : reached;
  return PassEnd::kShortened;
}

// The pass in file order, with the receiver as the template argument, so that the pass that
// gathers the keys of a sorted list adds each user to the order without a call between.
template <typename Receiver>
PassEnd RunPass(PassFile& file, const SelectionContext& context, Receiver& receiver,
                PassCounts* counts) {
  RecordInput& users = file.records;
  int64_t first = 1;
  bool single_user = false;
  const int32_t wanted = context.config->search_user_number;
  if (wanted > 0) {
    // A number beyond the last record names no user: nothing is examined.
    if (wanted > file.records_at_open - 1) return PassEnd::kDone;
    first = wanted;
    single_user = true;
  }
  if (!users.Seek(first)) return PassEnd::kReadFailed;
  // The position of the record being examined. It is wide, so that it never wraps: positions
  // from 32,768 on can never match a stored user number.
  int64_t running = first - 1;

  std::unique_ptr<uint8_t[]> batch(new (std::nothrow) uint8_t[kBatchBytes]);
  if (!batch) return PassEnd::kOutOfMemory;
  for (;;) {
    std::size_t read = 0;
    if (!users.ReadRecords(batch.get(), kRecordsPerBatch, read)) return PassEnd::kReadFailed;
    if (single_user && read > 1) read = 1;
    // Records are examined where they lie in the batch.
    for (std::size_t k = 0; k < read; ++k) {
      const UserRecord record(batch.get() + k * kUserRecordSize);
      ++running;
      receiver.Examine(static_cast<uint32_t>(running));
      if (counts != nullptr) ++counts->examined;
      if (record.Get(user_field::USER_NUMBER) != running) continue;
      if (counts != nullptr) {
        ++counts->valid;
        const std::size_t met = CriteriaMet(record, context);
        ++counts->criteria_met[met];
        if (met != kCriteria) continue;
      } else if (!SelectUser(record, context)) {
        continue;
      }
      if (!receiver.Take(record)) return PassEnd::kStopped;
    }
    if (single_user || read < kRecordsPerBatch) {
      // The end: it must lie no earlier than where it lay when the file was opened.
      const int64_t reached = running + 1;
      if (reached < (single_user ? first + 1 : file.records_at_open)) {
        return Shortened(file, reached);
      }
      return PassEnd::kDone;
    }
  }
}

// Reads records of the user file again while a sorted list is put in order (the users whose
// texts run on beyond the bytes kept), mostly one record a request. Such users are read in
// their file order, so a record a little ahead of the last one read is likely followed by more
// ahead of it: from such a record on a whole batch is read in one request, and the records that
// follow are taken from it while they lie inside. What the batch holds is the file as it was
// when the batch was read.
class UserRereader {
 public:
  explicit UserRereader(RecordInput& users)
      : users_(users), batch_(new (std::nothrow) uint8_t[kBatchBytes]) {}

  ReadAgain Read(int32_t position, uint8_t* bytes) {
    const int64_t wanted = position;
    const bool just_ahead = wanted > last_ && wanted - last_ <= int64_t{kRecordsPerBatch};
    last_ = wanted;
    if (batch_ && !(wanted >= first_ && wanted < first_ + static_cast<int64_t>(held_)) &&
        just_ahead) {
      first_ = wanted;
      if (!users_.ReadRecordsAt(wanted, batch_.get(), kRecordsPerBatch, held_)) {
        held_ = 0;
        return ReadAgain::kFailed;
      }
    }
    if (batch_ && wanted >= first_ && wanted < first_ + static_cast<int64_t>(held_)) {
      std::memcpy(bytes, batch_.get() + (wanted - first_) * kUserRecordSize, kUserRecordSize);
    } else {
      std::size_t read = 0;
      if (!users_.ReadRecordsAt(wanted, bytes, 1, read)) return ReadAgain::kFailed;
      if (read == 0) return ReadAgain::kGone;  // the file is shorter now
    }
    if (UserRecord(bytes).Get(user_field::USER_NUMBER) != position) return ReadAgain::kGone;
    return ReadAgain::kSameUser;
  }

 private:
  RecordInput& users_;
  std::unique_ptr<uint8_t[]> batch_;               // without it every record is read on its own
  int64_t first_ = 0;                              // the position of the first record in the batch
  std::size_t held_ = 0;                           // the records in the batch
  int64_t last_ = -int64_t{kRecordsPerBatch} - 1;  // the position read last
};

// Hands the users of a sorted list to `receiver` in list order. The list is cut into chunks of at
// most `chunk_users` users, all of about the same size. For each chunk, the records it needs
// are read in file order, many to a request, each copied to its user's place in the chunk, so
// that the chunk's users are then handed on from one record to the next. The host may have
// changed the file since the scan: a record that is no longer there or no longer that user, or
// that the criteria no longer select, is left out, as a pass in file order would leave it out.
// What a chunk holds is the file as it was when the chunk was read.
PassEnd HandOnInListOrder(PassFile& file, const UserOrder& order, std::size_t chunk_users,
                          std::span<uint8_t> room, const SelectionContext& context,
                          PassReceiver& receiver) {
  RecordInput& users = file.records;
  const std::size_t count = order.size();
  if (count == 0) return PassEnd::kDone;
  const std::size_t chunks = (count + chunk_users - 1) / chunk_users;
  const std::size_t per_chunk = (count + chunks - 1) / chunks;
  // The chunk is held in `room` when it fits (it does unless the file grew during the scan).
  std::unique_ptr<uint8_t[]> own;
  uint8_t* held = room.data();
  if (room.size() < per_chunk * kUserRecordSize) {
    own.reset(new (std::nothrow) uint8_t[per_chunk * kUserRecordSize]);
    held = own.get();
  }
  std::unique_ptr<uint8_t[]> window(new (std::nothrow)
                                        uint8_t[kGatherReadRecords * kUserRecordSize]);
  if (held == nullptr || !window) return PassEnd::kOutOfMemory;
  // The chunk's users in file order, each as its position (at most 32,767) in the upper half of
  // a word and its place in the chunk in the lower half; for each place, whether its record
  // was read. They are put in file order through a table of the positions, which tells the
  // place of the user at each, plus one (0 for none).
  std::vector<uint32_t> wanted(per_chunk);
  std::vector<uint8_t> found(per_chunk);
  std::vector<uint16_t> place_at(std::size_t{1} << 15);
  for (std::size_t first = 0; first < count; first += per_chunk) {
    const std::size_t size = std::min(per_chunk, count - first);
    std::size_t lowest = place_at.size();
    std::size_t highest = 0;
    for (std::size_t i = 0; i < size; ++i) {
      const auto position = static_cast<std::size_t>(order.PositionAt(first + i));
      place_at[position] = static_cast<uint16_t>(i + 1);
      lowest = std::min(lowest, position);
      highest = std::max(highest, position);
    }
    std::size_t filled = 0;
    for (std::size_t position = lowest; position <= highest; ++position) {
      if (place_at[position] == 0) continue;
      wanted[filled++] = static_cast<uint32_t>(position << 16) | (place_at[position] - 1u);
      place_at[position] = 0;
    }
    std::fill(found.begin(), found.end(), 0);
    // (Every user has a position of its own, so `filled` is `size`.)
    for (std::size_t next = 0; next < filled;) {
      // One request: from the next record needed to the last one close enough behind it.
      const int64_t start = wanted[next] >> 16;
      int64_t end = start + 1;
      std::size_t last = next + 1;
      while (last < filled) {
        const int64_t position = wanted[last] >> 16;
        if (position - start >= int64_t{kGatherReadRecords} ||
            position - end > int64_t{kGatherGapRecords}) {
          break;
        }
        end = position + 1;
        ++last;
      }
      std::size_t read = 0;
      if (!users.ReadRecordsAt(start, window.get(), static_cast<std::size_t>(end - start), read)) {
        return PassEnd::kReadFailed;
      }
      for (; next < last; ++next) {
        const auto offset = static_cast<std::size_t>((wanted[next] >> 16) - start);
        if (offset >= read) {
          // Gone with the end of the file: a record the file held when it was opened.
          if (start + static_cast<int64_t>(offset) < file.records_at_open) {
            return Shortened(file, start + static_cast<int64_t>(read));
          }
          continue;  // a record of a file that grew during the scan, gone again
        }
        const std::size_t place = wanted[next] & 0xFFFF;
        std::memcpy(held + place * kUserRecordSize, window.get() + offset * kUserRecordSize,
                    kUserRecordSize);
        found[place] = 1;
      }
    }
    for (std::size_t i = 0; i < size; ++i) {
      if (found[i] == 0) continue;
      const UserRecord record(held + i * kUserRecordSize);
      if (record.Get(user_field::USER_NUMBER) != order.PositionAt(first + i)) continue;
      if (!SelectUser(record, context)) continue;
      if (!receiver.Take(record)) return PassEnd::kStopped;
    }
  }
  return PassEnd::kDone;
}

// Keeps what the order needs of each user the pass hands on, and tells the receiver of the list
// of each record examined.
class KeyGatherer {
 public:
  KeyGatherer(UserOrder& order, PassReceiver& receiver) : order_(order), receiver_(receiver) {}
  void Examine(uint32_t position) { receiver_.Examine(position); }
  bool Take(const UserRecord& record) {
    order_.Add(record);
    return true;
  }

 private:
  UserOrder& order_;
  PassReceiver& receiver_;
};

}  // namespace

PassEnd PassInFileOrder(PassFile& users, const SelectionContext& context, PassReceiver& receiver,
                        PassCounts* counts) {
  return RunPass(users, context, receiver, counts);
}

// The scan keeps what the order needs of every selected user, the users are put in order, and
// then handed on in that order, read again. One block of memory serves first for the keys, then
// for the records of each chunk, so that the peak is the larger of the two rather than their
// sum, and its pages are taken from the system only once.
PassEnd PassInListOrder(PassFile& users, const SelectionContext& context,
                        const RenderOptions& options, std::size_t chunk_users,
                        PassReceiver& receiver, PassCounts* counts) {
  chunk_users = std::max<std::size_t>(chunk_users, 1);
  // At most one user per record, and none from position 32,768 on.
  const auto capacity =
      static_cast<std::size_t>(std::clamp<int64_t>(users.records_at_open - 1, 0, 32767));
  const std::vector<SortKey> keys = SortKeys(*context.config);
  const std::size_t held_bytes = std::min(capacity, chunk_users) * kUserRecordSize;
  // The room for a faster sort is taken only where the block for the records has it anyway.
  const bool sort_room = UserOrder::BytesFor(keys, capacity, true) <= held_bytes;
  const std::size_t block_bytes =
      std::max(UserOrder::BytesFor(keys, capacity, sort_room), held_bytes);
  std::unique_ptr<uint8_t[]> block(new (std::nothrow)
                                       uint8_t[std::max<std::size_t>(block_bytes, 1)]);
  if (!block) return PassEnd::kOutOfMemory;
  // Keys beyond the block (a file that grew during the scan) come from the heap.
  std::pmr::monotonic_buffer_resource key_memory(block.get(), block_bytes);
  UserOrder order(keys, options, &key_memory, sort_room);
  order.Reserve(capacity);
  KeyGatherer gatherer(order, receiver);
  if (const PassEnd scanned = RunPass(users, context, gatherer, counts);
      scanned != PassEnd::kDone) {
    return scanned;
  }
  {
    UserRereader rereader(users.records);
    const ReadUserAgain read_again = [&](int32_t position, uint8_t* bytes) {
      return rereader.Read(position, bytes);
    };
    if (!order.Sort(read_again)) return PassEnd::kReadFailed;
  }
  return HandOnInListOrder(users, order, chunk_users, std::span(block.get(), block_bytes), context,
                           receiver);
}

}  // namespace selvan
