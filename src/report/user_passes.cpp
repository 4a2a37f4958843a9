#include "report/user_passes.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <memory_resource>
#include <new>
#include <vector>

#include "platform/large_block.h"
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

// The records of the users a sorted list holds, in one block with room for as many as a user
// file can hold (its pages taken only as they fill), each found by its position.
class KeptRecords {
 public:
  // A valid user's position is its user number, from 1 to 32,767, and each is kept once.
  static constexpr std::size_t kMostUsers = 32767;

  KeptRecords() : block_(kMostUsers * kUserRecordSize) {}
  // False when there was no memory for the block.
  bool ok() const { return block_.data() != nullptr; }
  void Add(const UserRecord& record) {
    std::memcpy(Slot(count_), record.bytes(), kUserRecordSize);
    index_of_[static_cast<std::size_t>(record.Get(user_field::USER_NUMBER))] =
        static_cast<uint16_t>(count_);
    ++count_;
  }
  // The record of the user at `position`, which was added.
  const uint8_t* At(int32_t position) const {
    return Slot(index_of_[static_cast<std::size_t>(position)]);
  }

 private:
  uint8_t* Slot(std::size_t index) const { return block_.data() + index * kUserRecordSize; }

  LargeBlock block_;
  std::size_t count_ = 0;
  std::vector<uint16_t> index_of_ = std::vector<uint16_t>(kMostUsers + 1);
};

// Keeps each user the scan of a sorted list hands on, and tells the receiver of the scan of each
// record examined and each user kept.
class KeyGatherer {
 public:
  KeyGatherer(UserOrder& order, KeptRecords& records, PassReceiver& receiver)
      : order_(order), records_(records), receiver_(receiver) {}
  void Examine(uint32_t position) { receiver_.Examine(position); }
  bool Take(const UserRecord& record) {
    records_.Add(record);
    order_.Add(record);
    return receiver_.Take(record);
  }

 private:
  UserOrder& order_;
  KeptRecords& records_;
  PassReceiver& receiver_;
};

}  // namespace

PassEnd PassInFileOrder(PassFile& users, const SelectionContext& context, PassReceiver& receiver,
                        PassCounts* counts) {
  return RunPass(users, context, receiver, counts);
}

struct ListOrderPass::Kept {
  // The keys are kept in one block taken at once for as many users as the file can hold; keys
  // beyond it (a file that grew during the scan) come from the heap.
  std::unique_ptr<uint8_t[]> key_block;
  std::unique_ptr<std::pmr::monotonic_buffer_resource> key_memory;
  std::unique_ptr<UserOrder> order;
  KeptRecords records;
};

ListOrderPass::ListOrderPass(const SelectionContext& context, const RenderOptions& options)
    : context_(context), options_(options) {}

ListOrderPass::~ListOrderPass() = default;

PassEnd ListOrderPass::Scan(PassFile& users, PassReceiver& scan, PassCounts* counts) {
  // At most one user per record, and none from position 32,768 on.
  const auto capacity =
      static_cast<std::size_t>(std::clamp<int64_t>(users.records_at_open - 1, 0, 32767));
  const std::vector<SortKey> keys = SortKeys(*context_.config);
  const std::size_t block_bytes =
      std::max<std::size_t>(UserOrder::BytesFor(keys, capacity, true), 1);
  kept_ = std::make_unique<Kept>();
  kept_->key_block.reset(new (std::nothrow) uint8_t[block_bytes]);
  if (!kept_->key_block) return PassEnd::kOutOfMemory;
  kept_->key_memory =
      std::make_unique<std::pmr::monotonic_buffer_resource>(kept_->key_block.get(), block_bytes);
  kept_->order = std::make_unique<UserOrder>(keys, options_, kept_->key_memory.get(), true);
  kept_->order->Reserve(capacity);
  if (!kept_->records.ok()) return PassEnd::kOutOfMemory;
  KeyGatherer gatherer(*kept_->order, kept_->records, scan);
  return RunPass(users, context_, gatherer, counts);
}

PassEnd ListOrderPass::HandOn(PassReceiver& receiver) {
  const KeptRecords& records = kept_->records;
  UserOrder& order = *kept_->order;
  // Texts that run on beyond the bytes the order keeps are compared whole, from the records.
  const ReadUserAgain read_again = [&](int32_t position, uint8_t* bytes) {
    std::memcpy(bytes, records.At(position), kUserRecordSize);
    return ReadAgain::kSameUser;
  };
  if (!order.Sort(read_again)) return PassEnd::kReadFailed;
  for (std::size_t i = 0; i < order.size(); ++i) {
    if (!receiver.Take(UserRecord(records.At(order.PositionAt(i))))) return PassEnd::kStopped;
  }
  return PassEnd::kDone;
}

}  // namespace selvan
