#include "platform/locale_text.h"

#include <locale.h>

#include <climits>
#include <cwchar>

// wchar_t must hold Unicode code points in every locale.
#ifndef __STDC_ISO_10646__
#error "wchar_t does not hold Unicode code points here"
#endif

namespace selvan {

std::vector<std::string> EncodeInLocale(std::u32string_view code_points, const char* locale_name) {
  locale_t locale = newlocale(LC_CTYPE_MASK, locale_name, static_cast<locale_t>(0));
  if (locale == static_cast<locale_t>(0)) {
    locale = newlocale(LC_CTYPE_MASK, "C", static_cast<locale_t>(0));
  }
  // The conversion functions read the thread's locale; the process's own stays as it is.
  locale_t previous = static_cast<locale_t>(0);
  if (locale != static_cast<locale_t>(0)) previous = uselocale(locale);

  std::vector<std::string> encoded;
  encoded.reserve(code_points.size());
  char bytes[MB_LEN_MAX];
  for (char32_t code_point : code_points) {
    std::mbstate_t state{};
    std::size_t length = std::wcrtomb(bytes, static_cast<wchar_t>(code_point), &state);
    if (length == static_cast<std::size_t>(-1)) {
      encoded.emplace_back();
    } else {
      encoded.emplace_back(bytes, length);
    }
  }

  if (locale != static_cast<locale_t>(0)) {
    uselocale(previous);
    freelocale(locale);
  }
  return encoded;
}

}  // namespace selvan
