/*
 * Writes a made-up bulletin board directory: a status file, a user list, and the configurations
 * and texts that go with them. WriteSampleBbs checks the options, derives the DOS name of the
 * directory, and then writes the files one by one from the builders above it. Each user record has
 * a generator of its own, seeded from the seed and the record's position, so a record does not
 * depend on its neighbours. Within a record the draws share that generator, so their number and
 * order are part of the output: adding, removing or swapping one changes the values drawn after
 * it.
 */
#include "sample_bbs.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <span>
#include <vector>

#include "config/output_fields.h"
#include "support/cp437.h"

namespace selvan::sample {

namespace ub = host_bytes::user;
using host_bytes::UserRecordBytes;

// ---- Dates ------------------------------------------------------------------------------------

// The usual era-based conversion between a civil date and a day count.
int64_t DaysFromCivil(const Date& date) {
  // The year is made to begin in March, so that a leap day falls at its end; January and February
  // therefore belong to the year before.
  int64_t y = date.year - (date.month <= 2 ? 1 : 0);
  // Division in C++ rounds toward zero; taking off 399 first makes it round down for negative
  // years.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t mp = (date.month + 9) % 12;
  // Months count from March as 0, and (153 * mp + 2) / 5 is the number of days before month mp:
  // for April, mp = 1, it is 155 / 5 = 31.
  const int64_t doy = (153 * mp + 2) / 5 + date.day - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 400 years have 146097 days, and 719468 moves day 0 to 1970-01-01. For that date y is 1969, era
  // 4, yoe 369, doy 306 and doe 135080, and 584388 + 135080 - 719468 is 0.
  return era * 146097 + doe - 719468;
}

// The inverse of DaysFromCivil, with the same March years and eras. Day 0 gives era 4, doe 135080,
// yoe 369, doy 306 and mp 10, which is 1970-01-01.
Date CivilFromDays(int64_t days) {
  days += 719468;
  const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const int64_t doe = days - era * 146097;
  // The leap days are taken out before dividing by 365. The last term matters for the final day of
  // an era alone: doe 146096 gives 145999 / 365 = 399, where without it the result would be 400, a
  // year too many.
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  const int year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
  return {year, month, day};
}

// ---- The generator ----------------------------------------------------------------------------

uint64_t Rng::Next() {
  // The state moves on by a fixed odd step, and the lines below mix a copy of it, so equal seeds
  // give equal sequences. The constants and shifts decide the bytes of the sample files.
  uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// Returns 0 to n - 1, and 0 when n is 0, at the cost of one Next. When the high half is 0x80000000
// and n is 10, the result is 5.
uint32_t Rng::Below(uint32_t n) {
  // The high half of a 32 x 32 bit product: uniform enough for sample data, and the same on
  // every machine.
  return static_cast<uint32_t>(((Next() >> 32) * uint64_t{n}) >> 32);
}

// Both ends are included, and low must not exceed high. Equal ends still use up a draw.
int Rng::Between(int low, int high) {
  return low + static_cast<int>(Below(static_cast<uint32_t>(high - low + 1)));
}

// 0 is never true and 100 always is, yet both use up a draw, so changing a percentage does not by
// itself shift the later draws.
bool Rng::Percent(int percent) {
  return static_cast<int>(Below(100)) < percent;
}

namespace {

// The word lists are written in UTF-8 for the reader of this file; the BBS stores its texts in
// code page 437, so every text drawn from them goes through Cp437 first, and is then handled
// byte by byte (an initial, the upper-cased handle) like the BBS's own texts.
std::string Cp437(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    if (static_cast<uint8_t>(utf8[i]) < 0x80) {
      out += utf8[i++];
      continue;
    }
    // The byte whose character is spelt here; the lists hold only characters of code page 437.
    char byte = '?';
    std::size_t length = 1;
    // The spelling of a character differs in length, so each candidate is compared over its own
    // length: é is two bytes in UTF-8 and becomes the one byte 0x82. If nothing matches, '?'
    // replaces a single byte and the loop goes on with the next.
    for (int candidate = 0x80; candidate <= 0xFF; ++candidate) {
      const std::string spelt = Cp437ToUtf8(std::string(1, static_cast<char>(candidate)));
      if (utf8.substr(i, spelt.size()) == spelt) {
        byte = static_cast<char>(candidate);
        length = spelt.size();
        break;
      }
    }
    out += byte;
    i += length;
  }
  return out;
}

// The list must not be empty: Below(0) gives 0, and items[0] would then lie outside it.
std::string_view Pick(Rng& rng, std::span<const std::string_view> items) {
  return items[rng.Below(static_cast<uint32_t>(items.size()))];
}

// Two words of two lists, drawn in this order, one blank between them.
std::string TwoWords(Rng& rng, std::span<const std::string_view> first,
                     std::span<const std::string_view> second) {
  const std::string a = Cp437(Pick(rng, first));
  const std::string b = Cp437(Pick(rng, second));
  return a + " " + b;
}

// ---- Word lists (all invented) -----------------------------------------------------------

// The names of the board's own region: mostly English, with the German, Scandinavian and
// Spanish families of the upper Midwest among them.
constexpr std::string_view kMaleNames[] = {
    "James",  "John", "Robert", "Michael", "William", "David",  "Richard", "Thomas", "Charles",
    "Daniel", "Mark", "Paul",   "Steven",  "Kevin",   "Brian",  "Gary",    "Eric",   "Scott",
    "Jeff",   "Greg", "Tim",    "Dale",    "Wayne",   "Roger",  "Carl",    "Dennis", "Larry",
    "Keith",  "Todd", "Craig",  "Nathan",  "Aaron",   "Jürgen", "Björn",   "José",   "Andrés"};
// The length of a list is part of the output, since Pick scales its draw by it. One added name
// changes which names the same seed gives.
constexpr std::string_view kFemaleNames[] = {
    "Mary",   "Linda",  "Susan", "Karen", "Lisa",    "Nancy", "Donna",  "Carol",  "Sandra",
    "Sharon", "Laura",  "Julie", "Amy",   "Diane",   "Janet", "Brenda", "Kathy",  "Debbie",
    "Teresa", "Gloria", "Ruth",  "Joan",  "Heather", "Wendy", "Tina",   "Rachel", "Megan",
    "Holly",  "Dawn",   "Beth",  "Alice", "Norma",   "Åsa",   "Renée",  "Zoë",    "Inés"};
constexpr std::string_view kLastNames[] = {
    "Anderson", "Baker",     "Carlson",  "Dahl",      "Erickson", "Fischer",  "Gunderson",
    "Hansen",   "Iverson",   "Johnson",  "Kowalski",  "Larson",   "Miller",   "Nelson",
    "Olson",    "Peterson",  "Quist",    "Rasmussen", "Schmidt",  "Thompson", "Underwood",
    "Vogel",    "Walsh",     "Young",    "Zimmerman", "Becker",   "Brandt",   "Dietz",
    "Foster",   "Garcia",    "Hughes",   "Klein",     "Lund",     "Moreno",   "Novak",
    "Price",    "Reyes",     "Sorensen", "Tran",      "Weber",    "O'Connor", "McAllister",
    "Van Dyke", "Lindqvist", "Haugen",   "Pruitt",    "Stroud",   "Whitcomb", "Müller",
    "Strauß",   "Ångström",  "Muñoz",    "Schröder",  "Peña"};
// The names of the French-speaking callers from across the border.
constexpr std::string_view kFrenchMaleNames[] = {"François", "André",    "Benoît",    "Gaétan",
                                                 "Rémi",     "Stéphane", "Sébastien", "Luc",
                                                 "Marc",     "Pierre",   "Jérôme",    "Denis"};
constexpr std::string_view kFrenchFemaleNames[] = {"Hélène",   "Josée", "Geneviève", "Mélanie",
                                                   "Chantal",  "Élise", "Nathalie",  "Sylvie",
                                                   "Isabelle", "Manon", "Céline",    "Louise"};
constexpr std::string_view kFrenchLastNames[] = {
    "Lefèvre",  "Côté",      "Gagné",      "Bélanger", "Thériault", "Lévesque",  "Pelletier",
    "Bouchard", "Gonçalves", "Lefrançois", "Bérubé",   "Tremblay",  "Fréchette", "Ouellet"};
constexpr std::string_view kHandleWords[] = {
    "NIGHT",  "SILVER", "DARK",    "IRON",   "LONE",      "CRIMSON", "ELECTRIC", "MIDNIGHT",
    "COSMIC", "RUSTY",  "LUCKY",   "WILD",   "QUIET",     "MAD",     "FROSTY",   "GOLDEN",
    "SHADOW", "NEON",   "STATIC",  "TURBO",  "PHANTOM",   "COPPER",  "THUNDER",  "VELVET",
    "ATOMIC", "BINARY", "DIGITAL", "HIDDEN", "WANDERING", "LITTLE",  "CAPTAIN",  "DOCTOR"};
constexpr std::string_view kHandleNouns[] = {
    "OWL",     "WOLF",   "RIDER", "HACKER", "WIZARD",  "FALCON",  "RANGER", "KNIGHT",
    "PILOT",   "BYTE",   "MODEM", "CODER",  "DRIFTER", "GAMBLER", "GHOST",  "VIKING",
    "TRUCKER", "FOX",    "HAWK",  "DRAGON", "TINKER",  "SAILOR",  "BANDIT", "COMET",
    "SCOUT",   "JESTER", "RAVEN", "NOMAD",  "BARON",   "SPARK",   "BADGER", "LYNX"};
constexpr std::string_view kStreets[] = {
    "Maple",   "Oak",      "Elm",    "Pine",     "Cedar",   "Birch",  "Walnut", "Lake",
    "River",   "Hill",     "Park",   "Main",     "Church",  "Mill",   "Spring", "Forest",
    "Meadow",  "Prairie",  "Sunset", "Highland", "Orchard", "Willow", "Aspen",  "Ridge",
    "Juniper", "Tamarack", "Third",  "Fifth",    "Lincoln", "Harbor", "Linden"};
constexpr std::string_view kStreetTypes[] = {"St", "Ave",  "Rd",  "Dr", "Ln",
                                             "Ct", "Blvd", "Way", "Pl", "Trl"};
// Streets of the French-speaking towns, the kind of way first.
constexpr std::string_view kFrenchStreets[] = {
    "rue des Érables",  "rue Saint-Jérôme",    "rue de l'Église", "rue Champlain",
    "chemin du Moulin", "rang Sainte-Thérèse", "boul. Lévesque",  "rue du Château"};
// These go into the record without a pass through Cp437, so they must stay plain ASCII. The same
// holds for the sysop notes, passwords, interests and modems below.
constexpr std::string_view kComputers[] = {
    "IBM PC/XT",   "IBM PS/2 Model 50", "286-12 clone",   "386SX-16 clone",  "386DX-33",
    "486DX2-66",   "486SX-25 laptop",   "Pentium 90",     "Amiga 500",       "Amiga 2000",
    "Atari 520ST", "Atari 1040ST",      "Commodore 64",   "Commodore 128",   "Tandy 1000 SX",
    "Apple IIe",   "Apple IIgs",        "Macintosh Plus", "Macintosh SE/30", "Zenith Z-248",
    "Kaypro II",   "TRS-80 Model 4",    "Homebuilt 386",  "Compaq Portable", "Leading Edge D"};
constexpr std::string_view kSysopNotes[] = {
    "Verified by voice call", "Asked about upload ratio", "Moved, new address on file",
    "Message base moderator", "Donated toward new modem", "Family account",
    "Do not send mail",       "Prefers evening chat",     "Runs the \"Chess Club\" door",
    "Wants more file time",   "Met at the user picnic",   "Check phone number",
    "Lost password twice",    "Helps new users",          "Paid through next spring"};
constexpr std::string_view kPasswordWords[] = {
    "RAINBOW", "TIGER",  "SECRET", "GANDALF", "PEPPER", "WINTER", "BASEBALL", "PICKLE",
    "MEADOW",  "ORANGE", "PLANET", "CASTLE",  "BANJO",  "TURTLE", "MARBLE",   "ZEPHYR"};
constexpr std::string_view kInterests[] = {
    "chess",       "ham radio", "fishing", "astronomy", "model trains", "genealogy",      "music",
    "programming", "war games", "cooking", "hiking",    "photography",  "science fiction"};
constexpr std::string_view kModems[] = {"300 baud acoustic",  "1200 baud Hayes compatible",
                                        "2400 baud internal", "9600 v.32",
                                        "14.4k v.32bis",      "28.8k v.34",
                                        "33.6k external"};
// Repeated entries carry weight: 2400 and 14400 stand here twice and so come up in 2 of 11 draws
// each, the others in 1 of 11.
constexpr uint16_t kBaudRates[] = {300,   1200,  2400,  2400,  9600, 14400,
                                   14400, 19200, 28800, 33600, 57600};

// Towns of the board's calling area and a little beyond. The first five lie in the home area
// code 555; SELVAN.FON lists five of the exchanges of 555 as local. The last two lie across the
// border, where the people speak French and the post has postal codes instead of ZIP codes.
struct Town {
  std::string_view name;  // UTF-8, as the word lists
  std::string_view state;
  std::string_view area_code;
  int zip;                       // the lowest of the town's three ZIP codes
  // MakeUserRecord takes a town as French-speaking when this is not empty, which changes the
  // names, streets, box addresses and codes. `zip` is not used then.
  std::string_view postal_area;  // instead of a ZIP: the first half of the postal codes
  // PhoneNumber draws one of the four at random, so a town with fewer exchanges repeats one, which
  // then comes up twice as often.
  std::string_view exchanges[4];
};
// The order matters: MakeUserRecord treats the first kLocalTowns rows as the local ones, whatever
// their area code says.
constexpr Town kTowns[] = {
    {"Millbrook", "MN", "555", 55812, "", {"201", "234", "267", "298"}},
    {"Alder Creek", "MN", "555", 55816, "", {"201", "312", "345", "267"}},
    {"Lindenwood", "MN", "555", 55820, "", {"389", "410", "234", "298"}},
    {"Pelham Lake", "MN", "555", 55831, "", {"433", "478", "389", "410"}},
    {"Tamarack", "MN", "555", 55844, "", {"512", "433", "478", "312"}},
    {"Stonebridge", "WI", "556", 54801, "", {"220", "247", "281", "220"}},
    {"Kettle River", "WI", "556", 54817, "", {"302", "336", "247", "302"}},
    {"Birchview", "IA", "553", 52240, "", {"410", "455", "490", "410"}},
    {"Gray Harbor", "ND", "558", 58102, "", {"601", "622", "648", "601"}},
    {"Wrenfield", "SD", "557", 57030, "", {"230", "251", "277", "230"}},
    {"Crowley Junction", "NE", "554", 68010, "", {"701", "733", "765", "701"}},
    {"Silverton Mills", "MT", "559", 59101, "", {"801", "842", "880", "801"}},
    {"Rivière-aux-Saules", "QC", "551", 0, "J0K", {"328", "354", "391", "328"}},
    {"Lac-Bélanger", "QC", "551", 0, "G0X", {"612", "647", "683", "612"}},
};
// Must equal the number of leading rows with the home area code. A town added to either group
// changes the draws of that group.
constexpr uint32_t kLocalTowns = 5;
constexpr uint32_t kTownCount = sizeof kTowns / sizeof kTowns[0];
constexpr std::string_view kHomeAreaCode = "555";
// Some exchanges of the local towns, such as 298 and 433, are left out, so a number in area code
// 555 is not by itself in the exchange file.
constexpr std::string_view kLocalExchanges[] = {"201", "234", "267", "312", "389"};

// ---- Record writing ----------------------------------------------------------------------

// A date as the record stores it.
void PutDate(UserRecordBytes& r, host_bytes::DateAt f, const Date& date) {
  r.Set(f, date.year, date.month, date.day);
}

// A text, cut to the field's room (the lists above are chosen to fit). A nonzero `stale` seed
// fills the bytes behind the text with leftovers of an older, longer value, as in files that
// were edited in place; a reader must stop at the length byte. The leftovers depend only on
// the seed and the field.
void PutText(UserRecordBytes& r, host_bytes::TextAt f, std::string_view text, uint64_t stale = 0) {
  // Cutting by bytes cannot split a letter here, because the texts are ASCII or already in code
  // page 437, one byte to a character.
  if (text.size() > f.room) text = text.substr(0, f.room);
  r.Set(f, text);
  if (stale != 0) {
    // A generator of its own leaves the record's draws alone. The offset in the seed gives each
    // field different leftovers.
    Rng leftovers(stale + f.offset);
    for (std::size_t i = text.size(); i < f.room; ++i) {
      // The 1 steps over the length byte. A text of 5 in a field with room for 8 gets leftovers in
      // the bytes 6 to 8 after the field's offset.
      r.Put(f.offset + 1 + i, {static_cast<uint8_t>('A' + leftovers.Below(26))});
    }
  }
}

// Built digit by digit so that leading zeros stay, as in 0042.
std::string Digits(Rng& rng, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += static_cast<char>('0' + rng.Below(10));
  return text;
}

std::string UpperCase(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    // Plain ASCII comparisons keep the result independent of the locale; bytes from 0x80 up pass
    // through unchanged.
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

// The exchange is drawn first, then the four digits, five draws in all, giving for example
// 555-201-0042.
std::string PhoneNumber(Rng& rng, const Town& town) {
  const std::string_view exchange = town.exchanges[rng.Below(4)];
  const std::string line = Digits(rng, 4);
  return std::string(town.area_code) + "-" + std::string(exchange) + "-" + line;
}

// Compares day numbers, so month and year borders need no special care. `low` must not lie after
// `high`, because it is tested first and would win.
Date Clamp(Date date, const Date& low, const Date& high) {
  if (DaysFromCivil(date) < DaysFromCivil(low)) return low;
  if (DaysFromCivil(date) > DaysFromCivil(high)) return high;
  return date;
}

// The length is the distance between the first of this month and the first of the next; for
// December, 12 % 12 + 1 gives January of the following year.
int DaysInMonth(int year, int month) {
  return static_cast<int>(DaysFromCivil({month == 12 ? year + 1 : year, month % 12 + 1, 1}) -
                          DaysFromCivil({year, month, 1}));
}

// Colours of the new-user template: the scheme for plain terminals, then the ANSI one.
void PutDefaultColors(UserRecordBytes& r) {
  r.Set(ub::COLORS, {7, 15, 7, 15, 7, 7, 15, 7, 7, 15, 11, 14, 10, 15, 13, 12, 9, 3, 2, 6});
}

// Uses no draws, so record 0 is the same for every seed. Fields not set here keep the state of a
// fresh record.
void FillTemplate(UserRecordBytes& r) {
  r.Set(ub::SECURITY_LEVEL, 5);
  r.Set(ub::DOWNLOAD_SECURITY_LEVEL, 5);
  r.Set(ub::HELP_LEVEL, 2);
  r.Set(ub::NUMBER_OS_SCREEN_COLUMNS, 80);
  r.Set(ub::NUMBER_OF_SCREEN_LINES, 24);
  r.Set(ub::MAIL_CREDIT, 10);
  r.Set(ub::FILE_POINTS, 25);
  r.Set(ub::DEFAULT_YES_NO, 0);
  r.Set(ub::LAST_MESSAGE_SECTION, 1);
  r.Set(ub::LAST_FILE_SECTION, 1);
  PutDefaultColors(r);
}

}  // namespace

// Gives the same record for the same position and options, whatever the number of records, so a
// short user file is the beginning of a longer one made with the same seed, date and chance of
// invalid records. Position 0 is the new-user template and position 1 the sysop.
std::array<uint8_t, host_bytes::kUserRecordLength> MakeUserRecord(int position,
                                                                  const SampleOptions& options) {
  UserRecordBytes r;
  if (position <= 0) {
    FillTemplate(r);
    return r.array();
  }
  // No expression below draws more than one number: C++ leaves open the order in which the
  // operands of +, * or a call are evaluated, so two draws in one expression could give other
  // bytes on another compiler. Each draw goes into a name of its own first.
  Rng rng(options.seed * 0xD1B54A32D192ED03ull + static_cast<uint64_t>(position));
  // Discards the first output. It counts as a draw, so taking it out would change the records from
  // position 1 on.
  rng.Next();

  // Validity first, so that the chance of an invalid record does not move the other values.
  int16_t user_number = static_cast<int16_t>(static_cast<uint16_t>(position));
  // The sysop in record 1 stays valid. From 32768 on the 16-bit user number is already negative,
  // 40000 becoming -25536, so it cannot match its position and no draw is made. The kind and the
  // distance below are drawn for valid records too.
  const bool invalid = position > 1 && position < 32768 && rng.Percent(options.invalid_percent);
  const int invalid_kind = static_cast<int>(rng.Below(4));
  const int moved_by = rng.Between(1, 400);
  if (invalid) {
    switch (invalid_kind) {
      case 0:  // deleted: the number cleared, the rest left as it was
      case 1:
        user_number = 0;
        break;
      case 2:
        user_number = -1;
        break;
      default:  // a record that was moved and still carries another position's number
        // The distance is at least 1, so the number never equals the position. Adding below 32000
        // gives at most 32399, and subtracting from there on keeps the result inside 16 signed
        // bits.
        user_number =
            static_cast<int16_t>(position < 32000 ? position + moved_by : position - moved_by);
        break;
    }
  }
  // A cleared record from a deletion that wiped the name as well.
  const bool wiped = invalid && invalid_kind == 1;

  const bool sysop = position == 1;
  // The lowest bit is set because PutText takes a seed of 0 to mean no leftovers. About 15 in 100
  // records have them.
  const uint64_t stale_seed = rng.Next() | 1;
  const uint64_t stale = rng.Percent(15) ? stale_seed : 0;

  // Where the user lives: most callers are local.
  const bool local = rng.Percent(60);
  // Rows 0 to 4 for a local user, otherwise 5 plus 0 to 8 for the nine remaining towns. Either arm
  // makes one draw.
  const uint32_t town_number =
      local ? rng.Below(kLocalTowns) : kLocalTowns + rng.Below(kTownCount - kLocalTowns);
  const Town& town = kTowns[town_number];
  const bool french = !town.postal_area.empty();

  // Who the user is.
  const bool female = rng.Percent(45);
  // The second draw is made for the French-speaking towns alone; there, 15 in 100 users take their
  // names from the general lists.
  const bool french_name = french && rng.Percent(85);
  using Names = std::span<const std::string_view>;
  Names first_names = kMaleNames;
  Names last_names = kLastNames;
  if (french_name) {
    first_names = female ? Names(kFrenchFemaleNames) : Names(kFrenchMaleNames);
    last_names = kFrenchLastNames;
  } else if (female) {
    first_names = kFemaleNames;
  }
  const std::string first = Cp437(Pick(rng, first_names));
  const std::string last = Cp437(Pick(rng, last_names));
  std::string real_name = first;
  // One user in five gets a middle initial, as in "Mary Q. Olson".
  if (rng.Percent(20)) {
    const char initial = static_cast<char>('A' + rng.Below(26));
    real_name += std::string(" ") + initial + ".";
  }
  real_name += " " + last;

  // The handle as the BBS stores it: upper-cased, a to z only, so that the accented letters keep
  // their small form.
  std::string handle;
  // The limits add up: 25 in 100 use the full name, 10 the first name and an initial, 50 two
  // handle words, and the last 15 a noun with a number.
  const int handle_kind = static_cast<int>(rng.Below(100));
  if (sysop) {
    handle = "SYSOP";
  } else if (handle_kind < 25) {
    handle = UpperCase(first + " " + last);
  } else if (handle_kind < 35) {
    // The first byte is a whole letter because the name is already in code page 437; in UTF-8 this
    // would cut an Å in half.
    handle = UpperCase(first + " " + last.substr(0, 1) + ".");
  } else if (handle_kind < 85) {
    handle = TwoWords(rng, kHandleWords, kHandleNouns);
  } else {
    const std::string noun(Pick(rng, kHandleNouns));
    handle = noun + std::to_string(rng.Between(1, 99));
  }

  std::string address;
  const int address_kind = static_cast<int>(rng.Below(100));
  // Drawn even when the address turns out to be a box and the street is not used. The French list
  // takes one draw, the other two.
  const std::string street =
      french ? Cp437(Pick(rng, kFrenchStreets)) : TwoWords(rng, kStreets, kStreetTypes);
  // 75 in 100 get a street address, 10 a post box and 8 a rural route. The last 7 get a flat, and
  // so do the 8 of the rural routes in a French-speaking town.
  if (address_kind < 75) {
    address = std::to_string(rng.Between(1, 9999)) + " " + street;
  } else if (address_kind < 85) {
    address = (french ? "C.P. " : "PO Box ") + std::to_string(rng.Between(1, 2999));
  } else if (address_kind < 93 && !french) {
    const int route = rng.Between(1, 5);
    const int box = rng.Between(1, 400);
    address = "RR " + std::to_string(route) + " Box " + std::to_string(box);
  } else {
    const int number = rng.Between(1, 999);
    const int apartment = rng.Between(1, 24);
    // Across the border the flat's number comes first: 12-345 rue ...
    address = french ? std::to_string(apartment) + "-" + std::to_string(number) + " " + street
                     : std::to_string(number) + " " + street + " Apt " + std::to_string(apartment);
  }
  const std::string city = Cp437(town.name) + ", " + std::string(town.state);
  std::string zip;
  if (french) {
    // A postal code: the area's letter, digit and letter, a blank, then digit, letter, digit.
    const char digit1 = static_cast<char>('0' + rng.Below(10));
    constexpr std::string_view kPostalLetters = "ABCEGHJKLMNPRSTVWXYZ";  // no D F I O Q U
    const char letter = kPostalLetters[rng.Below(static_cast<uint32_t>(kPostalLetters.size()))];
    const char digit2 = static_cast<char>('0' + rng.Below(10));
    // Example: the area J0K with the draws 4, T and 2 gives "J0K 4T2".
    zip = std::string(town.postal_area) + " " + digit1 + letter + digit2;
  } else {
    // Millbrook gets 55812 to 55814. One in five has four more digits, as in 55812-0042.
    zip = std::to_string(town.zip + static_cast<int>(rng.Below(3)));
    if (rng.Percent(20)) zip += "-" + Digits(rng, 4);
  }

  // When: the last call lies up to about eight years back, most of them recent; the first call
  // before it; the birthday between 1935 and 2010.
  const Date earliest{1986, 1, 1};
  const int64_t today = DaysFromCivil(options.today);
  const int recency = static_cast<int>(rng.Below(100));
  // Weighted toward the present: 30 in 100 called within the last 30 days, 25 within the year, 25
  // up to 1100 days ago and 20 up to 3000.
  const int days_ago = recency < 30   ? rng.Between(0, 30)
                       : recency < 55 ? rng.Between(31, 365)
                       : recency < 80 ? rng.Between(366, 1100)
                                      : rng.Between(1101, 3000);
  const Date last_call = Clamp(CivilFromDays(today - days_ago), earliest, options.today);
  // Starts from the clamped last call and uses it as the upper limit too, so the first call cannot
  // come after the last.
  const Date first_on =
      Clamp(CivilFromDays(DaysFromCivil(last_call) - rng.Between(0, 3650)), earliest, last_call);
  const int birth_year_a = rng.Between(1935, 2010);
  const int birth_year_b = rng.Between(1935, 2010);
  // The mean of two draws makes the middle years more common than the ends. 1960 and 1981 give
  // 3942 / 2 = 1971, the odd half being rounded up.
  const int birth_year = (birth_year_a + birth_year_b + 1) / 2;
  const int birth_month = rng.Between(1, 12);
  const Date birthday{birth_year, birth_month,
                      rng.Between(1, DaysInMonth(birth_year, birth_month))};
  const int hour_kind = static_cast<int>(rng.Below(100));
  // 60 in 100 calls fall between 18 and 23 hours, 25 between 0 and 3, and 15 in the rest of the
  // day.
  const int hour = hour_kind < 60   ? rng.Between(18, 23)
                   : hour_kind < 85 ? rng.Between(0, 3)
                                    : rng.Between(4, 17);

  // Standing on the board.
  const int level_kind = static_cast<int>(rng.Below(100));
  // The limits are running sums, so the shares are 10, 18, 25, 20, 13, 8, 5 and 1 in 100. Levels
  // of 100 and up, which MAILING.CFG asks for, are therefore rare.
  int level = level_kind < 10   ? 5
              : level_kind < 28 ? 10
              : level_kind < 53 ? 20
              : level_kind < 73 ? 30
              : level_kind < 86 ? 50
              : level_kind < 94 ? 80
              : level_kind < 99 ? 100
                                : 200;
  if (sysop) level = 255;
  int download_level = level;
  // Level 20 may drop to 15 or 10 here; level 5 is stopped at 0. If the next line's chance also
  // comes up, it starts again from `level` and replaces this result.
  if (!sysop && rng.Percent(25)) download_level = std::max(0, level - 5 * rng.Between(1, 2));
  if (!sysop && rng.Percent(10)) download_level = std::min(255, level + 10);
  const bool new_user = level == 5;
  int calls = 0;
  // Level 5 stands for a newcomer with 1 to 5 calls. The others get weeks times calls a week, from
  // 2 to 3000, and later counters take their limits from this number.
  if (new_user) {
    calls = rng.Between(1, 5);
  } else {
    const int weeks = rng.Between(2, 60);
    const int calls_a_week = rng.Between(1, 50);
    calls = weeks * calls_a_week;
  }
  const int uploads = rng.Percent(45) ? 0 : rng.Between(0, calls / 3 + 1);
  const int downloads = rng.Between(0, calls + 5);

  // The strings.
  PutText(r, ub::USER_NAME, wiped ? "" : handle, stale);
  // A wiped record has a length of 0 here, but with a stale seed the room behind it is still
  // filled, so a reader that ignores the length would find letters.
  PutText(r, ub::USER_REAL_NAME, wiped ? "" : real_name, stale);
  PutText(r, ub::USER_ADDRESS, address, stale);
  PutText(r, ub::USER_COMPUTER_TYPE, Pick(rng, kComputers), stale);
  PutText(r, ub::USER_CITY_STATE, city, stale);
  PutText(r, ub::SYSOP_NOTE,
          sysop ? std::string_view("System operator")
                : (rng.Percent(30) ? Pick(rng, kSysopNotes) : std::string_view()),
          stale);
  PutDate(r, ub::LAST_CALL_DATE, last_call);
  const int minute = rng.Between(0, 59);
  const int second = rng.Between(0, 59);
  r.SetWord(ub::LAST_CALL_TIME, host_bytes::PackTime(hour, minute, second));
  std::string password = std::string(Pick(rng, kPasswordWords));
  if (rng.Percent(60)) password += std::to_string(rng.Between(1, 999));
  PutText(r, ub::PASSWORD, password, stale);
  PutText(r, ub::PHONE, PhoneNumber(rng, town), stale);
  PutText(r, ub::USER_ZIP, zip, stale);
  PutText(r, ub::PHONE_2, rng.Percent(35) ? PhoneNumber(rng, town) : std::string(), stale);
  if (rng.Percent(25)) {
    // The extra fields are written without the stale seed, and when the chance fails they keep the
    // state of a fresh record.
    PutText(r, ub::EXTRA_STRING_1, "Referred by " + TwoWords(rng, kHandleWords, kHandleNouns));
  }
  if (rng.Percent(30)) {
    std::string interests = "Interests: " + std::string(Pick(rng, kInterests));
    if (rng.Percent(50)) interests += ", " + std::string(Pick(rng, kInterests));
    PutText(r, ub::EXTRA_STRING_2, interests);
  }
  if (rng.Percent(20)) PutText(r, ub::EXTRA_STRING_3, "Modem: " + std::string(Pick(rng, kModems)));
  if (rng.Percent(25)) {
    PutDate(r, ub::EXTRA_DATE_1, CivilFromDays(DaysFromCivil(first_on) + rng.Between(0, 90)));
  }
  if (rng.Percent(10)) PutDate(r, ub::EXTRA_DATE_2, last_call);
  if (rng.Percent(50)) r.Set(ub::EXTRA_NUMBER_1, static_cast<uint16_t>(rng.Below(1000)));
  if (rng.Percent(30)) r.Set(ub::EXTRA_NUMBER_2, static_cast<uint16_t>(rng.Below(100)));
  if (rng.Percent(10)) r.Set(ub::EXTRA_NUMBER_3, static_cast<uint16_t>(rng.Below(10000)));
  if (rng.Percent(5)) r.Set(ub::EXTRA_NUMBER_4, static_cast<uint16_t>(rng.Below(65536)));
  constexpr char kExtraCharacters[] = {'Y', 'N', ' ', 'X', '\0', '*'};
  // The blank and the zero byte give two ways for a character field to look empty. The 6 must
  // match the length of the list.
  r.Set(ub::EXTRA_CHARACTER_1, kExtraCharacters[rng.Below(6)]);
  r.Set(ub::EXTRA_CHARACTER_2, kExtraCharacters[rng.Below(6)]);
  r.Set(ub::EXTRA_CHARACTER_3, rng.Percent(80) ? ' ' : static_cast<char>('A' + rng.Below(26)));
  r.Set(ub::EXTRA_CHARACTER_4, rng.Percent(90) ? '\0' : 'Y');
  if (rng.Percent(10)) {
    std::string data_line = PhoneNumber(rng, town);
    if (rng.Percent(30)) data_line += "x" + Digits(rng, 2);
    PutText(r, ub::EXTRA_PHONE, data_line);
  }

  // Counters and totals.
  for (std::size_t k = 0; k < ub::VOTES.count; ++k) {
    r.Put(ub::VOTES.offset + k, {static_cast<uint8_t>(rng.Percent(40) ? 0 : rng.Between(1, 4))});
  }
  for (std::size_t k = 0; k < ub::CALL_SPREAD.count; ++k) {
    // No entry exceeds the number of calls: 3 calls allow 0 to 3. From 255 calls on, the whole
    // range of a byte is used.
    r.Put(ub::CALL_SPREAD.offset + k,
          {static_cast<uint8_t>(rng.Below(calls < 255 ? calls + 1 : 256))});
  }
  // Totals in whole 16ths and 1024ths, exactly representable, so the bytes do not depend on
  // floating-point rounding.
  // Each total is a whole part and a fraction, drawn in this order.
  auto total = [&rng](int count, int low, int high, uint32_t parts) {
    // Ten calls at 30 each with part 7 of 16 make 300.4375. A count of 0 would still get a
    // fraction, so the transfers below set 0.0 themselves.
    const int whole = count * rng.Between(low, high);
    const uint32_t part = rng.Below(parts);
    return whole + part / static_cast<double>(parts);
  };
  r.Set(ub::TOTAL_TIME_ON, total(calls, 5, 45, 16));
  r.Set(ub::UPLOAD_KBYTES, uploads == 0 ? 0.0 : total(uploads, 20, 900, 1024));
  r.Set(ub::DOWNLOAD_KBYTES, downloads == 0 ? 0.0 : total(downloads, 20, 1400, 1024));
  r.Set(ub::USER_NUMBER, user_number);
  r.Set(ub::PRIVATE_POST, static_cast<uint16_t>(rng.Between(0, calls / 2 + 1)));
  r.Set(ub::PUBLIC_POST, static_cast<uint16_t>(rng.Between(0, calls + 1)));
  r.Set(ub::FEEDBACK, static_cast<uint16_t>(rng.Between(0, 12)));
  r.Set(ub::TOTAL_NUMBER_OF_CALLS, static_cast<uint16_t>(calls));
  r.Set(ub::NUMBER_OF_UPLOADS, static_cast<uint16_t>(uploads));
  r.Set(ub::NUMBER_OF_DOWNLOADS, static_cast<uint16_t>(downloads));
  // Nested chances: 90 in 100 get 0, and the remaining ten split evenly between -1 and a number
  // from 1 to 500.
  r.Set(ub::FOWARDED_MAIL, static_cast<int16_t>(rng.Percent(90)   ? 0
                                                : rng.Percent(50) ? -1
                                                                  : rng.Between(1, 500)));
  r.Set(ub::HIGHEST_BAUD, kBaudRates[rng.Below(sizeof kBaudRates / sizeof kBaudRates[0])]);
  r.Set(ub::MINUTES_ON_SYSTEM_LAST_CALL, static_cast<uint16_t>(rng.Between(1, 120)));
  r.Set(ub::MAIL_CREDIT, static_cast<uint16_t>(rng.Between(0, 50)));
  r.Set(ub::MAIL_DEBIT, static_cast<uint16_t>(rng.Between(0, 20)));
  r.Set(ub::FILE_POINTS, static_cast<uint16_t>(rng.Between(0, 2000)));
  r.Set(ub::MINUTES_IN_TIME_BANK, static_cast<uint16_t>(rng.Percent(60) ? 0 : rng.Between(1, 300)));
  PutDate(r, ub::BIRTHDAY, birthday);
  r.Set(ub::SECURITY_LEVEL, static_cast<uint8_t>(level));
  r.Set(ub::DOWNLOAD_SECURITY_LEVEL, static_cast<uint8_t>(download_level));
  r.Set(ub::HELP_LEVEL, static_cast<uint8_t>(rng.Between(0, 3)));
  r.Set(ub::NUMBER_OS_SCREEN_COLUMNS, static_cast<uint8_t>(rng.Percent(90)   ? 80
                                                           : rng.Percent(50) ? 40
                                                                             : 132));
  // Weights by repetition: 24 lines in 3 of 7 draws, 25 in 2, 43 and 50 in 1 each. The 7 below
  // must match the length.
  constexpr uint8_t kScreenLines[] = {24, 24, 24, 25, 25, 43, 50};
  r.Set(ub::NUMBER_OF_SCREEN_LINES, kScreenLines[rng.Below(7)]);
  // Above zero only when the last call was made today, so that this agrees with LAST_CALL_DATE.
  r.Set(ub::NUMBER_OF_CALLS_TO_SYSTEM_TODAY,
        static_cast<uint8_t>(days_ago == 0 ? rng.Between(1, 4) : 0));
  r.Set(ub::ILLEGAL_LOGON_ATTEMPTS, static_cast<uint8_t>(rng.Percent(85) ? 0 : rng.Between(1, 5)));
  r.Set(ub::GENDER, female ? 'F' : 'M');
  r.Set(ub::DEFAULT_YES_NO, static_cast<int8_t>(rng.Below(3)));

  // Access letters: most callers have a few of the board's common ones.
  uint32_t access = 0;
  if (sysop) {
    // Bits count from code 64, so A is bit 1 and Z bit 26. The special flags, in contrast, are
    // numbered from bit 0.
    for (char c = 'A'; c <= 'Z'; ++c) access |= uint32_t{1} << (c - 64);
  } else if (rng.Percent(65)) {
    constexpr std::string_view kCommonLetters = "ABCDFMPSTXZ";
    for (char c : kCommonLetters) {
      if (rng.Percent(25)) access |= uint32_t{1} << (c - 64);
    }
  }
  r.SetFlags(ub::ACCESS_RESTRICTION_FLAGS, access);
  uint32_t special = 0;
  if (rng.Percent(30)) {
    // Few flags each: the bits that three draws share.
    const uint64_t a = rng.Next();
    const uint64_t b = rng.Next();
    const uint64_t c = rng.Next();
    // A bit is set in all three draws one time in eight, which leaves about three of the 24 flags
    // set. The mask drops the bits above the field's three bytes.
    special = static_cast<uint32_t>(a & b & c) & 0xFFFFFF;
  }
  r.SetFlags(ub::SPECIAL_FLAGS, special);
  PutDate(r, ub::DATE_FIRST_ON, first_on);
  if (rng.Percent(35)) {
    const Date expires = CivilFromDays(DaysFromCivil(first_on) + 365 * rng.Between(1, 3));
    // The limit is the last day the record's seven bits of years can hold: 1900 + 127 = 2027.
    PutDate(r, ub::EXPIRATION_DATE, Clamp(expires, earliest, {2027, 12, 31}));
  }
  PutDefaultColors(r);
  if (rng.Percent(30)) {
    // Up to four of the 20 default colours are replaced; two draws may hit the same place.
    // Below(20) must not go past the list set by PutDefaultColors.
    for (int k = 0; k < 4; ++k) {
      const uint8_t colour = static_cast<uint8_t>(rng.Below(16));  // drawn before the place
      r.Put(ub::COLORS.offset + rng.Below(20), {colour});
    }
  }
  r.Set(ub::TIME_DEPOSITED_IN_BANK_LAST_CALL,
        static_cast<uint8_t>(rng.Percent(80) ? 0 : rng.Between(1, 60)));
  r.Set(ub::TIME_WITHDRAW_FROM_BANK_LAST_CALL,
        static_cast<uint8_t>(rng.Percent(85) ? 0 : rng.Between(1, 60)));
  r.Set(ub::ADJUSTED_TIME_DATE_OF_LAST_CALL, static_cast<int16_t>(rng.Between(-1440, 1440)));
  r.SetFlags(ub::CONFIGURATION_FLAGS, rng.Below(8));
  r.Set(ub::LAST_MESSAGE_SECTION, static_cast<uint16_t>(rng.Between(1, 30)));
  r.Set(ub::LAST_FILE_SECTION, static_cast<uint16_t>(rng.Between(1, 40)));

  // The ranges nothing reads hold whatever an older program left there in some records.
  if (rng.Percent(20)) {
    // These draws come last, so whether a record has such leftovers does not move the value of a
    // field.
    for (const host_bytes::BytesAt& range : ub::kReserved) {
      for (std::size_t i = 0; i < range.count; ++i) {
        r.Put(range.offset + i, {static_cast<uint8_t>(rng.Below(256))});
      }
    }
  }
  return r.array();
}

// The same directory goes in twice, each copy cut to a length of its own. The caller passes it
// with the closing backslash.
std::array<uint8_t, host_bytes::kStatusRecordLength> MakeStatusRecord(std::string_view data_path) {
  return host_bytes::StatusRecord(data_path.substr(0, 79),
                                  data_path.substr(0, host_bytes::status::AltDataPath.room), 1)
      .array();
}

bool DosDirectory(const std::string& dir, char drive, std::string& dos_dir, std::string& error) {
  // The absolute form turns a name such as "." into a real last component. A slash at the end
  // leaves the path without a file name, which the next line mends by stepping up: /tmp/demo/
  // becomes /tmp/demo.
  std::filesystem::path path = std::filesystem::absolute(dir).lexically_normal();
  if (!path.has_filename()) path = path.parent_path();
  const std::string name = UpperCase(path.filename().string());
  // No dot is allowed, so a name with an extension fails, as do accented letters and the root
  // directory, whose name is empty.
  bool ok = !name.empty() && name.size() <= 8;
  for (char c : name) {
    ok = ok && ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-');
  }
  if (!ok) {
    error = "the last directory of " + dir + " must be a DOS name (1 to 8 letters or digits)";
    return false;
  }
  // Drive c and the directory /tmp/demo give C:\DEMO. Nothing is looked up on the disk, so the
  // directory need not exist yet.
  dos_dir = std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(drive)))) +
            ":\\" + name;
  return true;
}

namespace {

// Ends each line, the last one included, with a carriage return and a line feed. It takes views,
// so strings built for a call must live until it returns.
std::string Lines(std::initializer_list<std::string_view> lines) {
  std::string text;
  for (std::string_view line : lines) {
    text += line;
    text += "\r\n";
  }
  return text;
}

}  // namespace

// Relies on other files of the sample: STATUS.DAT, found through the DOS directory, the header and
// footer texts, and the exchanges in SELVAN.FON that decide which numbers are local.
std::string SampleConfiguration(const std::string& dos_dir) {
  const std::string status = "STATUS_PATH " + dos_dir;
  const std::string header = "OUTPUT_HEADER_PATH " + dos_dir + "\\HEADER.TXT";
  const std::string footer = "OUTPUT_FOOTER_PATH " + dos_dir + "\\FOOTER.TXT";
  return Lines({
      "% Sample configuration: the mailing list of local, active, grown-up members.",
      "% Keywords and values may be written in any case; lines starting with % are comments.",
      "",
      "% Where the BBS keeps STATUS.DAT, and the list to write.",
      status,
      "OUTPUT_PATH MAILLIST.TXT",
      header,
      footer,
      "",
      "% Validated callers (level 20 and up) heard from in the last year, 18 or older,",
      "% whose voice number lies in a local exchange of SELVAN.FON.",
      "SEARCH_SL >= 20",
      "SEARCH_LAST_CALL_DAYS <= 365",
      "SEARCH_AGE >= 18",
      "SEARCH_LOCAL_PHONE PHONE",
      "",
      "% One aligned line per user, columns two spaces apart, narrow enough for an 80-column",
      "% screen; the accented letters in UTF-8, as terminals and editors show them today.",
      "SINGLE_LINE 2",
      "OUTPUT_ENCODING UTF8",
      "",
      "% The fields, in the order they are written: the address of a letter.",
      "USER_REAL_NAME",
      "USER_ADDRESS",
      "USER_CITY_STATE_ZIP",
  });
}

// The level table in MakeUserRecord gives 100 or more to about 6 in 100 users, so a small user
// file can leave this list nearly empty.
std::string SampleCsvConfiguration(const std::string& dos_dir) {
  const std::string status = "STATUS_PATH " + dos_dir;
  return Lines({
      "% The long-distance members at level 100 and up, for a bulk mailing: CSV rows (in UTF-8,",
      "% as a mail merge or a spreadsheet reads them), in the order of their postal codes. The",
      "% sysop's note shows who wants no mail.",
      status,
      "OUTPUT_PATH MAILING.CSV",
      "OUTPUT_FORMAT CSV",
      "SEARCH_SL >= 100",
      "SEARCH_REMOTE_PHONE PHONE",
      "SORT_BY USER_ZIP",
      "USER_REAL_NAME",
      "USER_ADDRESS",
      "USER_CITY_STATE",
      "USER_ZIP",
      "SECURITY_LEVEL",
      "SYSOP_NOTE",
  });
}

// The three field lines at the end are the lines of a label, the same address fields as in
// SELVAN.CFG.
std::string SampleLabelsConfiguration(const std::string& dos_dir) {
  const std::string status = "STATUS_PATH " + dos_dir;
  return Lines({
      "% Address labels of the members at level 20 and up, a household to a label, in the",
      "% order of their postal codes: a PDF for sheets of Avery 5160 labels (Letter, 3 x 10),",
      "% to be printed at \"Actual size\", never \"Fit to page\".",
      status,
      "OUTPUT_PATH LABELS.PDF",
      "OUTPUT_FORMAT LABELS",
      "LABEL_SHEET AVERY_5160",
      "LABEL_HOUSEHOLDS",
      "% Each label's outline, for a test print on plain paper held against a sheet of labels;",
      "% put a % in front of the line to print on the labels themselves.",
      "LABEL_OUTLINES",
      "SEARCH_SL >= 20",
      "SORT_BY USER_ZIP",
      "USER_REAL_NAME",
      "USER_ADDRESS",
      "USER_CITY_STATE_ZIP",
  });
}

// The home area code stands on the first line, a line of description on the second, and the
// exchanges follow. Codes and exchanges come from the constants beside kTowns, so the file and the
// phone numbers of the users must be changed together.
std::string SampleExchangeFile() {
  std::string text = std::string(kHomeAreaCode) + "\r\n";
  text += "Local exchanges of the BBS's calling area, one per line below\r\n";
  for (std::string_view exchange : kLocalExchanges) {
    text += exchange;
    text += "\r\n";
  }
  return text;
}

// Closes with a blank line to set the list apart; the footer opens with one for the same reason.
std::string SampleHeader() {
  return Lines({
      "BBS MAILING LIST - local members, active in the last year",
      "Sample data: every name, address and number below is invented.",
      "",
  });
}

std::string SampleFooter() {
  return Lines({
      "",
      "End of the mailing list.",
  });
}

// The fields come from kOutputFields in that table's order, so a field added there appears here
// without a change. No search line is written, so no user is filtered out. The caller passes a gap
// of 0 for blocks and 2 for single lines.
std::string AllFieldsConfiguration(const std::string& dos_dir, const std::string& output_name,
                                   int single_line_gap) {
  std::string text = "% Every output field, every user: the benchmark configuration.\r\n";
  text += "STATUS_PATH " + dos_dir + "\r\n";
  text += "OUTPUT_PATH " + output_name + "\r\n";
  text += "SINGLE_LINE " + std::to_string(single_line_gap) + "\r\n";
  for (const OutputField& field : kOutputFields) {
    text += field.keyword;
    text += "\r\n";
  }
  return text;
}

namespace {

bool WriteFile(const std::filesystem::path& path, std::string_view contents, std::string& error) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (out) out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
  // Closing before the test lets an error of the final flush show up. Binary mode keeps the line
  // ends as built.
  if (out) out.close();
  if (!out) {
    error = "cannot write " + path.string();
    return false;
  }
  return true;
}

}  // namespace

// The options and the DOS name are checked before anything is created. A failure after that leaves
// the files already written in place, and `error` names the one that failed.
bool WriteSampleBbs(const std::string& dir, const SampleOptions& options, std::string& error) {
  if (options.records < 0 || options.records > kMaxRecords) {
    error = "the number of records must lie in 0.." + std::to_string(kMaxRecords);
    return false;
  }
  // 1986 is also the earliest call date in MakeUserRecord; an earlier today would put the upper
  // limit of its Clamp below the lower one.
  if (options.today.year < 1986 || options.today.year > 2027) {
    error = "today's year must lie in 1986..2027 (the record's dates end with 2027)";
    return false;
  }
  std::string dos_dir;
  if (!DosDirectory(dir, options.drive, dos_dir, error)) return false;

  const std::filesystem::path root(dir);
  std::error_code ec;
  // Makes the directory itself as well as DATA; directories that already exist are no error.
  std::filesystem::create_directories(root / "DATA", ec);
  if (ec) {
    error = "cannot make " + (root / "DATA").string() + ": " + ec.message();
    return false;
  }

  const auto status = MakeStatusRecord(dos_dir + "\\DATA\\");
  if (!WriteFile(root / "STATUS.DAT",
                 std::string_view(reinterpret_cast<const char*>(status.data()), status.size()),
                 error)) {
    return false;
  }

  const std::filesystem::path users = root / "DATA" / "USER.LST";
  std::ofstream out(users, std::ios::binary | std::ios::trunc);
  constexpr int kChunk = 256;
  std::vector<char> chunk;
  chunk.reserve(kChunk * host_bytes::kUserRecordLength);
  // Stops at the first failed write, which the test after the loop reports. With 0 records the
  // loop does not run and an empty file results.
  for (int position = 0; out && position < options.records; ++position) {
    const auto record = MakeUserRecord(position, options);
    chunk.insert(chunk.end(), record.begin(), record.end());
    // The second condition writes the last, partly filled chunk; without it the end of the list
    // would be lost.
    if (chunk.size() == chunk.capacity() || position + 1 == options.records) {
      out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
      chunk.clear();
    }
  }
  if (out) out.close();
  if (!out) {
    error = "cannot write " + users.string();
    return false;
  }

  // The chain stops at the first file that cannot be written, so its message is the one the caller
  // gets.
  return WriteFile(root / "SELVAN.CFG", SampleConfiguration(dos_dir), error) &&
         WriteFile(root / "MAILING.CFG", SampleCsvConfiguration(dos_dir), error) &&
         WriteFile(root / "LABELS.CFG", SampleLabelsConfiguration(dos_dir), error) &&
         WriteFile(root / "SELVAN.FON", SampleExchangeFile(), error) &&
         WriteFile(root / "HEADER.TXT", SampleHeader(), error) &&
         WriteFile(root / "FOOTER.TXT", SampleFooter(), error);
}

}  // namespace selvan::sample
