// The address labels of a run: the label of each selected user as the users come, in list order,
// joined into households when the settings ask for it, and drawn as a PDF into a byte sink. A
// run draws into the list's file, `selvan --check` into a sink that only counts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "config/settings.h"
#include "host/user_record.h"
#include "platform/pdf_canvas.h"
#include "report/field_render.h"
#include "report/label_document.h"
#include "report/label_households.h"

namespace selvan {

// The date the PDF says it was made: SOURCE_DATE_EPOCH when it is a number of seconds (digits
// only, up to the end of the year 9999), else the run's date at 00:00:00 UTC, so that the same
// users give the same bytes.
struct CreationTime {
  int64_t seconds = 0;
  bool from_environment = false;
  std::string ignored;  // a SOURCE_DATE_EPOCH that is no such number
};
CreationTime LabelCreationTime(const char* source_date_epoch, const Today& today);

class LabelList {
 public:
  explicit LabelList(const Settings& settings);
  LabelList(const LabelList&) = delete;
  LabelList& operator=(const LabelList&) = delete;

  // Adds the label of a selected user; false when there is no memory for it.
  [[nodiscard]] bool Add(const UserRecord& record);

  enum class Drawn : uint8_t { kDone, kFailed, kOutOfMemory };
  // Joins the households (when asked) and writes the PDF of the labels into `sink`. kFailed
  // with `error` telling why when the font or the document could not be made or the sink
  // refused its bytes.
  [[nodiscard]] Drawn Draw(const LabelDocumentOptions& options, PdfByteSink sink,
                           std::string& error);

  // What the drawing made: the font, the pages, where each label went, the shrunk and cut ones.
  const LabelDocumentReport& report() const { return report_; }
  // The users who have a label (at least one line), and the labels that households saved.
  std::size_t users() const { return users_; }
  uint32_t saved() const { return saved_; }
  // A label's lines, and the user number of its (first) user.
  const LabelText& label(uint32_t index) const { return labels_[index]; }
  int32_t first_user(uint32_t index) const { return numbers_[index]; }

 private:
  const Settings& settings_;
  std::vector<uint8_t> slots_;
  RenderOptions options_;
  std::vector<HouseholdMember> members_;  // until drawn
  std::vector<int32_t> numbers_;          // the user number of each member, then of each label
  std::vector<LabelText> labels_;
  std::size_t users_ = 0;
  uint32_t saved_ = 0;
  LabelDocumentReport report_;
};

}  // namespace selvan
