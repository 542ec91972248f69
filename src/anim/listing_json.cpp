#include "anim/listing_json.h"

#include <algorithm>
#include <climits>

#include "anim/cue_apply.h"

namespace halvesk::listing {

// A value as a message shows it: numbers and short texts as they are,
// anything else by its kind, never the whole of a value of any size.
std::string Shown(const json& v) {
  if (v.is_number() || v.is_boolean() || v.is_null()) return v.dump();
  if (v.is_string()) {
    const std::string& text = v.get_ref<const std::string&>();
    if (text.size() <= 40) return json(text).dump(-1, ' ', false, json::error_handler_t::replace);
    return json(text.substr(0, 40)).dump(-1, ' ', false, json::error_handler_t::replace) + "...";
  }
  return v.is_array() ? "an array" : "an object";
}

// The integer at key, which must lie in [lo, hi].
int64_t Integer(const json& entry, const char* key, int64_t lo, int64_t hi, const std::string& where, std::optional<Said> said) {
  const auto it = entry.find(key);
  if (it == entry.end()) throw ECueListing(where + ": \"" + key + "\" is missing");
  const json& v = *it;
  bool ok = false;
  int64_t value = 0;
  if (v.is_number_unsigned()) {
    const uint64_t u = v.get<uint64_t>();
    ok = u <= static_cast<uint64_t>(hi) && static_cast<int64_t>(u) >= lo;
    value = static_cast<int64_t>(std::min<uint64_t>(u, INT64_MAX));
  } else if (v.is_number_integer()) {
    value = v.get<int64_t>();
    ok = value >= lo && value <= hi;
  }
  if (!ok)
    throw ECueListing(where + ": \"" + key + "\" must be a whole number from " + std::to_string(said ? said->Lo : lo) + " to " +
                      std::to_string(said ? said->Hi : hi) + " (it is " + Shown(v) + ")");
  return value;
}

// The deepest nesting of arrays and objects in text, counted outside
// strings, stopping as soon as it passes limit: a text nested thousands
// deep is refused before the parser builds it (and before anything would
// walk it recursively).
int NestingOf(std::string_view text, int limit) {
  int depth = 0, deepest = 0;
  bool inString = false, escaped = false;
  for (const char c : text) {
    if (inString) {
      if (escaped) escaped = false;
      else if (c == '\\') escaped = true;
      else if (c == '"') inString = false;
      continue;
    }
    if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      deepest = std::max(deepest, ++depth);
      if (deepest > limit) break;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return deepest;
}

json ParseListingJson(std::string_view text, const std::string& noun) {
  json listing;
  try {
    listing = json::parse(text.begin(), text.end());
  } catch (const json::parse_error& e) {
    // Where the text stops being JSON, as a text editor counts it.
    const size_t at = std::min(e.byte > 0 ? e.byte - 1 : 0, text.size());
    const std::string_view before = text.substr(0, at);
    const size_t line = 1 + static_cast<size_t>(std::count(before.begin(), before.end(), '\n'));
    const size_t lineStart = before.rfind('\n');
    const size_t column = 1 + at - (lineStart == std::string_view::npos ? 0 : lineStart + 1);
    throw ECueListing("not a " + noun + " (the text is not JSON at line " + std::to_string(line) + ", column " +
                      std::to_string(column) + ")");
  } catch (const json::exception& e) {
    throw ECueListing("not a " + noun + " (" + e.what() + ")");
  }
  return listing;
}

}  // namespace halvesk::listing
