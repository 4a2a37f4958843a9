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
  const int threads = std::clamp(plan.threads, 1, kMaxThreads);
  std::unique_ptr<ThreadedWriting> writing(
      new ThreadedWriting(console, sink, plan, any_user_matched));
  for (int i = 0; i < threads; ++i) {
    std::unique_ptr<ReportWriter::EntryRenderer> renderer = sink.MakeRenderer(widths);
    if (!renderer) return nullptr;
    writing->renderers_.push_back(std::move(renderer));
  }
  // Every worker busy with a chunk, one more rendered and waiting to be written, and one being
  // gathered.
  for (int i = 0; i < threads + 2; ++i) {
    writing->chunks_.push_back(std::make_unique<Chunk>());
    writing->chunks_.back()->records.reset(
        new uint8_t[writing->chunk_users_ * kUserRecordSize]);
    writing->free_.push_back(writing->chunks_.back().get());
  }
  writing->gathering_ = writing->free_.back();
  writing->free_.pop_back();
  ThreadedWriting* self = writing.get();
  writing->workers_ =
      std::make_unique<WorkerThreads>(threads, [self](int index) { self->Work(index); });
  return writing;
}

ThreadedWriting::ThreadedWriting(Console& console, UserSink& sink, const RenderPlan& plan,
                                 bool& any_user_matched)
    : console_(console),
      sink_(sink),
      chunk_users_(std::max<std::size_t>(plan.chunk_users, 1)),
      any_user_matched_(any_user_matched) {}

ThreadedWriting::~ThreadedWriting() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    work_.clear();
  }
  work_ready_.notify_all();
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
  std::memcpy(chunk.records.get() + chunk.users * kUserRecordSize, record.bytes(),
              kUserRecordSize);
  chunk.events.push_back(kTaken | static_cast<uint32_t>(chunk.users));
  ++chunk.users;
  if (chunk.users >= chunk_users_ || chunk.events.size() >= kMostEvents) Submit();
  return !failed_;
}

bool ThreadedWriting::Finish() {
  if (!failed_ && !gathering_->events.empty()) Submit();
  while (!in_order_.empty() && !failed_) WriteReady(true);
  return !failed_;
}

void ThreadedWriting::Submit() {
  Chunk* chunk = gathering_;
  in_order_.push_back(chunk);
  if (chunk->users == 0) {
    chunk->rendered = true;  // nothing to render: no worker ever sees it
  } else {
    {
      std::lock_guard lock(mutex_);
      work_.push_back(chunk);
    }
    work_ready_.notify_one();
  }
  // Waits for the oldest chunk when no other is free; only a failed write leaves none free, and
  // after it nothing more is gathered.
  WriteReady(free_.empty());
  gathering_ = nullptr;
  if (free_.empty()) return;
  gathering_ = free_.back();
  free_.pop_back();
  gathering_->users = 0;
  gathering_->events.clear();
  gathering_->entries.Clear();
  gathering_->ends.clear();
  gathering_->rendered = false;
}

void ThreadedWriting::WriteReady(bool wait) {
  while (!in_order_.empty() && !failed_) {
    Chunk* front = in_order_.front();
    {
      std::unique_lock lock(mutex_);
      if (!front->rendered) {
        if (!wait) return;
        chunk_rendered_.wait(lock, [&] { return front->rendered; });
      }
    }
    wait = false;
    in_order_.pop_front();
    Write(*front);
    free_.push_back(front);
  }
}

void ThreadedWriting::Write(Chunk& chunk) {
  for (const uint32_t event : chunk.events) {
    if ((event & kTaken) == 0) {
      console_.AdvanceSpinner(event);
      continue;
    }
    const std::size_t user = event & ~kTaken;
    const std::size_t begin = user == 0 ? 0 : chunk.ends[user - 1];
    if (!sink_.TakeEntry(
            std::string_view(chunk.entries.data() + begin, chunk.ends[user] - begin))) {
      failed_ = true;
      // The renderers stop: nothing they would make is written any more.
      std::lock_guard lock(mutex_);
      work_.clear();
      return;
    }
  }
}

void ThreadedWriting::Work(int index) {
  ReportWriter::EntryRenderer& renderer = *renderers_[static_cast<std::size_t>(index)];
  for (;;) {
    Chunk* chunk = nullptr;
    {
      std::unique_lock lock(mutex_);
      work_ready_.wait(lock, [&] { return stopping_ || !work_.empty(); });
      if (stopping_) return;
      chunk = work_.front();
      work_.pop_front();
    }
    for (std::size_t user = 0; user < chunk->users; ++user) {
      renderer.Render(UserRecord(chunk->records.get() + user * kUserRecordSize), chunk->entries);
      chunk->ends.push_back(chunk->entries.size());
    }
    {
      std::lock_guard lock(mutex_);
      chunk->rendered = true;
    }
    chunk_rendered_.notify_all();
  }
}

}  // namespace selvan
