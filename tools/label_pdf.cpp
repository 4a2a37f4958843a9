// Renders address labels from a USER.LST without the run's pipeline: every valid user in file
// order, with the real name, the address and the city line, as a PDF. For the benchmark and the
// proof tests of the label engine; it can also write the same users as CSV rows, for another
// program to print from.
//
//   selvan_label_pdf [--sheet NAME] [--skip N] [--households] [--outlines] [--font FAMILY]
//                    [--date SECONDS] [--threads N] [--users N] [--csv FILE]
//                    USER.LST OUTPUT.PDF
//
// It prints the engine's time (from the first user read to the last byte written), the size of
// the PDF, the number of labels and pages and the font file used on standard error.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "config/label_settings.h"
#include "host/user_record.h"
#include "platform/pdf_canvas.h"
#include "report/label_document.h"
#include "report/label_households.h"
#include "report/label_lines.h"

namespace {

using selvan::HouseholdMember;
using selvan::LabelText;

int Usage() {
  std::fputs(
      "usage: selvan_label_pdf [--sheet NAME] [--skip N] [--households] [--outlines]\n"
      "         [--font FAMILY] [--date SECONDS] [--threads N] [--users N] [--csv FILE]\n"
      "         USER.LST OUTPUT.PDF\n",
      stderr);
  return 2;
}

std::string CsvField(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

}  // namespace

int main(int argc, char** argv) {
  selvan::LabelSettings settings;
  selvan::LabelDocumentOptions options;
  options.threads = selvan::ShapingThreads();
  long max_users = -1;
  std::string csv_path;
  std::vector<std::string> paths;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool has_value = i + 1 < argc;
    if (arg == "--households") {
      settings.households = true;
    } else if (arg == "--outlines") {
      settings.outlines = true;
    } else if (arg == "--sheet" && has_value) {
      if (selvan::ReadLabelSheet(argv[++i], settings) != selvan::LabelValue::kTaken) return Usage();
    } else if (arg == "--skip" && has_value) {
      if (selvan::ReadLabelSkip(argv[++i], settings) != selvan::LabelValue::kTaken) return Usage();
    } else if (arg == "--font" && has_value) {
      settings.font = argv[++i];
    } else if (arg == "--date" && has_value) {
      options.creation_time = std::atoll(argv[++i]);
    } else if (arg == "--threads" && has_value) {
      options.threads = std::atoi(argv[++i]);
    } else if (arg == "--users" && has_value) {
      max_users = std::atol(argv[++i]);
    } else if (arg == "--csv" && has_value) {
      csv_path = argv[++i];
    } else if (!arg.empty() && arg[0] == '-') {
      return Usage();
    } else {
      paths.push_back(arg);
    }
  }
  if (paths.size() != 2) return Usage();

  const auto start = std::chrono::steady_clock::now();
  std::ifstream in(paths[0], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "selvan_label_pdf: cannot read %s\n", paths[0].c_str());
    return 1;
  }
  // The real name, the address and the city line (USER_CITY_STATE_ZIP).
  const uint8_t slots[] = {selvan::kUserRealNameSlot, 3, 5};
  const selvan::RenderOptions render;
  std::vector<HouseholdMember> members;
  std::vector<uint8_t> record(selvan::kUserRecordSize);
  for (int64_t position = 0;; ++position) {
    in.read(reinterpret_cast<char*>(record.data()), static_cast<std::streamsize>(record.size()));
    if (in.gcount() != static_cast<std::streamsize>(record.size())) break;
    const selvan::UserRecord user(record.data());
    if (position == 0 || user.Get(selvan::user_field::USER_NUMBER) != position) continue;
    if (max_users >= 0 && static_cast<long>(members.size()) >= max_users) break;
    members.push_back(selvan::LabelOfUser(user, slots, render));
  }

  std::vector<LabelText> labels;
  if (settings.households) {
    labels = selvan::JoinHouseholds(members).labels;
  } else {
    for (HouseholdMember& member : members) labels.push_back(std::move(member.label));
  }
  if (!csv_path.empty()) {
    std::ofstream csv(csv_path, std::ios::binary | std::ios::trunc);
    csv << "name,address,city\n";
    for (const LabelText& label : labels) {
      for (std::size_t k = 0; k < 3; ++k) {
        if (k > 0) csv << ',';
        if (k < label.lines.size()) csv << CsvField(label.lines[k]);
      }
      csv << '\n';
    }
    if (!csv) {
      std::fprintf(stderr, "selvan_label_pdf: cannot write %s\n", csv_path.c_str());
      return 1;
    }
  }

  std::FILE* out = std::fopen(paths[1].c_str(), "wb");
  if (out == nullptr) {
    std::fprintf(stderr, "selvan_label_pdf: cannot create %s\n", paths[1].c_str());
    return 1;
  }
  long long bytes = 0;
  auto sink = [&](std::string_view data) {
    bytes += static_cast<long long>(data.size());
    return std::fwrite(data.data(), 1, data.size(), out) == data.size();
  };
  selvan::LabelDocumentReport report;
  std::string error;
  const bool written = selvan::WriteLabelDocument(labels, settings, options, sink, report, error);
  if (std::fclose(out) != 0 || !written) {
    std::fprintf(stderr, "selvan_label_pdf: %s\n",
                 written ? "cannot write the PDF" : error.c_str());
    return 1;
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::fprintf(
      stderr, "labels %zu pages %u shrunk %u cut %zu bytes %lld seconds %.3f font %s (%s)%s\n",
      report.plan.no_labels ? 0 : report.plan.placed.size(), report.plan.pages, report.plan.shrunk,
      report.plan.cut_labels.size(), bytes, seconds, report.font.file.c_str(),
      report.font.family.c_str(), report.font.is_family_asked ? "" : " not the family asked for");
  return 0;
}
