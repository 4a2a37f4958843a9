#include "report/json_lines.h"

#include <array>

#include "config/output_fields.h"
#include "support/cp437.h"

namespace selvan {

namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

// The two-character escape of a byte below 32, or 0 for one written as \u00xx.
char ShortEscape(uint8_t byte) {
  switch (byte) {
    case 8:
      return 'b';
    case 9:
      return 't';
    case 10:
      return 'n';
    case 12:
      return 'f';
    case 13:
      return 'r';
    default:
      return 0;
  }
}

// A lookup table of the bytes that go into a JSON string as they are.
constexpr auto kPlainBytes = [] {
  std::array<bool, 256> plain{};
  for (int byte = 32; byte < 128; ++byte) plain[byte] = byte != '"' && byte != '\\';
  return plain;
}();

// The keyword of every slot in quotes and its colon, made once; no keyword needs an escape.
const std::array<std::string, kOutputSlots + 1>& MemberHeads() {
  static const std::array<std::string, kOutputSlots + 1> heads = [] {
    std::array<std::string, kOutputSlots + 1> made;
    for (const OutputField& field : kOutputFields) {
      std::string& head = made[field.slot];
      head += '"';
      head.append(field.keyword).append("\":");
    }
    return made;
  }();
  return heads;
}

}  // namespace

void AppendJsonString(std::string& out, std::string_view text) {
  out += '"';
  std::size_t plain = 0;  // the start of the bytes that go out as they are
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<uint8_t>(text[i]);
    if (kPlainBytes[byte]) continue;
    out.append(text.substr(plain, i - plain));
    plain = i + 1;
    if (byte >= 128) {
      AppendUtf8(out, Cp437CodePoint(byte));
    } else if (byte == '"' || byte == '\\') {
      out += '\\';
      out += static_cast<char>(byte);
    } else if (const char letter = ShortEscape(byte); letter != 0) {
      out += '\\';
      out += letter;
    } else {
      out.append("\\u00");
      out += kHexDigits[byte >> 4];
      out += kHexDigits[byte & 15];
    }
  }
  out.append(text.substr(plain));
  out += '"';
}

void AppendJsonLine(std::string& out, std::span<const uint8_t> slots, const UserRecord& record,
                    const RenderOptions& options, std::string& scratch) {
  // No field of a JSON line is padded, so no width is looked at.
  static const FieldWidths kNoWidths{};
  out += '{';
  for (std::size_t i = 0; i < slots.size(); ++i) {
    if (i > 0) out += ',';
    out.append(MemberHeads()[slots[i]]);
    RenderField(slots[i], record, kNoWidths, options, scratch);
    AppendJsonString(out, scratch);
  }
  out.append("}\n");
}

}  // namespace selvan
