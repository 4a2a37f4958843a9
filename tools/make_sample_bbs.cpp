// make_sample_bbs: writes a made-up BBS host directory for the demo, the tests and the benchmark.
//
//   make_sample_bbs [--users N] [--seed S] [--today YYYY-MM-DD] [--invalid-percent P]
//                   [--dense] [--drive X] [--all-fields-config FILE]
//                   [--all-fields-single-line FILE] DIR
//
// DIR gets STATUS.DAT, DATA/USER.LST (N records, record 0 the new-user template), SELVAN.CFG,
// MAILING.CFG, LABELS.CFG, SELVAN.FON, HEADER.TXT and FOOTER.TXT. The DOS paths in them name
// DIR as X:\NAME, NAME being DIR's last component, so a run needs SELVAN_DRIVE_X set to DIR's
// parent.
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

#include "sample_bbs.h"

namespace {

using selvan::sample::Date;

constexpr const char* kUsage =
    "usage: make_sample_bbs [options] DIR\n"
    "Writes a made-up BBS host directory into DIR: STATUS.DAT, DATA/USER.LST, SELVAN.CFG,\n"
    "MAILING.CFG, LABELS.CFG, SELVAN.FON, HEADER.TXT and FOOTER.TXT. Its DOS paths name DIR\n"
    "as C:\\NAME (NAME is the last component of DIR), so run selvan with SELVAN_DRIVE_C set\n"
    "to DIR's parent.\n"
    "  --users N                  records in USER.LST, record 0 included (0..65535; 200)\n"
    "  --seed S                   generator seed (1); the same seed gives the same bytes\n"
    "  --today YYYY-MM-DD         the date the data is made around (today's date)\n"
    "  --invalid-percent P        chance of a deleted or invalid record (3)\n"
    "  --dense                    the densest user file: 32768 records, every one from 1 on a\n"
    "                             valid user (--users 32768 --invalid-percent 0)\n"
    "  --drive X                  the drive letter of the DOS paths (C)\n"
    "  --all-fields-config FILE   also write FILE: all 68 fields, no criteria, blocks\n"
    "  --all-fields-single-line FILE\n"
    "                             also write FILE: all 68 fields, no criteria, single lines\n"
    "The all-fields configurations write the list to their own name with the extension .TXT,\n"
    "in the current directory of the run.\n";

bool ParseNumber(const char* text, long long low, long long high, long long& value) {
  char* end = nullptr;
  errno = 0;
  value = std::strtoll(text, &end, 10);
  return errno == 0 && end != text && *end == '\0' && value >= low && value <= high;
}

bool ParseDate(const std::string& text, Date& date) {
  int year = 0, month = 0, day = 0;
  char tail = 0;
  if (std::sscanf(text.c_str(), "%4d-%2d-%2d%c", &year, &month, &day, &tail) != 3) return false;
  if (month < 1 || month > 12 || day < 1) return false;
  const Date next_month{month == 12 ? year + 1 : year, month % 12 + 1, 1};
  const int64_t length =
      selvan::sample::DaysFromCivil(next_month) - selvan::sample::DaysFromCivil({year, month, 1});
  if (day > length) return false;
  date = {year, month, day};
  return true;
}

// Today's date from the clock. The record's dates end with 2027 (seven bits of years from
// 1900), so a later clock makes the data as of the last day they can hold.
Date SystemToday() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  const Date today{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
  if (today.year > 2027) {
    std::fputs("make_sample_bbs: the dates are made as of 2027-12-31, the last the records hold\n",
               stderr);
    return {2027, 12, 31};
  }
  return today;
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "make_sample_bbs: %s\n", message.c_str());
  return 2;
}

bool WriteText(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (out) out << text;
  if (out) out.close();
  return static_cast<bool>(out);
}

// The list name of an all-fields configuration: its own name with the extension .TXT.
std::string ListName(const std::string& config_path) {
  std::string stem = std::filesystem::path(config_path).stem().string();
  for (char& c : stem) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return stem + ".TXT";
}

}  // namespace

int main(int argc, char** argv) {
  selvan::sample::SampleOptions options;
  options.today = SystemToday();
  std::string dir;
  std::string all_fields_block;
  std::string all_fields_single;

  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&](const char*& out) {
      if (i + 1 >= argc) return false;
      out = argv[++i];
      return true;
    };
    const char* text = nullptr;
    long long number = 0;
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (arg == "--users") {
      if (!value(text) || !ParseNumber(text, 0, selvan::sample::kMaxRecords, number)) {
        return Fail("--users takes a number from 0 to 65535");
      }
      options.records = static_cast<int>(number);
    } else if (arg == "--seed") {
      if (!value(text) || !ParseNumber(text, 0, INT64_MAX, number)) {
        return Fail("--seed takes a number of 0 or more");
      }
      options.seed = static_cast<uint64_t>(number);
    } else if (arg == "--today") {
      if (!value(text) || !ParseDate(text, options.today)) {
        return Fail("--today takes a date YYYY-MM-DD");
      }
    } else if (arg == "--invalid-percent") {
      if (!value(text) || !ParseNumber(text, 0, 100, number)) {
        return Fail("--invalid-percent takes a number from 0 to 100");
      }
      options.invalid_percent = static_cast<int>(number);
    } else if (arg == "--dense") {
      // User numbers are signed 16-bit: record 32,767 is the last that can hold a user.
      options.records = 32768;
      options.invalid_percent = 0;
    } else if (arg == "--drive") {
      if (!value(text) || std::string(text).size() != 1 || !std::isalpha(text[0])) {
        return Fail("--drive takes one letter");
      }
      options.drive = text[0];
    } else if (arg == "--all-fields-config") {
      if (!value(text)) return Fail("--all-fields-config takes a file name");
      all_fields_block = text;
    } else if (arg == "--all-fields-single-line") {
      if (!value(text)) return Fail("--all-fields-single-line takes a file name");
      all_fields_single = text;
    } else if (!arg.empty() && arg[0] == '-') {
      return Fail("unknown option " + arg + " (see --help)");
    } else if (dir.empty()) {
      dir = arg;
    } else {
      return Fail("only one directory may be named (see --help)");
    }
  }
  if (dir.empty()) return Fail("no directory named (see --help)");

  std::string error;
  if (!selvan::sample::WriteSampleBbs(dir, options, error)) return Fail(error);

  std::string dos_dir;
  if (!selvan::sample::DosDirectory(dir, options.drive, dos_dir, error)) return Fail(error);
  if (!all_fields_block.empty() &&
      !WriteText(all_fields_block,
                 selvan::sample::AllFieldsConfiguration(dos_dir, ListName(all_fields_block), 0))) {
    return Fail("cannot write " + all_fields_block);
  }
  if (!all_fields_single.empty() &&
      !WriteText(all_fields_single,
                 selvan::sample::AllFieldsConfiguration(dos_dir, ListName(all_fields_single), 2))) {
    return Fail("cannot write " + all_fields_single);
  }
  return 0;
}
