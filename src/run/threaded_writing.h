// The writing pass with the users' entries rendered on worker threads.
//
// The pass goes on in the calling thread: it reads the user file, turns the spinner and picks
// the users. Here the users it hands on are gathered in chunks, each chunk rendered by one of
// the workers into a buffer of its own, and the entries are handed to the sink in list order by
// the calling thread. What the pass told the console comes with its chunk and is shown only as
// the chunk is written: so the spinner turns, and a write that fails stops, at the user where a
// run on one thread would have turned it or stopped, and what is written before a failure is
// what one thread would have written.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/console.h"
#include "platform/threads.h"
#include "report/field_render.h"
#include "report/report_writer.h"
#include "report/user_passes.h"
#include "run/pipeline.h"

namespace selvan {

class ThreadedWriting : public PassReceiver {
 public:
  // Null when the sink takes its users only one by one (UserSink::MakeRenderer gives none).
  // `any_user_matched` is set once a user is handed on.
  static std::unique_ptr<ThreadedWriting> Start(Console& console, UserSink& sink,
                                                const FieldWidths& widths, const RenderPlan& plan,
                                                bool& any_user_matched);
  ~ThreadedWriting() override;

  void Examine(uint32_t position) override;
  bool Take(const UserRecord& record) override;
  // After the pass, however it ended: everything it handed on is written, and the spinner
  // turned, in order. False when a write failed (UserSink::TakeFailure says why): that failure
  // came before whatever ended the pass.
  [[nodiscard]] bool Finish();

 private:
  // The users of a chunk and, in order, what the pass said while it gathered them: a record
  // examined (its position) or a user handed on (kTaken and the user's place in the chunk).
  struct Chunk {
    std::unique_ptr<uint8_t[]> records;  // room for chunk_users_ records
    std::size_t users = 0;
    std::vector<uint32_t> events;
    // Rendered by a worker: the entries and where each ends.
    EntryBuffer entries;
    std::vector<std::size_t> ends;
    bool rendered = false;  // under mutex_
  };
  static constexpr uint32_t kTaken = uint32_t{1} << 31;
  // A chunk of no more than this many events is written, so that the spinner keeps turning
  // when few users are picked.
  static constexpr std::size_t kMostEvents = 1024;

  ThreadedWriting(Console& console, UserSink& sink, const RenderPlan& plan, bool& any_user_matched);

  // The chunk being gathered goes to the workers; the next one is taken.
  void Submit();
  // Writes the chunks at the front that are rendered; with `wait`, the first one at least.
  void WriteReady(bool wait);
  // Shows the chunk's events and hands its entries to the sink; stops at a failed write.
  void Write(Chunk& chunk);
  void Work(int index);

  Console& console_;
  UserSink& sink_;
  std::size_t chunk_users_;
  bool& any_user_matched_;
  bool failed_ = false;

  std::vector<std::unique_ptr<Chunk>> chunks_;
  std::vector<Chunk*> free_;
  Chunk* gathering_ = nullptr;
  std::deque<Chunk*> in_order_;  // submitted, not yet written
  std::vector<std::unique_ptr<ReportWriter::EntryRenderer>> renderers_;

  std::mutex mutex_;
  std::condition_variable work_ready_;
  std::condition_variable chunk_rendered_;
  std::deque<Chunk*> work_;  // under mutex_
  bool stopping_ = false;    // under mutex_
  // Last, so that the workers are joined before anything they use goes.
  std::unique_ptr<WorkerThreads> workers_;
};

}  // namespace selvan
