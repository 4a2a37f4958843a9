// JSON Lines: one JSON object per listed user, one per line, for scripts (jq, Python).
//
// A line is {"KEYWORD":"text",...} and LF, the members in position order, no blank anywhere.
// Every value is the field's text as the text layout shows it, translated from code page 437 to
// UTF-8 whatever OUTPUT_ENCODING says, and escaped as JSON requires.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "host/user_record.h"
#include "report/field_render.h"

namespace selvan {

// Appends `text` (code page 437) as a JSON string in quotes: bytes 128 to 255 as the UTF-8 of
// their characters; `"` and `\` escaped with a backslash; bytes 8, 9, 10, 12 and 13 as \b, \t,
// \n, \f and \r, every other byte below 32 as \u00xx (lower-case hex); all else as it is.
void AppendJsonString(std::string& out, std::string_view text);

// Appends the line of one user: the fields of `slots` (in position order), each as
// "KEYWORD":"text", in braces, then LF. `scratch` holds each field's text on the way.
void AppendJsonLine(std::string& out, std::span<const uint8_t> slots, const UserRecord& record,
                    const RenderOptions& options, std::string& scratch);

}  // namespace selvan
