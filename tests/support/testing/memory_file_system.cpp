/*
 * Keeps a file system in a map from normalised names to shared byte strings, each name with its
 * faults. Opening a file hands out an input that holds the same string, so the bytes outlive the
 * name, and enters that string among the run's inputs. PlanTextOutput refuses an output whose name
 * leads to such a string, and CreateTextOutput plans once more before it returns an output. A list
 * output gathers its bytes under a new name; PutInPlace points the list's name at them, while
 * giving the list up just drops the new name.
 */
#include "testing/memory_file_system.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/text_io.h"

namespace selvan {

namespace {

// The reason a faulty read, seek or close gives, and a write to a full disk.
const std::string kFaultReason = std::strerror(EIO);
const std::string kFullDisk = std::strerror(ENOSPC);

class MemoryTextInput : public BufferedTextInput {
 public:
  MemoryTextInput(std::shared_ptr<std::string> data, const MemoryFileSystem::Faults& faults,
                  std::string path)
      : BufferedTextInput(std::move(path)), data_(std::move(data)), faults_(faults) {}

  bool ReadLine(std::string& line) override {
    // Checked ahead of the base class, so a read fault fails the line even if its bytes are
    // already buffered, and leaves AtEnd to its own fault.
    if (faults_.read) return Fail(kFaultReason);
    return BufferedTextInput::ReadLine(line);
  }
  bool AtEnd(bool& at_end) override {
    if (faults_.at_end) return Fail(kFaultReason);
    return BufferedTextInput::AtEnd(at_end);
  }

 protected:
  bool ReadBytes(char* buffer, std::size_t capacity, std::size_t& got) override {
    // Small blocks, so that the line rules are exercised across block boundaries.
    got = std::min<std::size_t>({capacity, data_->size() - position_, 7});
    std::memcpy(buffer, data_->data() + position_, got);
    // A file of 10 bytes arrives as 7, then 3, then 0 bytes, with true returned each time.
    position_ += got;
    return true;
  }
  bool CloseSource() override { return !faults_.close || Fail(kFaultReason); }

 private:
  std::shared_ptr<std::string> data_;
  // A copy taken at the open: faults set later do not reach an input that is already open.
  MemoryFileSystem::Faults faults_;
  std::size_t position_ = 0;
};

// Standard output: what the run writes there is kept.
class MemoryStandardOutput : public BufferedTextOutput {
 public:
  MemoryStandardOutput(std::string* data, std::string path, std::vector<std::size_t>* write_ends)
      : BufferedTextOutput(std::move(path)), data_(data), write_ends_(write_ends) {}

 protected:
  bool WriteBytes(std::string_view bytes) override {
    // Noted before the append, so the end is the old size plus the new bytes: 5 bytes after 10
    // give 15.
    write_ends_->push_back(data_->size() + bytes.size());
    data_->append(bytes);
    return true;
  }
  bool CloseSink() override { return true; }

 private:
  std::string* data_;
  std::vector<std::size_t>* write_ends_;
};

class MemoryRecordInput : public RecordInput {
 public:
  MemoryRecordInput(std::shared_ptr<std::string> data, const MemoryFileSystem::Faults& faults,
                    std::size_t record_size, std::string path, MemoryFileSystem& files)
      : RecordInput(path, record_size),
        data_(std::move(data)),
        faults_(faults),
        path_(std::move(path)),
        files_(files) {}

  bool Length(int64_t& bytes) override {
    if (faults_.count) return Fail(kFaultReason);
    bytes = static_cast<int64_t>(data_->size());
    return true;
  }
  bool Seek(int64_t record) override {
    // Must come before the cast to an unsigned offset below, which would turn a negative record
    // into a huge position.
    if (record < 0) return Fail("no file position reaches that record");
    if (faults_.seek) return Fail(kFaultReason);
    // The hook runs while position_ still has its old value, and a refused seek leaves it there.
    if (files_.on_record_seek && !files_.on_record_seek(path_, record)) return Fail(kFaultReason);
    // A position beyond the end is accepted here; the next ReadRecords then finds nothing
    // available and gives 0 records with success.
    position_ = static_cast<std::size_t>(record) * record_size();
    return true;
  }
  bool ReadRecords(uint8_t* buffer, std::size_t max_records, std::size_t& records) override {
    if (faults_.read) return Fail(kFaultReason);
    // Called before the size is looked at, so a file that the hook cuts short is already short for
    // this very read.
    if (files_.on_record_read) {
      files_.on_record_read(path_, static_cast<int64_t>(position_ / record_size()));
    }
    std::size_t available = position_ < data_->size() ? data_->size() - position_ : 0;
    std::size_t bytes = std::min(available, max_records * record_size());
    // Tests whether the bad byte lies in [position_, position_ + bytes). With 100-byte records,
    // reading two from position 200 covers 200 to 399: a bad byte at 399 fails the read, one at
    // 400 does not. A failed read copies nothing and does not move the position.
    if (faults_.bad_byte >= 0 && static_cast<std::size_t>(faults_.bad_byte) >= position_ &&
        static_cast<std::size_t>(faults_.bad_byte) < position_ + bytes) {
      return Fail(kFaultReason);
    }
    std::memcpy(buffer, data_->data() + position_, bytes);
    position_ += bytes;
    // The division drops a partial record at the end. In a file of 250 bytes with 100-byte
    // records, asking for 3 copies all 250 bytes but reports 2 records, and the position moves to
    // 250.
    records = bytes / record_size();
    if (files_.after_record_read) files_.after_record_read(path_, records);
    return true;
  }
  bool Close() override { return !faults_.close || Fail(kFaultReason); }

 private:
  std::shared_ptr<std::string> data_;
  MemoryFileSystem::Faults faults_;
  std::string path_;
  // The hooks are looked up here at each call, so they may be set or changed while the file is
  // open; the file system must outlive this input.
  MemoryFileSystem& files_;
  std::size_t position_ = 0;
};

}  // namespace

// A list under a file name: written to its new file, which takes the name when put in place.
class MemoryListOutput : public BufferedTextOutput {
 public:
  MemoryListOutput(MemoryFileSystem& files, std::string list, std::string path)
      : BufferedTextOutput(std::move(path)),
        files_(files),
        list_(std::move(list)),
        new_name_(files.NewNameFor(list_)),
        faults_(FaultsOf(files, list_)) {
    MemoryFileSystem::File& made = files_.files_[new_name_];
    made.data = std::make_shared<std::string>();
    // The output and the map entry share one string, so each write shows at once through
    // Unfinished.
    data_ = made.data;
    if (faults_.piece_bytes != 0) AlignPieces(faults_.piece_bytes);
  }
  // An output destroyed without PutInPlace leaves no new file behind; after it, Discard has
  // nothing left to do.
  ~MemoryListOutput() override { Discard(); }

  // The faults given for the list's name, without making a file of that name.
  static MemoryFileSystem::Faults FaultsOf(MemoryFileSystem& files, const std::string& list) {
    const MemoryFileSystem::File* file = files.Find(list);
    return file != nullptr ? file->faults : MemoryFileSystem::Faults{};
  }

  bool PutInPlace() override {
    if (!pending_) return Fail(kFaultReason);
    if (faults_.put_in_place) {
      Discard();
      return Fail(kFaultReason);
    }
    // Only the bytes are exchanged: the list's faults stay, and links and open inputs that hold
    // the old string keep the old contents. Discard then removes just the new name, since data_ is
    // still held under the list's name.
    files_.files_[list_].data = data_;
    Discard();
    return true;
  }
  void Abandon() override { Discard(); }

 protected:
  bool WriteBytes(std::string_view bytes) override {
    // Noted even for a write that then fails, so the last end can lie beyond the write limit.
    files_.output_write_ends.push_back(data_->size() + bytes.size());
    // A write that ends exactly on the limit succeeds. With a limit of 10 and 8 bytes held,
    // writing 5 would reach 13, so the first 2 are kept and the write fails; the next write adds
    // nothing and fails too.
    if (faults_.write_limit >= 0 &&
        static_cast<int64_t>(data_->size() + bytes.size()) > faults_.write_limit) {
      data_->append(bytes.substr(0, static_cast<std::size_t>(faults_.write_limit) -
                                        std::min<std::size_t>(data_->size(), faults_.write_limit)));
      return Fail(kFullDisk);
    }
    data_->append(bytes);
    return true;
  }
  bool CloseSink() override { return !faults_.close || Fail(kFaultReason); }

 private:
  void Discard() {
    if (!pending_) return;
    files_.files_.erase(new_name_);
    // A later output for the same list may have entered its own new name here, which must survive
    // when the earlier output is discarded.
    if (files_.unfinished_[list_] == new_name_) files_.unfinished_.erase(list_);
    pending_ = false;
  }

  // The order of these members matters: new_name_ and faults_ are initialised from files_ and
  // list_, which must therefore be declared first.
  MemoryFileSystem& files_;
  std::string list_;
  std::string new_name_;
  MemoryFileSystem::Faults faults_;
  std::shared_ptr<std::string> data_;
  bool pending_ = true;
};

// Puts a dot before the last path component and a number after it: "C:\BBS\USER.LST" gives
// "C:\BBS\.USER.LST.NEW1". The counter is shared by all lists, so the next list gets NEW2 or
// higher. `list` must be normalised already, because Unfinished looks it up in that form.
std::string MemoryFileSystem::NewNameFor(const std::string& list) {
  const std::size_t separator = list.rfind('\\');
  const std::size_t leaf = separator == std::string::npos ? 0 : separator + 1;
  std::string name;
  do {
    name = list.substr(0, leaf) + "." + list.substr(leaf) + ".NEW" + std::to_string(++new_files_);
  } while (files_.count(name) != 0);
  unfinished_[list] = name;
  return name;
}

std::string MemoryFileSystem::Unfinished(std::string_view path) const {
  const auto made = unfinished_.find(Normalise(path));
  return made == unfinished_.end() ? std::string() : Contents(made->second);
}

std::vector<std::string> MemoryFileSystem::FileNames() const {
  std::vector<std::string> names;
  for (const auto& [name, file] : files_) names.push_back(name);
  return names;
}

// Changes ASCII letters and slashes only, so "bbs/user.lst" becomes "BBS\USER.LST" and a second
// pass changes nothing. Components such as ".." are not resolved and count as part of the name.
std::string MemoryFileSystem::Normalise(std::string_view path) {
  std::string name(path);
  for (char& c : name) {
    if (c == '/') c = '\\';
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
  return name;
}

// The pointer stays good while other files are added, as map entries do not move, but not once
// this file is removed.
MemoryFileSystem::File* MemoryFileSystem::Find(std::string_view path) {
  auto it = files_.find(Normalise(path));
  return it == files_.end() ? nullptr : &it->second;
}

// `error` receives the path even on success, then with an empty reason. Absence is tested first
// and alone sets `missing`, so callers can tell an absent file from one that will not open.
MemoryFileSystem::File* MemoryFileSystem::FindToOpen(std::string_view path, FileError& error) {
  error = {Normalise(path), {}};
  File* file = Find(path);
  if (!file) {
    error.reason = std::strerror(ENOENT);
    error.missing = true;
    return nullptr;
  }
  if (file->faults.open) {
    error.reason = file->faults.open_reason;
    return nullptr;
  }
  return file;
}

void MemoryFileSystem::AddFile(std::string_view path, std::string contents) {
  File& file = files_[Normalise(path)];
  // A fresh string, not new contents in the old one: open inputs and links keep the former bytes,
  // unlike with RewriteFile. Faults already set for the name remain.
  file.data = std::make_shared<std::string>(std::move(contents));
}

void MemoryFileSystem::AddLink(std::string_view path, std::string_view target) {
  // Shares the string but not the faults, which belong to each name. A target that does not exist
  // is made as an empty file.
  files_[Normalise(path)].data = files_[Normalise(target)].data;
}

bool MemoryFileSystem::HasFile(std::string_view path) const {
  return files_.count(Normalise(path)) != 0;
}

std::string MemoryFileSystem::Contents(std::string_view path) const {
  auto it = files_.find(Normalise(path));
  return it == files_.end() ? std::string() : *it->second.data;
}

void MemoryFileSystem::RemoveFile(std::string_view path) {
  // Drops the name only; open inputs and inputs_ still hold the bytes.
  files_.erase(Normalise(path));
}

void MemoryFileSystem::RewriteFile(std::string_view path, std::string contents) {
  *files_[Normalise(path)].data = std::move(contents);
}

MemoryFileSystem::Faults& MemoryFileSystem::FaultsFor(std::string_view path) {
  return files_[Normalise(path)].faults;
}

Opened<TextInput> MemoryFileSystem::OpenTextInput(std::string_view path) {
  Opened<TextInput> opened;
  File* file = FindToOpen(path, opened.error);
  if (!file) return opened;
  // If the same bytes were opened before, emplace keeps the earlier name, which is the one a
  // refusal reports.
  inputs_.emplace(file->data, path);
  opened.file = std::make_unique<MemoryTextInput>(file->data, file->faults, Normalise(path));
  return opened;
}

Opened<TextOutput> MemoryFileSystem::CreateTextOutput(const OutputPlan& plan) {
  switch (plan.action) {
    case OutputAction::kRefuse:
      return {nullptr, {plan.path_tried, plan.reason}};
    case OutputAction::kStandardOutput:
      standard_output.clear();
      return {std::make_unique<MemoryStandardOutput>(&standard_output, plan.path_tried,
                                                     &output_write_ends),
              {}};
    case OutputAction::kCreate:
    case OutputAction::kReplace:
    case OutputAction::kWriteInto:
      break;
  }
  // Made sure of again: what the plan found may have changed since.
  const OutputPlan now = PlanTextOutput(plan.system_name);
  // Refuses, for example, a path that was opened as an input after the plan was made.
  if (now.action == OutputAction::kRefuse) return {nullptr, {now.path_tried, now.reason}};
  if (const File* file = Find(plan.system_name); file != nullptr && file->faults.create) {
    return {nullptr, {plan.path_tried, file->faults.open_reason}};
  }
  return {std::make_unique<MemoryListOutput>(*this, plan.system_name, plan.path_tried), {}};
}

void MemoryFileSystem::ProtectInput(std::string_view path) {
  if (File* file = Find(path)) {
    // Recorded by its bytes, so that an output through a link to the file is refused as well;
    // without a file there is only the name to go by.
    inputs_.emplace(file->data, path);
  } else {
    missing_inputs_.emplace(Normalise(path), path);
  }
}

Opened<RecordInput> MemoryFileSystem::OpenRecordFile(std::string_view path, std::size_t record_size,
                                                     uint8_t open_mode) {
  std::string name = Normalise(path);
  int number = record_opens[name] + 1;
  // Called before the lookup, so the hook can add, replace or remove the file being opened. The
  // number is stored only after a successful open: a failed first try and the try after it are
  // both number 1.
  if (on_record_open) on_record_open(name, number);
  Opened<RecordInput> opened;
  File* file = FindToOpen(name, opened.error);
  if (!file) return opened;
  record_opens[name] = number;
  open_modes.push_back(open_mode);
  inputs_.emplace(file->data, path);
  opened.file =
      std::make_unique<MemoryRecordInput>(file->data, file->faults, record_size, name, *this);
  return opened;
}

// Takes no notice of faults, and leaves `size` untouched when there is no file.
bool MemoryFileSystem::FileSize(std::string_view path, int64_t& size) {
  File* file = Find(path);
  if (!file) return false;
  size = static_cast<int64_t>(file->data->size());
  return true;
}

OutputPlan MemoryFileSystem::PlanTextOutput(std::string_view path) {
  OutputPlan plan;
  if (path.empty()) {
    plan.action = OutputAction::kStandardOutput;
    plan.path_tried = "standard output";
    plan.terminal = standard_output_is_terminal;
    return plan;
  }
  plan.resolved = plan.system_name = plan.path_tried = Normalise(path);
  const std::size_t separator = plan.resolved.rfind('\\');
  plan.directory = separator == std::string::npos ? "." : plan.resolved.substr(0, separator);
  // The cases that set a reason leave the action at its initial value. The open fault is tested
  // before the inputs, so its reason wins when both apply.
  if (File* existing = Find(path)) {
    if (existing->faults.open) {
      plan.reason = existing->faults.open_reason;
    } else if (auto input = inputs_.find(existing->data); input != inputs_.end()) {
      plan.reason = IsAnInput(input->second);
      plan.input = input->second;
    } else {
      plan.action = OutputAction::kReplace;
      plan.size = static_cast<int64_t>(existing->data->size());
    }
  } else if (auto missing = missing_inputs_.find(plan.resolved); missing != missing_inputs_.end()) {
    plan.reason = WouldBecomeAnInput(missing->second);
    plan.input = missing->second;
  } else {
    plan.action = OutputAction::kCreate;
  }
  return plan;
}

}  // namespace selvan
