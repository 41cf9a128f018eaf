#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tindrel {

// Just enough JSON for the files this program writes and reads back: objects, arrays, strings,
// whole numbers, true, false and null. Fractions and exponents are refused, not rounded.
//
// Our own, not a library's: nlohmann-json throws on strings that are not UTF-8, and a GIF's file
// name (frames.json's source name, a manifest's paths) may be any bytes; it also took twice our
// time to parse a 188 MB record.
class JsonValue {
 public:
  enum class Type { Null, Bool, Integer, String, Array, Object };

  // Parses a whole text; nullopt (and a reason in *why) when it is not such JSON.
  static std::optional<JsonValue> parse(const std::string& text, std::string* why = nullptr);

  Type type() const { return type_; }
  bool isBool() const { return type_ == Type::Bool; }
  bool boolean() const { return integer_ != 0; }
  bool isInteger() const { return type_ == Type::Integer; }
  bool isString() const { return type_ == Type::String; }
  bool isArray() const { return type_ == Type::Array; }
  bool isObject() const { return type_ == Type::Object; }
  std::int64_t integer() const { return integer_; }
  const std::string& string() const { return string_; }
  const std::vector<JsonValue>& array() const { return array_; }
  // A member of an object, or nullptr.
  const JsonValue* find(const std::string& name) const;

 private:
  friend class JsonParser;

  Type type_ = Type::Null;
  std::int64_t integer_ = 0;
  std::string string_;
  std::vector<JsonValue> array_;
  std::map<std::string, JsonValue> members_;
};

// `text` as a JSON string literal, quotes included. Bytes that are not UTF-8 are written as
// \udc80-\udcff (byte XX as \udcXX, Python's surrogateescape form) and read back as the bytes.
std::string jsonQuoted(const std::string& text);

}  // namespace tindrel
