// The configuration reader over arbitrary bytes. Whatever the file holds, the settings stay
// inside their ranges, the output positions are consistent, the spinner turns once per line,
// and the transcript is one of the few the reader can write. Behind the separator line
// kExchangeMark the input continues as SELVAN.FON (without it there is no such file), so a
// phone criterion also loads arbitrary exchanges, and the tree must come out ordered and
// balanced.
#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "config/configuration.h"
#include "fuzz_check.h"
#include "testing/memory_file_system.h"
#include "testing/recording_console.h"

namespace {

constexpr std::string_view kExchangeMark = "\n%%SELVAN.FON%%\n";
constexpr std::string_view kHead = "Reading SELVAN.CFG ... Done!\n";

void CheckPath(const std::string& path) {
  FUZZ_CHECK(path.size() <= selvan::kMaxPathLength);
  // Values are taken in upper case and without leading blanks.
  FUZZ_CHECK(path.find_first_of("abcdefghijklmnopqrstuvwxyz") == std::string::npos);
  FUZZ_CHECK(path.empty() || path.front() != ' ');
}

void CheckNumeric(const selvan::NumericCriterion& criterion, int32_t high) {
  FUZZ_CHECK(criterion.value == -1 || (criterion.value >= 0 && criterion.value <= high));
  FUZZ_CHECK(criterion.op >= selvan::kNumericLess && criterion.op <= selvan::kNumericGreater);
}

// Returns the height of the subtree; checks order, balance and stored heights on the way.
int CheckSubtree(const selvan::TreeNode* node, const std::string* low, const std::string* high,
                 std::size_t& nodes) {
  if (!node) return -1;
  ++nodes;
  FUZZ_CHECK(node->Key.size() <= 255);
  // Keys compare as unsigned bytes. Equal keys are inserted to the right, but a rotation may
  // move one to the left of its twin, so both bounds include equality.
  auto less = [](const std::string& a, const std::string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
      return static_cast<uint8_t>(x) < static_cast<uint8_t>(y);
    });
  };
  if (low) FUZZ_CHECK(!less(node->Key, *low));
  if (high) FUZZ_CHECK(!less(*high, node->Key));
  int left = CheckSubtree(node->Left, low, &node->Key, nodes);
  int right = CheckSubtree(node->Right, &node->Key, high, nodes);
  FUZZ_CHECK(left - right <= 1 && right - left <= 1);
  int height = 1 + std::max(left, right);
  FUZZ_CHECK(node->Height == height);
  return height;
}

// The bytes the line reader sees: a byte-order mark at the start of a file is passed over.
std::string_view AfterByteOrderMark(std::string_view bytes) {
  return bytes.starts_with("\xEF\xBB\xBF") ? bytes.substr(3) : bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t mark = input.find(kExchangeMark);
  const std::string_view configuration = input.substr(0, mark);
  const bool exchange_file = mark != std::string_view::npos;
  const std::string_view exchanges_text =
      exchange_file ? input.substr(mark + kExchangeMark.size()) : std::string_view();

  selvan::MemoryFileSystem files;
  files.AddFile("SELVAN.CFG", std::string(configuration));
  if (exchange_file) files.AddFile("SELVAN.FON", std::string(exchanges_text));
  selvan::RecordingConsole console;
  selvan::Settings settings;
  selvan::StringTree exchanges;
  bool exchanges_loaded = false;
  const selvan::CalendarDate today{2026, 11, 1};
  const bool ok =
      selvan::ReadConfiguration({}, today, files, console, settings, exchanges, exchanges_loaded);

  // The transcript: the progress line, then at most the reader's one verdict.
  const std::string& transcript = console.transcript;
  FUZZ_CHECK(transcript.starts_with(kHead));
  const std::string rest = transcript.substr(kHead.size());

  // One spinner step per line read, counted from 1; the exchange file's steps follow.
  const std::vector<std::string> lines =
      selvan::fuzz::ModelLines(AfterByteOrderMark(configuration));
  FUZZ_CHECK(console.spinner.size() >= lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) FUZZ_CHECK(console.spinner[i] == i + 1);

  // Output positions: every slot within 0..output_count, the nonzero ones all different, the
  // last keyword line's slot holding the highest, no more positions than lines.
  const selvan::OutputOrder& order = settings.output_order;
  FUZZ_CHECK(settings.output_count >= 0);
  FUZZ_CHECK(static_cast<std::size_t>(settings.output_count) <= lines.size());
  std::set<int32_t> positions;
  for (int slot = 1; slot <= selvan::kOutputSlots; ++slot) {
    FUZZ_CHECK(order[slot] >= 0 && order[slot] <= settings.output_count);
    if (order[slot] != 0) FUZZ_CHECK(positions.insert(order[slot]).second);
  }
  const bool any_output = !positions.empty();
  FUZZ_CHECK(any_output == (settings.output_count > 0));
  if (any_output) FUZZ_CHECK(*positions.rbegin() == settings.output_count);

  const selvan::SearchConfig& config = settings.config;
  CheckPath(config.STATUS_PATH);
  CheckPath(config.OUTPUT_PATH);
  CheckPath(config.OUTPUT_HEADER_PATH);
  CheckPath(config.OUTPUT_FOOTER_PATH);
  CheckNumeric(config.SEARCH_SL, 255);
  CheckNumeric(config.SEARCH_DSL, 255);
  CheckNumeric(config.SEARCH_AGE, 255);
  CheckNumeric(config.SEARCH_LAST_CALL_DAYS, 2500);
  FUZZ_CHECK(config.SEARCH_AR.op >= selvan::kFlagsWithin &&
             config.SEARCH_AR.op <= selvan::kFlagsInclude);
  FUZZ_CHECK((config.SEARCH_AR.flags & ~0x07FFFFFEu) == 0);  // the letters A to Z only
  FUZZ_CHECK(config.SEARCH_LOCAL_PHONE >= 0 && config.SEARCH_LOCAL_PHONE <= 3);
  FUZZ_CHECK(config.SEARCH_REMOTE_PHONE >= 0 && config.SEARCH_REMOTE_PHONE <= 3);
  FUZZ_CHECK(config.SEARCH_LOCAL_PHONE == 0 || config.SEARCH_REMOTE_PHONE == 0);
  FUZZ_CHECK(settings.today.text == "11/01/26" && settings.today.year == 2026);

  const bool phone = selvan::PhoneCriterionSet(config);
  if (!any_output) {
    FUZZ_CHECK(!ok);
    FUZZ_CHECK(rest == "\a\a\aNo Output Options listed in SELVAN.CFG!\n");
    FUZZ_CHECK(console.spinner.size() == lines.size());
  } else if (!phone) {
    FUZZ_CHECK(ok);
    FUZZ_CHECK(rest.empty());
    FUZZ_CHECK(!exchanges_loaded);
    FUZZ_CHECK(console.spinner.size() == lines.size());
  } else if (!exchange_file) {
    FUZZ_CHECK(!ok);
    FUZZ_CHECK(rest == "\a\a\aUnable to access SELVAN.FON!\n");
  } else {
    // Area code, a skipped line, then one exchange per line.
    FUZZ_CHECK(ok);
    FUZZ_CHECK(rest == "Reading SELVAN.FON ... Done!\n");
    FUZZ_CHECK(exchanges_loaded);
    const std::vector<std::string> exchange_lines =
        selvan::fuzz::ModelLines(AfterByteOrderMark(exchanges_text));
    const std::size_t entries = exchange_lines.size() > 2 ? exchange_lines.size() - 2 : 0;
    FUZZ_CHECK(console.spinner.size() == lines.size() + entries);
    for (std::size_t i = 0; i < entries; ++i) {
      FUZZ_CHECK(console.spinner[lines.size() + i] == i + 1);
    }
    std::size_t nodes = 0;
    CheckSubtree(exchanges.Root, nullptr, nullptr, nodes);
    FUZZ_CHECK(nodes == entries);
    const std::string area = exchange_lines.empty() ? std::string() : exchange_lines[0];
    for (std::size_t i = 0; i < entries; ++i) {
      std::string entry = area + "-" + exchange_lines[i + 2];
      if (entry.size() > 255) entry.resize(255);
      FUZZ_CHECK(exchanges.FindKey(entry));
    }
  }
  if (exchanges_loaded) exchanges.ReleaseTree();
  return 0;
}
