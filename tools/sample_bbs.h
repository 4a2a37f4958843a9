// A made-up BBS host directory for the demo, the tests and the benchmark: STATUS.DAT,
// DATA/USER.LST, and a SELVAN.CFG, MAILING.CFG, LABELS.CFG, SELVAN.FON, HEADER.TXT and
// FOOTER.TXT beside them. Some users have the accented letters of code page 437 in their names, addresses and
// towns, stored as the BBS stores them (é is byte 0x82).
//
// Every record comes from a small seeded generator of its own (splitmix64, not the standard
// library's distributions, whose output differs between library versions), so a seed gives the
// same bytes on every machine, and record n does not depend on how many records are written:
// a file of N records is the first N records of any longer one made with the same seed.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "host_bytes/host_bytes.h"

namespace selvan::sample {

inline constexpr int kMaxRecords = 65535;

// A calendar date with the full year.
struct Date {
  int year = 0;
  int month = 0;
  int day = 0;
};

// Days since 1 January 1970 (negative before it), proleptic Gregorian; and back.
int64_t DaysFromCivil(const Date& date);
Date CivilFromDays(int64_t days);

// The seeded generator. Below(n) is uniform in 0..n-1 (n >= 1).
class Rng {
 public:
  explicit Rng(uint64_t seed) : state_(seed) {}
  uint64_t Next();
  uint32_t Below(uint32_t n);
  int Between(int low, int high);  // inclusive
  bool Percent(int percent);       // true with the given chance

 private:
  uint64_t state_;
};

struct SampleOptions {
  int records = 200;        // records in USER.LST, record 0 included (0..65535)
  uint64_t seed = 1;        // the generator seed
  Date today;               // the date the data is made around (1986..2027)
  int invalid_percent = 3;  // chance of a deleted or invalid record at positions 1..32767
  char drive = 'C';         // the drive letter the DOS paths name
};

// Record `position` (0..65535) of USER.LST. Record 0 is the new-user template (user number 0);
// records from 32,768 on carry their position's low 16 bits as the user number, so they are
// never valid users, as in a real file of that size.
std::array<uint8_t, host_bytes::kUserRecordLength> MakeUserRecord(int position,
                                                                  const SampleOptions& options);

// The status record: `data_path` (a DOS directory ending in "\") at DataPath and AltDataPath,
// with DataPathCheck set.
std::array<uint8_t, host_bytes::kStatusRecordLength> MakeStatusRecord(std::string_view data_path);

// The DOS form of the host directory `dir` on the options' drive: "C:\" + the upper-cased last
// component of `dir`. False with a message when that component is no DOS name (1 to 8 letters,
// digits, "_" or "-").
bool DosDirectory(const std::string& dir, char drive, std::string& dos_dir, std::string& error);

// The sample configuration (several criteria, a phone criterion, header, footer, single-line
// layout) and the local exchange file, each a text of CR LF lines.
std::string SampleConfiguration(const std::string& dos_dir);
// The CSV configuration (MAILING.CFG): a few long-distance members as UTF-8 CSV rows.
std::string SampleCsvConfiguration(const std::string& dos_dir);
// The address labels (LABELS.CFG): the members at level 20 and up on a sheet of labels, a
// household to a label, in the order of their postal codes. It picks by nothing that depends
// on today, so that a seed gives the same labels on any day.
std::string SampleLabelsConfiguration(const std::string& dos_dir);
std::string SampleExchangeFile();
std::string SampleHeader();
std::string SampleFooter();
// A configuration that lists all 68 output fields and no criteria, writing `output_name`
// (a path as the configuration takes it); gap 0 is the block layout.
std::string AllFieldsConfiguration(const std::string& dos_dir, const std::string& output_name,
                                   int single_line_gap);

// Writes the whole host directory into `dir` (made when missing). False with a message on
// any file error.
bool WriteSampleBbs(const std::string& dir, const SampleOptions& options, std::string& error);

}  // namespace selvan::sample
