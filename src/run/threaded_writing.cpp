#include "run/threaded_writing.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <utility>

namespace selvan {

std::unique_ptr<ThreadedWriting> ThreadedWriting::Start(Console& console, UserSink& sink,
                                                        const FieldWidths& widths,
                                                        const RenderPlan& plan,
                                                        bool& any_user_matched) {
  const int renderers = std::clamp(plan.threads, 1, kMaxThreads);
  std::unique_ptr<ThreadedWriting> writing(
      new ThreadedWriting(console, sink, plan, any_user_matched));
  for (int i = 0; i < renderers; ++i) {
    std::unique_ptr<ReportWriter::EntryRenderer> renderer = sink.MakeRenderer(widths);
    if (!renderer) return nullptr;
    writing->renderers_.push_back(std::move(renderer));
  }
  // Every renderer busy with a chunk, one being written, one written and waiting to be shown,
  // and one being gathered.
  for (int i = 0; i < renderers + 3; ++i) {
    writing->chunks_.push_back(std::make_unique<Chunk>());
    writing->chunks_.back()->record_of.reserve(writing->chunk_users_);
    writing->free_.push_back(writing->chunks_.back().get());
  }
  writing->gathering_ = writing->free_.back();
  writing->free_.pop_back();
  // The renderers, then the writer.
  writing->awake_renderers_ = static_cast<std::size_t>(renderers);
  ThreadedWriting* self = writing.get();
  writing->workers_ = std::make_unique<WorkerThreads>(renderers + 1, [self, renderers](int index) {
    if (index < renderers) {
      self->Render(index);
    } else {
      self->Write();
    }
  });
  // Without all its threads (the system refused one) the pass is made on the calling thread;
  // those started are stopped.
  if (!writing->workers_->started_all()) return nullptr;
  return writing;
}

ThreadedWriting::ThreadedWriting(Console& console, UserSink& sink, const RenderPlan& plan,
                                 bool& any_user_matched)
    : console_(console),
      sink_(sink),
      chunk_users_(std::clamp<std::size_t>(plan.chunk_users, 1, 32767)),
      any_user_matched_(any_user_matched) {}

ThreadedWriting::~ThreadedWriting() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  work_ready_.notify_all();
  chunk_rendered_.notify_all();
  workers_.reset();
}

void ThreadedWriting::Examine(uint32_t position) {
  if (failed_) return;
  gathering_->events.push_back(position);
  if (gathering_->events.size() >= kMostEvents) Submit();
}

bool ThreadedWriting::Take(const UserRecord& record) {
  any_user_matched_ = true;
  if (failed_) return false;
  Chunk& chunk = *gathering_;
  if (records_stay_) {
    chunk.record_of.push_back(record.bytes());
  } else {
    // The pass reads its next records where these lie.
    if (!chunk.records) chunk.records.reset(new uint8_t[chunk_users_ * kUserRecordSize]);
    uint8_t* copy = chunk.records.get() + chunk.users * kUserRecordSize;
    std::memcpy(copy, record.bytes(), kUserRecordSize);
    chunk.record_of.push_back(copy);
  }
  chunk.events.push_back(kTaken | static_cast<uint32_t>(chunk.users));
  ++chunk.users;
  if (chunk.users >= chunk_users_ || chunk.events.size() >= kMostEvents) Submit();
  return !failed_;
}

bool ThreadedWriting::Finish() {
  if (!failed_ && !gathering_->events.empty()) Submit();
  while (!to_show_.empty() && !failed_) ShowWritten(true);
  // After a failed write the chunks still on their way are let go by the threads; none of
  // them is shown, but the sink is the writer's until they are.
  std::unique_lock lock(mutex_);
  chunk_written_.wait(lock, [&] {
    return std::all_of(to_show_.begin(), to_show_.end(), [](const Chunk* c) { return c->written; });
  });
  return !failed_;
}

void ThreadedWriting::Submit() {
  Chunk* chunk = gathering_;
  to_show_.push_back(chunk);
  bool wake_renderer = false;
  bool wake_writer = false;
  {
    std::lock_guard lock(mutex_);
    // A chunk with nobody to render goes to the writer as it is.
    chunk->rendered = chunk->users == 0;
    if (!chunk->rendered) to_render_.push_back(chunk);
    to_write_.push_back(chunk);
    // A renderer is woken only when those awake have more to do than they can take at once:
    // one that ends a chunk takes the next without sleeping.
    wake_renderer = to_render_.size() > awake_renderers_;
    wake_writer = chunk->rendered && to_write_.front() == chunk;
  }
  if (wake_renderer) work_ready_.notify_one();
  if (wake_writer) chunk_rendered_.notify_one();
  // Waits for the oldest chunk when no other is free; only a failed write leaves none free, and
  // after it nothing more is gathered.
  ShowWritten(free_.empty());
  gathering_ = nullptr;
  if (free_.empty()) return;
  gathering_ = free_.back();
  free_.pop_back();
  gathering_->users = 0;
  gathering_->record_of.clear();
  gathering_->events.clear();
  gathering_->entries.Clear();
  gathering_->ends.clear();
  gathering_->written = false;
  gathering_->failed_event = kNoFailure;
}

void ThreadedWriting::ShowWritten(bool wait) {
  while (!to_show_.empty() && !failed_) {
    Chunk* front = to_show_.front();
    std::size_t shown = front->events.size();
    {
      std::unique_lock lock(mutex_);
      if (!front->written) {
        if (!wait) return;
        chunk_written_.wait(lock, [&] { return front->written; });
      }
      if (front->failed_event != kNoFailure) {
        shown = front->failed_event;
        failed_ = true;
      }
    }
    wait = false;
    for (std::size_t i = 0; i < shown; ++i) {
      if ((front->events[i] & kTaken) == 0) console_.AdvanceSpinner(front->events[i]);
    }
    if (failed_) return;
    to_show_.pop_front();
    free_.push_back(front);
  }
}

void ThreadedWriting::Render(int index) {
  ReportWriter::EntryRenderer& renderer = *renderers_[static_cast<std::size_t>(index)];
  for (;;) {
    Chunk* chunk = nullptr;
    {
      std::unique_lock lock(mutex_);
      if (to_render_.empty() && !stopping_) {
        --awake_renderers_;
        work_ready_.wait(lock, [&] { return stopping_ || !to_render_.empty(); });
        ++awake_renderers_;
      }
      if (stopping_) return;
      chunk = to_render_.front();
      to_render_.pop_front();
    }
    for (std::size_t user = 0; user < chunk->users; ++user) {
      renderer.Render(UserRecord(chunk->record_of[user]), chunk->entries);
      chunk->ends.push_back(chunk->entries.size());
    }
    bool wake_writer = false;
    {
      std::lock_guard lock(mutex_);
      chunk->rendered = true;
      // The writer waits for the oldest chunk only.
      wake_writer = !to_write_.empty() && to_write_.front() == chunk;
    }
    if (wake_writer) chunk_rendered_.notify_one();
  }
}

void ThreadedWriting::Write() {
  for (;;) {
    Chunk* chunk = nullptr;
    bool failed = false;
    {
      std::unique_lock lock(mutex_);
      chunk_rendered_.wait(
          lock, [&] { return stopping_ || (!to_write_.empty() && to_write_.front()->rendered); });
      if (stopping_) return;
      chunk = to_write_.front();
      to_write_.pop_front();
      failed = write_failed_;
    }
    std::size_t failed_event = kNoFailure;
    for (std::size_t i = 0; i < chunk->events.size() && !failed; ++i) {
      const uint32_t event = chunk->events[i];
      if ((event & kTaken) == 0) continue;
      const std::size_t user = event & ~kTaken;
      const std::size_t begin = user == 0 ? 0 : chunk->ends[user - 1];
      if (!sink_.TakeEntry(
              std::string_view(chunk->entries.data() + begin, chunk->ends[user] - begin))) {
        failed_event = i;
        failed = true;
      }
    }
    {
      std::lock_guard lock(mutex_);
      chunk->written = true;
      chunk->failed_event = failed_event;
      if (failed_event != kNoFailure) {
        // The renderers stop: what they would make is never written. The chunks they leave are
        // let go as they are.
        write_failed_ = true;
        for (Chunk* left : to_render_) left->rendered = true;
        to_render_.clear();
      }
    }
    chunk_written_.notify_one();
  }
}

}  // namespace selvan
