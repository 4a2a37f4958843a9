// Characters in the character set of the user's locale, for a terminal that is not UTF-8.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace selvan {

// The bytes by which the character set of a locale writes each of `code_points`, in order; an
// empty text where it has no such character. `locale_name` "" is the locale the environment
// names (LC_ALL, LC_CTYPE, LANG); a locale that is not installed writes as the C locale does,
// in ASCII.
std::vector<std::string> EncodeInLocale(std::u32string_view code_points,
                                        const char* locale_name = "");

}  // namespace selvan
