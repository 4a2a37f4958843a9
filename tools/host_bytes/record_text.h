// The host's files from text: user records and the status record written as one `FIELD=value`
// a line, only the fields that matter, everything else zero. The golden run cases write their
// users this way.
//
// A user file:
//   user                          the next record (1, 2, ...) begins: a valid user, its
//                                 USER_NUMBER its position; record 0 is always empty
//   USER_NAME=JOHN SMITH          a text: its length byte, then its characters
//   SECURITY_LEVEL=50             an 8- or 16-bit number, negative ones stored as two's complement
//   BIRTHDAY=1977-03-05           a packed date, year-month-day (years 1900 to 2027; a month or
//                                 day outside the calendar is stored as given, up to 15 and 31)
//   LAST_CALL_TIME=13:45:08       a packed time
//   GENDER=F                      a character
//   TOTAL_TIME_ON=1234.5          a 48-bit real
//   VOTES=1,2,3                   the first elements of a byte array (VOTES, CALL_SPREAD, COLORS)
//   ACCESS_RESTRICTION_FLAGS=ABZ  the flags of a flag set, by their letters (SPECIAL_FLAGS and
//                                 CONFIGURATION_FLAGS too)
// The names are the output keywords of the fields, but for the city line, which is stored as
// USER_CITY_STATE and USER_ZIP. `\xHH` in a value is the byte HH; every other character, a
// backslash included, stands for itself. Blank lines and lines that begin with `#` are skipped.
//
// A status record takes DataPath, AltDataPath (texts) and DataPathCheck (a number) the same way.
#pragma once

#include <string>
#include <string_view>

#include "host_bytes/host_bytes.h"

namespace selvan::host_bytes {

// The bytes of a user file written as above. False with `error` ("line 3: ...") when a line
// cannot be read.
bool UserFileFromText(std::string_view text, std::string& file, std::string& error);

// The bytes of a status record written as above.
bool StatusRecordFromText(std::string_view text, std::string& record, std::string& error);

// `value` with every `\xHH` made the byte HH; false when a `\x` has no two hex digits after it.
bool DecodeByteEscapes(std::string_view value, std::string& bytes);

}  // namespace selvan::host_bytes
