// A console for tests: keeps the transcript as the plain console would write it, and counts
// the calls that write nothing in plain mode.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/console.h"
#include "support/failure.h"

namespace selvan {

class RecordingConsole : public Console {
 public:
  void HideCursor() override { cursor_hidden = true; }
  void RestoreCursor() override {
    cursor_hidden = false;
    ++restores;
  }
  void ShowTitleScreen(const TitleBox& box) override {
    title = box;
    ++titles;
  }
  void SetMessageWindow() override { ++windows; }
  void WriteMessage(std::string_view text) override { transcript.append(text); }
  void WriteMessageLine(std::string_view text) override {
    transcript.append(text);
    transcript.push_back('\n');
  }
  void AdvanceSpinner(uint32_t count) override { spinner.push_back(count); }

  // Adds the failures to the transcript as a run shows them (three bells and the message; a
  // stop for want of memory as an empty line and its message; then the reason line), so that
  // the test of a part sees the transcript that a run stopping there would show. Gives whether
  // there were none.
  bool ShowFailures(const Status& status);

  std::string transcript;         // every message, line ends as "\n"
  std::vector<uint32_t> spinner;  // the counts given to AdvanceSpinner, in order
  bool cursor_hidden = false;
  int restores = 0;
  int titles = 0;
  int windows = 0;
  TitleBox title;
};

}  // namespace selvan
