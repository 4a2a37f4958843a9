// The list's own lines, written into a byte sink (the list's file, behind its header): the
// selected users (in blocks, aligned single lines or CSV rows), a CSV list's row of column
// names and the no-match line. Field texts are written in code page 437 as stored, or in
// UTF-8. A JSON Lines list is the users' lines alone (json_lines.h). Where the list goes, and
// its header and footer, are the run's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "config/settings.h"
#include "host/user_record.h"
#include "platform/file_system.h"
#include "report/field_render.h"

namespace selvan {

// The listed fields in position order. A position that no field holds (a keyword listed again
// takes a later one) writes nothing; should two fields share one, the lower slot is written.
std::vector<uint8_t> ListedSlots(const Settings& settings);

// Whether the users are measured first: the single-line layout of a text list lines up its
// columns (CSV rows and JSON Lines are not aligned).
bool ListNeedsWidths(const SearchConfig& config);

// Whether the header and footer frame the list: anything but the users' lines would break
// every reader of JSON Lines, and a PDF of labels has no place for text files.
bool ListTakesHeaderAndFooter(const SearchConfig& config);

// What the writer does with the control characters in the users' texts.
enum class ControlCharacters : uint8_t {
  kAsStored,  // the bytes as they are: a list in a file or a pipe
  // Written out as `selvan --check` shows them (\x1B): a list on a terminal, which would act
  // on them (clear the screen, set the clipboard). The bytes 0 to 31 and 127 but the line ends
  // of the layout, and in code page 437 also 128 to 159, which a terminal may read as controls.
  // A JSON Lines list escapes its control characters anyway.
  kWrittenOut,
};

// How the users' entries are made: on how many threads (1: each as it comes, on the thread of
// the pass), and how many users a thread renders at a time.
inline constexpr std::size_t kRenderChunkUsers = 64;
struct RenderPlan {
  int threads = 1;
  std::size_t chunk_users = kRenderChunkUsers;
};

// Entries rendered away from the writer, one after the other, in room that grows as needed and
// is kept for the next ones. New room is zeroed, so that a word read behind a short text never
// meets bytes that were not written.
class EntryBuffer {
 public:
  // At least `bytes` of room behind what is held, to be written through and then committed.
  char* Room(std::size_t bytes);
  // What was written through Room() up to `end` is held.
  void Commit(const char* end) { size_ = static_cast<std::size_t>(end - data_.get()); }
  void Append(std::string_view bytes);
  void Clear() { size_ = 0; }
  const char* data() const { return data_.get(); }
  std::size_t size() const { return size_; }

 private:
  std::unique_ptr<char[]> data_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

// Every call that writes gives false when the sink refused the bytes; the sink's error() says
// why.
class ReportWriter {
 public:
  ReportWriter(const Settings& settings, TextOutput& sink,
               ControlCharacters controls = ControlCharacters::kAsStored);
  // The field steps point into the writer.
  ReportWriter(const ReportWriter&) = delete;
  ReportWriter& operator=(const ReportWriter&) = delete;

  // The start of the list, behind its header: a CSV list's row of column names.
  [[nodiscard]] bool Begin();
  // Writes one selected user with the widths of the measuring pass. The users' entries are
  // buffered and handed to the sink in blocks.
  [[nodiscard]] bool WriteUser(const UserRecord& record, const FieldWidths& widths);
  // Hands the users written so far to the sink.
  [[nodiscard]] bool HandOn();
  // Hands on the users, then the no-match line when nobody was written (not in a CSV or JSON
  // Lines list).
  [[nodiscard]] bool End(bool any_user_matched);
  // After a fatal stop: the users written so far go to the sink as far as it takes them.
  void Abandon();

  // Renders the entries of this list away from the writer (each thread its own renderer), as
  // WriteUser would write them with `widths`. The writer outlives its renderers and is not
  // changed by them.
  class EntryRenderer;
  // Takes one entry that a renderer made, as WriteUser would have written it: the sink gets
  // the same bytes in the same writes.
  [[nodiscard]] bool TakeEntry(std::string_view entry);

 private:
  // A listed field with the function that writes it into an entry of the list's layout: its
  // text, then its line end, its padding to `column` or its comma.
  struct ListedField {
    char* (*write)(const FieldStep& step, const uint8_t* record, std::size_t column, char* out);
    FieldStep step;
    std::size_t column;  // single-line layout: its width and the gap
  };

  [[nodiscard]] bool WriteJsonLine(const UserRecord& record);
  // The listed fields with their columns for `widths`.
  void SetColumns(std::vector<ListedField>& fields, const FieldWidths& widths) const;
  // Writes the entry of a text layout at `out` (entry_room_ bytes there); returns its end.
  char* WriteEntry(const std::vector<ListedField>& fields, const uint8_t* record, char* out) const;
  // Counts the entry now at the end of the buffer; hands the buffer on once a block is there.
  [[nodiscard]] bool Buffered(std::size_t entry_bytes);

  const Settings& settings_;
  TextOutput& sink_;

  bool csv_;   // one CSV row per user instead of the text layouts
  bool json_;  // one JSON Lines object per user, nothing else
  bool utf8_;  // field texts translated from code page 437 to UTF-8
  ControlCharacters controls_;
  RenderOptions options_;
  std::vector<uint8_t> slots_;       // the listed fields, in position order
  std::vector<ListedField> fields_;  // the same, ready to be written
  FieldWidths column_widths_{};      // the widths the columns were worked out for

  // The users' entries are written straight into this buffer and handed to the output in
  // blocks. It has room for a block and for the longest entry the listed fields can make.
  std::size_t entry_room_;
  std::size_t piece_bytes_ = 0;  // the output's, when it is handed on in aligned pieces
  std::unique_ptr<char[]> buffer_;
  std::size_t buffered_ = 0;

  // A JSON Lines list goes line by line: its lines have no bound the buffer could keep to.
  std::string json_line_;
  std::string json_field_;
};

class ReportWriter::EntryRenderer {
 public:
  EntryRenderer(const ReportWriter& writer, const FieldWidths& widths);
  // Appends the entry of `record` to `out`.
  void Render(const UserRecord& record, EntryBuffer& out);

 private:
  const ReportWriter& writer_;
  std::vector<ListedField> fields_;
  std::string json_line_;
  std::string json_field_;
};

}  // namespace selvan
