/*
 * A recursive-descent parser walks the input once with a single cursor, `pos`, and builds a tree
 * of `Json` nodes. `Value` looks at the next non-space character and hands off to the object,
 * array, string, literal or number branch. `Parse` then accepts nothing but whitespace after that
 * value. Every error throws `std::runtime_error` carrying the cursor offset. `ReadJsonFile` reads
 * a whole file and parses it in one go.
 */
#ifndef TAVRIN_TESTS_SUPPORT_MINI_JSON_H
#define TAVRIN_TESTS_SUPPORT_MINI_JSON_H

// A small JSON reader for the reference traces the tests compare against.
// Numbers are kept as their text, so hexadecimal doubles stored as strings and
// plain numbers read the same way.

#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace tavrin_test {

// One node, tagged by `kind`: only the field that matches the kind is filled, and the others stay
// empty or false.
struct Json {
  enum class Kind { Null, Bool, Number, String, Array, Object } kind = Kind::Null;
  bool boolean = false;
  std::string text;  // string value, or the number's text
  std::vector<Json> items;
  std::map<std::string, Json> members;

  // A missing key throws with the key's name rather than inserting an empty member, so a misspelt
  // name in a test fails loudly.
  const Json& operator[](const std::string& key) const {
    auto it = members.find(key);
    if (it == members.end()) throw std::runtime_error("missing JSON member " + key);
    return it->second;
  }
  // `items.at` throws `std::out_of_range` for an index past the end.
  const Json& operator[](size_t i) const { return items.at(i); }
  // For anything but an array this gives the member count, so strings, numbers, booleans and null
  // all report 0.
  size_t size() const { return kind == Kind::Array ? items.size() : members.size(); }
  bool has(const std::string& key) const { return members.count(key) != 0; }
  // Strings such as "0x1.8p+1" and plain numbers alike.
  double asDouble() const { return std::strtod(text.c_str(), nullptr); }
  // `strtoll` stops at the first non-digit, so "3.0" gives 3, and text with no leading digits
  // gives 0.
  long long asInt() const { return std::strtoll(text.c_str(), nullptr, 10); }
  const std::string& asString() const { return text; }
};

class JsonParser {
 public:
  explicit JsonParser(std::string input) : s(std::move(input)) {}

  Json Parse() {
    Json v = Value();
    Space();
    // Trailing whitespace is allowed; anything else after the top-level value fails.
    if (pos != s.size()) Fail("trailing characters");
    return v;
  }

 private:
  [[noreturn]] void Fail(const char* what) {
    throw std::runtime_error(std::string("JSON: ") + what + " at " + std::to_string(pos));
  }
  void Space() {
    while (pos < s.size() && (s[pos] == ' ' || s[pos] == '\n' || s[pos] == '\r' || s[pos] == '\t'))
      ++pos;
  }
  // `Peek` skips whitespace first, so callers never call `Space` before it.
  char Peek() {
    Space();
    if (pos >= s.size()) Fail("unexpected end");
    return s[pos];
  }
  void Expect(char c) {
    if (Peek() != c) Fail("unexpected character");
    ++pos;
  }
  std::string String() {
    Expect('"');
    std::string out;
    // The loop stops at the first unescaped quote; if the input runs out first, the closing
    // `Expect` fails with "unexpected end".
    while (pos < s.size() && s[pos] != '"') {
      char c = s[pos++];
      if (c == '\\') {
        if (pos >= s.size()) Fail("bad escape");
        char e = s[pos++];
        // clang-format off
        switch (e) {
          case 'n': out += '\n'; break;
          case 'r': out += '\r'; break;
          case 't': out += '\t'; break;
          case 'b': out += '\b'; break;
          case 'f': out += '\f'; break;
          case 'u': {
            if (pos + 4 > s.size()) Fail("bad \\u escape");
            const unsigned code = static_cast<unsigned>(std::stoul(s.substr(pos, 4), nullptr, 16));
            pos += 4;
            if (code < 0x80) {
              out += static_cast<char>(code);
            } else if (code < 0x800) {
              out += static_cast<char>(0xC0 | (code >> 6));
              out += static_cast<char>(0x80 | (code & 0x3F));
            } else {
              out += static_cast<char>(0xE0 | (code >> 12));
              out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
              out += static_cast<char>(0x80 | (code & 0x3F));
            }
            break;
          }
          // Escaped quote, backslash and slash land here and append the character itself.
          default: out += e; break;
        }
        // clang-format on
      } else {
        out += c;
      }
    }
    Expect('"');
    return out;
  }
  Json Value() {
    Json v;
    const char c = Peek();
    if (c == '{') {
      v.kind = Json::Kind::Object;
      ++pos;
      if (Peek() == '}') {
        ++pos;
        return v;
      }
      for (;;) {
        std::string key = String();
        Expect(':');
        // `emplace` leaves an existing key alone, so of duplicate keys the first one wins.
        v.members.emplace(std::move(key), Value());
        if (Peek() == ',') {
          ++pos;
          continue;
        }
        Expect('}');
        return v;
      }
    }
    if (c == '[') {
      v.kind = Json::Kind::Array;
      ++pos;
      if (Peek() == ']') {
        ++pos;
        return v;
      }
      for (;;) {
        v.items.push_back(Value());
        if (Peek() == ',') {
          ++pos;
          continue;
        }
        Expect(']');
        return v;
      }
    }
    if (c == '"') {
      v.kind = Json::Kind::String;
      v.text = String();
      return v;
    }
    if (s.compare(pos, 4, "true") == 0) {
      pos += 4;
      v.kind = Json::Kind::Bool;
      v.boolean = true;
      return v;
    }
    if (s.compare(pos, 5, "false") == 0) {
      pos += 5;
      v.kind = Json::Kind::Bool;
      return v;
    }
    if (s.compare(pos, 4, "null") == 0) {
      pos += 4;
      return v;
    }
    const size_t start = pos;
    // Any run of these characters is taken without checking number grammar; `strtod` later reads
    // as far as the run forms a valid number.
    while (pos < s.size() && std::string("+-0123456789.eE").find(s[pos]) != std::string::npos)
      ++pos;
    if (pos == start) Fail("unexpected character");
    v.kind = Json::Kind::Number;
    v.text = s.substr(start, pos - start);
    return v;
  }

  std::string s;
  size_t pos = 0;
};

inline Json ReadJsonFile(const std::string& path) {
  // Binary mode keeps the bytes untranslated, and copying `rdbuf` reads the whole file into one
  // string.
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open " + path);
  std::ostringstream all;
  all << in.rdbuf();
  return JsonParser(all.str()).Parse();
}

}  // namespace tavrin_test

#endif  // TAVRIN_TESTS_SUPPORT_MINI_JSON_H
