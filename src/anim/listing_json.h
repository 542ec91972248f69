// What the readers of listings (cue and command listings, as the tool
// prints them) share: the JSON parsed with the place it stops being JSON
// told, the nesting measured before parsing, and whole numbers read with
// the range they must lie in. Every refusal is an ECueListing.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace halvesk::listing {

using json = nlohmann::json;

// The range a number is told to lie in: the one the caller checks in the
// end, which may be narrower than the one checked here.
struct Said {
  int64_t Lo, Hi;
};

// A value as a message shows it: numbers and short texts as they are,
// anything else by its kind, never the whole of a value of any size.
std::string Shown(const json& v);

// The integer at key, which must lie in [lo, hi].
int64_t Integer(const json& entry, const char* key, int64_t lo, int64_t hi, const std::string& where, std::optional<Said> said = {});

// The deepest nesting of arrays and objects in text, counted outside
// strings, stopping as soon as it passes limit.
int NestingOf(std::string_view text, int limit);

// The text parsed; refused as "not a <noun> (…)" where it is no JSON.
json ParseListingJson(std::string_view text, const std::string& noun);

}  // namespace halvesk::listing
