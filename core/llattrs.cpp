#include "core/llattrs.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/attrfact.h"
#include "core/attrtypes.h"
#include "core/buildinfo.h"
#include "core/fields.h"
#include "core/outfile.h"
#include "platform/strings.h"
#include "platform/trace.h"

namespace kovra {

namespace {

const std::string kKey = "LLAttrs:";
const char* const kFirstCurrentVersion = "4.011";
constexpr std::size_t kMostReserved = 256;

// Length of the escape sequence at `pos` (an "&"), or 0 when the "&" stands for a line feed.
std::size_t escapeAt(std::string_view text, std::size_t pos, char& meaning) {
  static const struct {
    std::string_view sequence;
    char meaning;
  } kEscapes[] = {{"&#38;", '&'}, {"&#13;", '\r'}, {"&#10;", '\n'}};
  for (const auto& e : kEscapes)
    if (text.substr(pos, e.sequence.size()) == e.sequence) {
      meaning = e.meaning;
      return e.sequence.size();
    }
  return 0;
}

std::string unescaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // The runs between escapes are taken whole: most values hold none.
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t amp = std::min(text.find('&', i), text.size());
    out.append(text.substr(i, amp - i));
    if (amp == text.size()) break;
    char meaning;
    std::size_t length = escapeAt(text, amp, meaning);
    out += length ? meaning : '\n';
    i = amp + std::max<std::size_t>(length, 1);
  }
  return out;
}

// The texts of a value whose texts are separated by a bare "&" (code 0x1c).
std::vector<std::string> separatedTexts(std::string_view text) {
  std::vector<std::string> texts(1);
  for (std::size_t i = 0; i < text.size(); ++i) {
    char meaning;
    std::size_t length = text[i] == '&' ? escapeAt(text, i, meaning) : 0;
    if (text[i] == '&' && length == 0) {
      texts.emplace_back();
    } else if (length) {
      texts.back() += meaning;
      i += length - 1;
    } else {
      texts.back() += text[i];
    }
  }
  return texts;
}

// Port entries and resource entries are not saved as attribute lines.
bool writesLine(std::uint8_t typeCode) { return typeCode != 0x22 && typeCode != 0x30; }

// A line taken apart; the value is a view of the line.
struct ParsedLine {
  std::string name;
  std::int32_t code = 0;
  std::string_view value;  // as written, still escaped
};

// "<name> : <code> : <value>": the name runs to the first blank and holds no colon; the code
// follows the first colon and one character, the value the next colon and one character.
bool parse(std::string_view line, ParsedLine& parsed) {
  std::size_t blank = line.find(' ');
  if (blank == 0 || blank == std::string_view::npos) return false;
  parsed.name.assign(line.substr(0, blank));
  if (parsed.name.find(':') != std::string::npos) return false;
  std::size_t colon = line.find(':', blank);
  if (colon == std::string_view::npos) return false;
  std::string_view rest = line.substr(std::min(line.size(), colon + 2));
  parsed.code = toInt32(rest.substr(0, rest.find(' ')));
  std::size_t second = rest.find(':');
  if (second == std::string_view::npos) return false;
  parsed.value = rest.substr(std::min(rest.size(), second + 2));
  return true;
}

std::unique_ptr<Attribute> attributeOf(const ParsedLine& line, bool oldCodes) {
  if (oldCodes) return makeAttributeOldCode(line.name, line.code, unescaped(line.value));
  auto code = static_cast<std::uint8_t>(line.code & 0xff);
  if (code == 0x1c) {
    auto texts = separatedTexts(line.value);
    texts.resize(std::max<std::size_t>(texts.size(), 4));
    return std::make_unique<ProductIdAttribute>(line.name, texts[0], texts[1], texts[2], texts[3]);
  }
  return makeAttribute(line.name, code, unescaped(line.value));
}

// The `count` attribute lines that follow the field's line; `next` gives each (false at the
// block's end).
template <class Next>
void readLines(AttributeColl& attributes, std::int32_t count, bool skipBayFlags, Next next) {
  if (count <= 0) return;
  const bool oldCodes = loadingSetVersion() < kFirstCurrentVersion;
  // Room for them all at once (a damaged file's count is believed only as far as a device's
  // attributes go), and one name's text for every line.
  attributes.reserve(attributes.numberOfElements() +
                     std::min(static_cast<std::size_t>(count), kMostReserved));
  std::string_view line;
  ParsedLine parsed;
  for (std::int32_t i = 0; i < count; ++i) {
    if (!next(line) || line == "}") return;  // the block ends before the count is reached
    if (!parse(line, parsed)) {
      ITrace::write("LLAttrs: not an attribute line, passed over: " + std::string(line));
      continue;
    }
    if (!oldCodes && skipBayFlags && isBayFlagName(parsed.name)) continue;
    std::unique_ptr<Attribute> attribute = attributeOf(parsed, oldCodes);
    if (!attribute) {
      ITrace::write("LLAttrs: no attribute of type code " + std::to_string(parsed.code) +
                    ", line passed over: " + std::string(line));
      continue;
    }
    if (!attributes.add(std::move(attribute)))
      ITrace::write("LLAttrs: second line for one attribute, passed over: " + std::string(line));
  }
}

void read(AttributeColl& attributes, List<std::string>& lines, bool skipBayFlags) {
  std::int32_t count = readInt(lines, kKey, 0);
  findKeyLine(lines, kKey, std::string());
  readLines(attributes, count, skipBayFlags, [&](std::string_view& line) {
    lines.next();
    const std::string* current = lines.current();
    if (current) line = *current;
    return current != nullptr;
  });
}

void read(AttributeColl& attributes, const LineBlock& block, bool skipBayFlags) {
  std::size_t at = block.find(kKey);
  if (at == LineBlock::npos) return;
  readLines(attributes, readInt(block, kKey, 0), skipBayFlags, [&](std::string_view& line) {
    if (++at >= block.size()) return false;
    line = block[at];
    return true;
  });
}

}  // namespace

namespace {

bool isEscaped(char c) { return c == '&' || c == '\r' || c == '\n'; }

// `text` put on an attribute line escaped: "&", carriage return and line feed as "&#38;", "&#13;"
// and "&#10;", except that a line feed is a bare "&" unless `fieldBreaks` is set (the line feeds
// inside one of several texts, which "&" separates) or a "#" follows it. The runs with nothing to
// escape go on as they are.
template <class Lines>
void putEscaped(Lines& out, std::string_view text, bool fieldBreaks = false) {
  for (std::size_t at = 0; at < text.size();) {
    std::size_t run = at;
    while (run < text.size() && !isEscaped(text[run])) ++run;
    out.put(text.substr(at, run - at));
    if (run == text.size()) return;
    const char c = text[run];
    const bool hashFollows = run + 1 < text.size() && text[run + 1] == '#';
    out.put(c == '&' ? "&#38;" : c == '\r' ? "&#13;" : fieldBreaks || hashFollows ? "&#10;" : "&");
    at = run + 1;
  }
}

// The value as the line holds it: a counted text's text, "&" and its count; the four product
// texts, each followed by "&"; any other value's valueString. Only the type codes of the counted
// texts and of the product texts are looked at for their class: a failed cast from the base costs a
// walk of the classes on every attribute of a large save.
template <class Lines>
void putValue(Lines& out, const Attribute& attribute, std::uint8_t code) {
  const bool counted = code == 0x1b || code == 0x26 || code == 0x28;
  if (auto* text = counted ? dynamic_cast<const CountedTextAttribute*>(&attribute) : nullptr) {
    putEscaped(out, text->text());
    out.put("&").put(text->count());
  } else if (auto* product =
                 code == 0x1c ? dynamic_cast<const ProductIdAttribute*>(&attribute) : nullptr) {
    for (int n = 1; n <= 4; ++n) {
      putEscaped(out, product->text(n), true);
      out.put("&");
    }
  } else {
    putEscaped(out, attribute.valueString());
  }
}

template <class Lines>
void writeLines(const AttributeColl& attributes, Lines& out) {
  std::size_t count = 0;
  for (const Attribute& a : attributes)
    if (writesLine(a.typeCode())) ++count;
  out.line("LLAttrs: ", count);
  for (const Attribute& a : attributes) {
    const std::uint8_t code = a.typeCode();
    if (!writesLine(code)) continue;
    out.put(a.name()).put(" : ").put(code).put(" : ");
    putValue(out, a, code);
    out.endLine();
  }
}

}  // namespace

void writeLLAttrs(const AttributeColl& attributes, std::string& block) {
  TextLines lines(block);
  writeLines(attributes, lines);
}

void writeLLAttrs(const AttributeColl& attributes, OutFile& file) { writeLines(attributes, file); }

void readLLAttrs(AttributeColl& attributes, List<std::string>& lines) {
  read(attributes, lines, false);
}

void readLLAttrsBayFlags(AttributeColl& attributes, List<std::string>& lines) {
  read(attributes, lines, true);
}

void readLLAttrs(AttributeColl& attributes, const LineBlock& block) {
  read(attributes, block, false);
}

void readLLAttrsBayFlags(AttributeColl& attributes, const LineBlock& block) {
  read(attributes, block, true);
}

bool isBayFlagName(const std::string& name) {
  return name == "RDE_Swap" || name == "RDE_Fault" || name == "RDE_Remove" ||
         name == "RDE_PredictFailure" || name == "RDE_CableTypeA" || name == "RDE_CableTypeB";
}

}  // namespace kovra
