/*
 * Turns JSON text into a JsonValue tree, and quotes strings for writing such text.
 * JsonValue::parse runs one JsonParser over the text: value() picks a branch by the first
 * character, and array() and object() call back into it one level deeper. The parser's methods
 * share one read position, and a failure is recorded through fail() and travels up as false to
 * parse(). jsonQuoted does not use the parser, but its escapes for bytes that are not UTF-8 must
 * stay matched with what escape() reads, or names would not survive a round trip.
 */
#include "engine/json/Json.h"

#include <cstdio>
#include <limits>
#include <utility>

namespace tindrel {

// Recursive descent over the text; nesting is bounded so a hostile file cannot exhaust the stack.
class JsonParser {
 public:
  explicit JsonParser(const std::string& text) : text_(text) {}

  bool parseDocument(JsonValue* out) {
    if (!value(out, 0))
      return false;
    skipSpace();
    return at_ == text_.size() || fail("text after the value");
  }
  const std::string& why() const { return why_; }

 private:
  static constexpr int kMaxDepth = 64;

  // Keeps the first reason only, the one nearest the cause: when hex4() fails inside a surrogate
  // pair, the later "bad surrogate pair" does not replace it. Returns false so that callers can
  // return it directly.
  bool fail(const char* what) {
    if (why_.empty())
      why_ = std::string(what) + " at byte " + std::to_string(at_);
    return false;
  }

  void skipSpace() {
    while (at_ < text_.size() &&
           (text_[at_] == ' ' || text_[at_] == '\n' || text_[at_] == '\r' || text_[at_] == '\t'))
      ++at_;
  }

  // Matches the word's own letters and nothing after them. For "truex" it succeeds and the caller
  // then trips over the x, as text after the value or a missing comma.
  bool literal(const char* word) {
    const std::string expected(word);
    if (text_.compare(at_, expected.size(), expected) != 0)
      return fail("unknown word");
    at_ += expected.size();
    return true;
  }

  // The whole text is depth 0 and an element is one deeper than its container, so a value at depth
  // 64 is still read and one at 65 is refused. It skips space before the value only; what follows
  // is the caller's to skip.
  bool value(JsonValue* out, int depth) {
    if (depth > kMaxDepth)
      return fail("nested too deeply");
    skipSpace();
    if (at_ >= text_.size())
      return fail("text ends early");
    const char c = text_[at_];
    if (c == '{')
      return object(out, depth);
    if (c == '[')
      return array(out, depth);
    if (c == '"') {
      out->type_ = JsonValue::Type::String;
      return string(&out->string_);
    }
    if (c == 't' || c == 'f') {
      out->type_ = JsonValue::Type::Bool;
      out->integer_ = c == 't';
      return literal(c == 't' ? "true" : "false");
    }
    if (c == 'n')
      return literal("null");
    return integer(out);
  }

  bool integer(JsonValue* out) {
    const bool negative = text_[at_] == '-';
    if (negative)
      ++at_;
    const std::size_t start = at_;
    std::uint64_t magnitude = 0;
    // The magnitude stops at 2^63 - 1 for both signs, so the negation below cannot overflow. After
    // 922337203685477580 a 7 still fits, as (kMax - 7) / 10 is that same number; for an 8 the
    // quotient is one less and the number is refused.
    constexpr std::uint64_t kMax = std::uint64_t(std::numeric_limits<std::int64_t>::max());
    while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') {
      const auto digit = std::uint64_t(text_[at_] - '0');
      // Checked before it is multiplied: 2^64 + n must not wrap round to n.
      if (magnitude > (kMax - digit) / 10)
        return fail("number too large");
      magnitude = magnitude * 10 + digit;
      ++at_;
    }
    // No digit was read: a lone minus sign, or a character that starts no value at all, since
    // value() sends everything it does not know here.
    if (at_ == start)
      return fail("unexpected character");
    if (at_ < text_.size() && (text_[at_] == '.' || text_[at_] == 'e' || text_[at_] == 'E'))
      return fail("not a whole number");
    out->type_ = JsonValue::Type::Integer;
    out->integer_ = negative ? -std::int64_t(magnitude) : std::int64_t(magnitude);
    return true;
  }

  bool hex4(std::uint32_t* code) {
    if (at_ + 4 > text_.size())
      return fail("text ends early");
    *code = 0;
    for (int i = 0; i < 4; ++i) {
      const char c = text_[at_++];
      const int digit = c >= '0' && c <= '9'   ? c - '0'
                        : c >= 'a' && c <= 'f' ? c - 'a' + 10
                        : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                               : -1;
      if (digit < 0)
        return fail("bad \\u escape");
      *code = *code * 16 + std::uint32_t(digit);
    }
    return true;
  }

  static void appendUtf8(std::uint32_t code, std::string* out) {
    if (code < 0x80) {
      *out += char(code);
    } else if (code < 0x800) {
      *out += char(0xC0 | code >> 6);
      *out += char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      *out += char(0xE0 | code >> 12);
      *out += char(0x80 | (code >> 6 & 0x3F));
      *out += char(0x80 | (code & 0x3F));
    } else {
      *out += char(0xF0 | code >> 18);
      *out += char(0x80 | (code >> 12 & 0x3F));
      *out += char(0x80 | (code >> 6 & 0x3F));
      *out += char(0x80 | (code & 0x3F));
    }
  }

  bool escape(std::string* out) {
    if (at_ >= text_.size())
      return fail("text ends early");
    const char c = text_[at_++];
    switch (c) {
      case '"':
      case '\\':
      case '/':
        *out += c;
        return true;
      case 'b':
        *out += '\b';
        return true;
      case 'f':
        *out += '\f';
        return true;
      case 'n':
        *out += '\n';
        return true;
      case 'r':
        *out += '\r';
        return true;
      case 't':
        *out += '\t';
        return true;
      case 'u': {
        std::uint32_t code = 0;
        if (!hex4(&code))
          return false;
        // A lone \udc80-\udcff is a byte that is not UTF-8 (see jsonQuoted).
        if (code >= 0xDC80 && code <= 0xDCFF) {
          *out += char(code - 0xDC00);
          return true;
        }
        if (code >= 0xD800 && code < 0xDC00 && text_.compare(at_, 2, "\\u") == 0) {
          at_ += 2;
          std::uint32_t low = 0;
          if (!hex4(&low) || low < 0xDC00 || low >= 0xE000)
            return fail("bad surrogate pair");
          code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
        }
        appendUtf8(code, out);
        return true;
      }
      default:
        return fail("bad escape");
    }
  }

  // Appends to *out, so the caller passes an empty string. The opening quote is skipped unchecked
  // because both callers have already seen it.
  bool string(std::string* out) {
    ++at_;  // the opening quote
    while (at_ < text_.size()) {
      const char c = text_[at_++];
      if (c == '"')
        return true;
      if (c == '\\') {
        if (!escape(out))
          return false;
      } else if (static_cast<unsigned char>(c) < 0x20) {
        return fail("control character in a string");
      } else {
        *out += c;
      }
    }
    return fail("unterminated string");
  }

  bool array(JsonValue* out, int depth) {
    out->type_ = JsonValue::Type::Array;
    ++at_;
    skipSpace();
    if (at_ < text_.size() && text_[at_] == ']') {
      ++at_;
      return true;
    }
    for (;;) {
      // The element is parsed in place, not copied in afterwards. The pointer to it stays good
      // because the nested call grows only the element's own array, never this one.
      out->array_.emplace_back();
      if (!value(&out->array_.back(), depth + 1))
        return false;
      skipSpace();
      if (at_ < text_.size() && text_[at_] == ',') {
        ++at_;
        continue;
      }
      if (at_ < text_.size() && text_[at_] == ']') {
        ++at_;
        return true;
      }
      return fail("expected , or ]");
    }
  }

  bool object(JsonValue* out, int depth) {
    out->type_ = JsonValue::Type::Object;
    ++at_;
    skipSpace();
    if (at_ < text_.size() && text_[at_] == '}') {
      ++at_;
      return true;
    }
    for (;;) {
      skipSpace();
      if (at_ >= text_.size() || text_[at_] != '"')
        return fail("expected a member name");
      std::string name;
      if (!string(&name))
        return false;
      skipSpace();
      if (at_ >= text_.size() || text_[at_] != ':')
        return fail("expected :");
      ++at_;
      JsonValue member;
      if (!value(&member, depth + 1))
        return false;
      // A repeated name overwrites the earlier member: {"a":1,"a":2} keeps 2.
      out->members_[std::move(name)] = std::move(member);
      skipSpace();
      if (at_ < text_.size() && text_[at_] == ',') {
        ++at_;
        continue;
      }
      if (at_ < text_.size() && text_[at_] == '}') {
        ++at_;
        return true;
      }
      return fail("expected , or }");
    }
  }

  const std::string& text_;
  // The next byte to read. It never passes text_.size(), which the compare() calls rely on, as
  // they throw for a position beyond the end.
  std::size_t at_ = 0;
  std::string why_;
};

// On failure the partly filled value is dropped, so a caller never sees half a tree.
std::optional<JsonValue> JsonValue::parse(const std::string& text, std::string* why) {
  JsonValue value;
  JsonParser parser(text);
  if (!parser.parseDocument(&value)) {
    if (why)
      *why = parser.why();
    return std::nullopt;
  }
  return value;
}

// A value that is not an object has no members, so it gives nullptr too. The pointer refers into
// this value and lasts no longer than it.
const JsonValue* JsonValue::find(const std::string& name) const {
  const auto member = members_.find(name);
  return member == members_.end() ? nullptr : &member->second;
}

namespace {

// The length of the well-formed UTF-8 sequence at text[at] (no overlong forms, no surrogates,
// nothing past U+10FFFF), or 0 when it is not one.
std::size_t utf8Length(const std::string& text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
  const unsigned char lead = byte(0);
  std::size_t length = 0;
  // Only the second byte's range depends on the lead: after E0 it starts at A0 and after F0 at 90,
  // to bar overlong forms; after ED it ends at 9F, to bar surrogates; after F4 at 8F, to stay
  // within U+10FFFF. Leads C0 and C1 could only begin overlong forms.
  unsigned char low = 0x80, high = 0xBF;  // the second byte's range
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    low = lead == 0xE0 ? 0xA0 : 0x80;
    high = lead == 0xED ? 0x9F : 0xBF;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    low = lead == 0xF0 ? 0x90 : 0x80;
    high = lead == 0xF4 ? 0x8F : 0xBF;
  } else {
    return 0;
  }
  if (at + length > text.size() || byte(1) < low || byte(1) > high)
    return 0;
  for (std::size_t i = 2; i < length; ++i)
    if (byte(i) < 0x80 || byte(i) > 0xBF)
      return 0;
  return length;
}

}  // namespace

std::string jsonQuoted(const std::string& text) {
  std::string quoted = "\"";
  for (std::size_t at = 0; at < text.size(); ++at) {
    const char c = text[at];
    if (static_cast<unsigned char>(c) >= 0x80) {
      // File names are bytes: UTF-8 passes through as it is, any other byte XX becomes \udcXX,
      // the form Python's surrogateescape gives it, so that the name is kept exactly.
      if (const std::size_t length = utf8Length(text, at)) {
        quoted.append(text, at, length);
        // One less than the length, since the loop's own ++at steps over the last byte.
        at += length - 1;
      } else {
        // Six characters and the terminator. The cast to unsigned char matters where char is
        // signed: without it byte FF would print as ffffffff, not ff.
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, "\\udc%02x",
                      unsigned(static_cast<unsigned char>(c)));
        quoted += escaped;
      }
      continue;
    }
    switch (c) {
      case '"':
        quoted += "\\\"";
        break;
      case '\\':
        quoted += "\\\\";
        break;
      case '\n':
        quoted += "\\n";
        break;
      case '\r':
        quoted += "\\r";
        break;
      case '\t':
        quoted += "\\t";
        break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\u%04x", unsigned(c));
          quoted += escaped;
        } else {
          quoted += c;
        }
    }
  }
  return quoted + "\"";
}

}  // namespace tindrel
