// The writing pass with the users' entries rendered on worker threads and written by one more.
//
// The pass goes on in the calling thread: it reads the user file, picks the users and says
// what it examines. Here the users it hands on are gathered in chunks; each chunk is rendered
// by one of the renderers into a buffer of its own, and the writer hands the entries to the
// sink in list order. What the pass told the console comes with its chunk and is shown by the
// calling thread only once the chunk is written: so the spinner turns, and a write that fails
// stops, at the user where a run on one thread would have turned it or stopped, and what is
// written before a failure is what one thread would have written.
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
  // Null when the sink takes its users only one by one (UserSink::MakeRenderer gives none) or
  // the system would not start the threads.
  // `any_user_matched` is set once a user is handed on. Until Finish, the sink is the writer's.
  static std::unique_ptr<ThreadedWriting> Start(Console& console, UserSink& sink,
                                                const FieldWidths& widths, const RenderPlan& plan,
                                                bool& any_user_matched);
  ~ThreadedWriting() override;

  void Examine(uint32_t position) override;
  bool Take(const UserRecord& record) override;
  // After the pass, however it ended: everything it handed on is written, and the spinner
  // turned, in order; the sink is the caller's again. False when a write failed
  // (UserSink::TakeFailure says why): that failure came before whatever ended the pass.
  [[nodiscard]] bool Finish();
  // The records handed on from now on stay where they are until Finish (the records a sorted
  // list kept): they are rendered from there, not copied.
  void RecordsStay() { records_stay_ = true; }

 private:
  static constexpr std::size_t kNoFailure = static_cast<std::size_t>(-1);
  // The users of a chunk and, in order, what the pass said while it gathered them: a record
  // examined (its position) or a user handed on (kTaken and the user's place in the chunk).
  struct Chunk {
    std::unique_ptr<uint8_t[]> records;     // copies of the users' records, where they are copied
    std::vector<const uint8_t*> record_of;  // each user's record
    std::size_t users = 0;
    std::vector<uint32_t> events;
    // Made by a renderer: the entries and where each ends.
    EntryBuffer entries;
    std::vector<std::size_t> ends;
    // Under mutex_: rendered (or left alone after a failed write), then written, and the event
    // whose entry the sink refused.
    bool rendered = false;
    bool written = false;
    std::size_t failed_event = kNoFailure;
  };
  static constexpr uint32_t kTaken = uint32_t{1} << 31;
  // A chunk of no more than this many events is written, so that the spinner keeps turning
  // when few users are picked.
  static constexpr std::size_t kMostEvents = 1024;

  ThreadedWriting(Console& console, UserSink& sink, const RenderPlan& plan, bool& any_user_matched);

  // The chunk being gathered goes to the renderers and the writer; the next one is taken.
  void Submit();
  // Shows the chunks at the front that are written; with `wait`, the first one at least.
  void ShowWritten(bool wait);
  void Render(int index);
  void Write();

  Console& console_;
  UserSink& sink_;
  std::size_t chunk_users_;
  bool& any_user_matched_;
  bool failed_ = false;  // a write failed: nothing more is gathered or shown
  bool records_stay_ = false;

  std::vector<std::unique_ptr<Chunk>> chunks_;
  std::vector<Chunk*> free_;
  Chunk* gathering_ = nullptr;
  std::deque<Chunk*> to_show_;  // submitted, not yet shown
  std::vector<std::unique_ptr<ReportWriter::EntryRenderer>> renderers_;

  std::mutex mutex_;
  std::condition_variable work_ready_;      // for the renderers
  std::condition_variable chunk_rendered_;  // for the writer
  std::condition_variable chunk_written_;   // for the calling thread
  std::deque<Chunk*> to_render_;            // under mutex_
  std::deque<Chunk*> to_write_;             // under mutex_
  bool write_failed_ = false;               // under mutex_
  bool stopping_ = false;                   // under mutex_
  std::size_t awake_renderers_ = 0;         // under mutex_: those not waiting for work
  // Last, so that the threads are joined before anything they use goes.
  std::unique_ptr<WorkerThreads> workers_;
};

}  // namespace selvan
