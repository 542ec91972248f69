/*
 * Turns a CSV recipe into anim commands and merges them into a level. ReadRecipe parses the text
 * into trimmed rows, CommandsOfRecipe resolves each row's names, numbers and frames against one
 * level and game, and ApplyRecipe adds the commands the animations do not hold yet. The resolved
 * commands are built from the level's own animations, so the level given to ApplyRecipe should be
 * the one they were resolved against. A row is refused through a filled why, and the refusals are
 * gathered and thrown as one ECueListing. Names are compared folded, so case and punctuation do
 * not matter.
 */
#include "anim/recipe.h"

#include <csv.h>

#include <algorithm>
#include <charconv>
#include <cctype>
#include <map>
#include <optional>

#include "anim/command_fields.h"
#include "anim/cue_edit.h"
#include "anim/sound_commands.h"

namespace halvesk {
namespace {

constexpr int kColumns = 6;
// 16383, fourteen bits set. The refusal in CommandsOfRow spells the number out, so the two change
// together.
constexpr int kLastEffect = 0x3FFF;

std::string Trimmed(std::string_view s) {
  // The casts to unsigned char are needed because isspace is undefined for negative values, which
  // bytes past ASCII can be. A text of spaces alone ends with a equal to b and gives an empty
  // string.
  size_t a = 0, b = s.size();
  while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
  while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
  return std::string(s.substr(a, b - a));
}

// A name as recipes match it: lower case, each run of anything but letters
// and digits one space.
std::string Folded(std::string_view s) {
  // A space is added only after something else, so none leads and none doubles, and the one that
  // may trail is dropped at the end: " Left_-Foot!" becomes "left foot".
  std::string out;
  for (const char c : s) {
    if (std::isalnum(static_cast<unsigned char>(c))) {
      out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    } else if (!out.empty() && out.back() != ' ') {
      out += ' ';
    }
  }
  if (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

std::optional<int64_t> WholeNumber(std::string_view s) {
  int64_t value = 0;
  // from_chars stops at the first character that does not fit, so end must be the end of the text:
  // "-3" is read, while "12a", "+5", " 5" and a number past 64 bits give nothing.
  const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (s.empty() || error != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return value;
}

// The CSV parser's records, each with the line its first cell ends on.
struct Collected {
  // Records[k] began on Lines[k]; RecordRead pushes to both together.
  std::vector<std::vector<std::string>> Records;
  std::vector<int> Lines;
  // The cells of the record being read. Being empty is what tells FieldRead that the next cell is
  // a record's first.
  std::vector<std::string> Current;
  int Line = 1, FirstLine = 1;
};

void FieldRead(void* text, size_t length, void* data) {
  auto* c = static_cast<Collected*>(data);
  if (c->Current.empty()) c->FirstLine = c->Line;
  c->Current.emplace_back(text ? static_cast<const char*>(text) : "", text ? length : 0);
}

void RecordRead(int, void* data) {
  auto* c = static_cast<Collected*>(data);
  c->Records.push_back(std::move(c->Current));
  c->Lines.push_back(c->FirstLine);
  // A moved-from vector has no promised content, so it is cleared for FieldRead's test of the next
  // record's first cell.
  c->Current.clear();
}

Collected ParseCsv(std::string_view text) {
  // A byte order mark left in would join the first cell, and a quoted first cell would then have
  // its quote inside an unquoted one, which strict parsing refuses.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  csv_parser parser;
  // CSV_STRICT refuses stray quotes, and CSV_STRICT_FINI makes csv_fini fail on a quote still open
  // at the end of the text.
  if (csv_init(&parser, CSV_STRICT | CSV_STRICT_FINI) != 0) throw ECueListing("the recipe cannot be read (out of memory)");
  Collected c;
  // Frees the parser on the throws below as well as on return. It is declared after csv_init has
  // succeeded, so a failed init is not freed.
  struct Free {
    csv_parser* P;
    ~Free() { csv_free(P); }
  } free{&parser};
  // Fed a line at a time, so that each record knows its line.
  size_t at = 0;
  while (at < text.size()) {
    // Without a last newline find gives npos, and the min turns that into the end of the text: in
    // "a,b\nc" the pieces are [0, 4) and [4, 5). The loop condition keeps size() - 1 from
    // wrapping.
    const size_t end = std::min(text.find('\n', at), text.size() - 1) + 1;
    if (csv_parse(&parser, text.data() + at, end - at, FieldRead, RecordRead, &c) != end - at)
      throw ECueListing("line " + std::to_string(c.Line) + ": not CSV (" + csv_strerror(csv_error(&parser)) + ")");
    at = end;
    ++c.Line;
  }
  // Hands over a last record that has no newline. Line already stands one past the last piece fed,
  // hence the - 1 in the message.
  if (csv_fini(&parser, FieldRead, RecordRead, &c) != 0)
    throw ECueListing("line " + std::to_string(c.Line - 1) + ": not CSV (" + csv_strerror(csv_error(&parser)) + ")");
  return c;
}

bool IsHeader(const std::vector<std::string>& record) {
  // The cells are folded but kRecipeHeader is compared as it stands, so it must itself be lower
  // case with bare commas between the names.
  std::string joined;
  for (const std::string& cell : record) joined += (joined.empty() ? "" : ",") + Folded(cell);
  return joined == kRecipeHeader;
}

// One name among numbered ones: the one whose folded name is the cell's,
// else the only one holding it. Empty with why when none or several do.
template <class Names>
std::optional<int> Named(const Names& names, const std::string& cell, const std::string& what, std::string& why) {
  // An exact match wins over names that merely contain the cell: "door" picks "Door" even beside
  // "Trapdoor", while "trap" with "Trap door" and "Spike trap" is refused as ambiguous. Of several
  // exact matches the first in the container's order is taken.
  const std::string folded = Folded(cell);
  std::vector<std::pair<int, std::string>> exact, partial;
  for (const auto& [number, name] : names) {
    const std::string f = Folded(name);
    if (f == folded) exact.push_back({number, name});
    // An empty text is found in every name, so a cell that folds to nothing, such as "--", must
    // not count as a partial match.
    if (!folded.empty() && f.find(folded) != std::string::npos) partial.push_back({number, name});
  }
  if (!exact.empty()) return exact.front().first;
  if (partial.size() == 1) return partial.front().first;
  if (partial.empty()) {
    // MoveableOf tells "none matched" from "several matched" by this message's opening words, so
    // rewording it changes which rows can be skipped.
    why = "no " + what + " is named \"" + cell + "\"";
    return std::nullopt;
  }
  why = "\"" + cell + "\" names more than one " + what + ":";
  for (size_t k = 0; k < partial.size() && k < 5; ++k)
    why += (k ? ", " : " ") + std::to_string(partial[k].first) + " (" + partial[k].second + ")";
  if (partial.size() > 5) why += ", ...";
  return std::nullopt;
}

const CommandKindRule* KindNamed(const std::string& cell) {
  const std::string folded = Folded(cell);
  for (const CommandKindRule& rule : CommandKinds())
    if (folded == Folded(rule.Key) || folded == Folded(rule.Caption)) return &rule;
  return nullptr;
}

// The frames a cell names: "5", "1 and 5", "3, 7, 11".
std::optional<std::vector<int64_t>> FramesOf(const std::string& cell) {
  // "and" between frames is a comma (a frame holds no letters).
  std::string list;
  // "1 and 5" becomes "1 , 5" and then 1 and 5. "1, and 5" leaves an empty piece between two
  // commas, which is no number, so the whole cell is refused, as an empty cell is.
  for (size_t k = 0; k < cell.size();) {
    if (k + 3 <= cell.size() && Folded(cell.substr(k, 3)) == "and") {
      list += ',';
      k += 3;
    } else {
      list += cell[k++];
    }
  }
  std::vector<int64_t> frames;
  size_t start = 0;
  for (;;) {
    const size_t comma = list.find_first_of(",;", start);
    const std::optional<int64_t> n = WholeNumber(Trimmed(list.substr(start, comma == std::string::npos ? std::string::npos : comma - start)));
    if (!n) return std::nullopt;
    frames.push_back(*n);
    if (comma == std::string::npos) return frames;
    start = comma + 1;
  }
}

std::optional<std::vector<int64_t>> NumbersOf(const std::string& cell) {
  std::vector<int64_t> out;
  std::string word;
  // Runs one step past the end with a space, so the last word is closed like the others. Repeated
  // separators are passed over, and an empty cell gives an empty list rather than nothing, which
  // is what a kind without operands needs.
  for (size_t k = 0; k <= cell.size(); ++k) {
    const char c = k < cell.size() ? cell[k] : ' ';
    if (std::isspace(static_cast<unsigned char>(c)) || c == ',' || c == ';') {
      if (word.empty()) continue;
      const std::optional<int64_t> n = WholeNumber(word);
      if (!n) return std::nullopt;
      out.push_back(*n);
      word.clear();
    } else {
      word += c;
    }
  }
  return out;
}

struct Context {
  const TR2_Nivel& Level;
  Game G;
  const RecipeNames& Names;
};

// The moveable a cell names, or why not; absent says a name the catalogue
// knows that this level does not hold.
std::optional<uint32_t> MoveableOf(const Context& c, const std::string& cell, std::string& why, bool& absent) {
  // The smaller of the declared count and the vector's size, so that an index below it is good for
  // both.
  const uint32_t count = std::min<uint32_t>(c.Level.NumMoveables, static_cast<uint32_t>(c.Level.Moveables.size()));
  // A whole number is taken as an index and never looked up as a name.
  if (const std::optional<int64_t> n = WholeNumber(cell)) {
    if (*n < 0 || *n >= count) {
      why = "no moveable " + cell + " (the level has " + std::to_string(count) + ", counted from 0)";
      return std::nullopt;
    }
    return static_cast<uint32_t>(*n);
  }
  std::map<int, std::string> here;
  for (uint32_t m = 0; m < count; ++m) here.emplace(static_cast<int>(m), MoveableCaption(c.Names.Moveables, c.Level.Moveables[m].ObjectID));
  if (const std::optional<int> m = Named(here, cell, "moveable", why)) return static_cast<uint32_t>(*m);
  if (why.rfind("no moveable", 0) == 0) {
    std::map<int, std::string> known;
    for (size_t id = 0; id < c.Names.Moveables.Names.size(); ++id)
      if (!c.Names.Moveables.Names[id].empty()) known.emplace(static_cast<int>(id), c.Names.Moveables.Names[id]);
    std::string unused;
    // Set only when the catalogue settles on one name. A cell that is ambiguous there stays a
    // plain refusal, and the catalogue's own message is dropped so that why keeps speaking of the
    // level.
    absent = Named(known, cell, "moveable", unused).has_value();
    if (absent) why = "no moveable \"" + cell + "\" here";
  }
  return std::nullopt;
}

// One row's commands, or why the level refuses it.
std::vector<WantedCommand> CommandsOfRow(const Context& c, const RecipeRow& r, std::string& why, bool& absent) {
  // An empty why is what marks success; each return of an empty list below comes with why filled.
  // The animation is checked before LevelAnimationOf is asked for it.
  const std::optional<uint32_t> m = MoveableOf(c, r.Moveable, why, absent);
  if (!m) return {};
  const int32_t animations = AnimationCountOf(c.Level, static_cast<int32_t>(*m));
  const std::optional<int64_t> a = WholeNumber(r.Animation);
  if (!a || *a < 1 || *a > animations) {
    why = "the moveable has no animation \"" + r.Animation + "\" (it has " + std::to_string(std::max(animations, 0)) + ", from 1)";
    return {};
  }
  const int32_t li = LevelAnimationOf(c.Level, *m, static_cast<int32_t>(*a));
  const CommandKindRule* rule = KindNamed(r.Kind);
  if (!rule) {
    why = "\"" + r.Kind + "\" is no kind of command (sound, effect, move_origin, jump_velocity, empty_hands, kill)";
    return {};
  }
  CommandFields fields;
  fields.Kind = rule->Kind;
  if (!rule->Framed) {
    // "both" is let through because it means the same as an empty condition.
    if (!r.Frame.empty() || (!r.Condition.empty() && Folded(r.Condition) != "both")) {
      why = std::string(rule->Key) + " takes no frame and no condition";
      return {};
    }
    const std::optional<std::vector<int64_t>> values = NumbersOf(r.Value);
    if (!values || values->size() != static_cast<size_t>(rule->Operands)) {
      why = rule->Kind == CommandKind::MoveOrigin     ? "a move of the origin takes \"x y z\" as its value"
            : rule->Kind == CommandKind::JumpVelocity ? "a jump takes \"vertical horizontal\" as its value"
                                                      : std::string(rule->Key) + " takes no value";
      return {};
    }
    for (size_t k = 0; k < values->size(); ++k) {
      if ((*values)[k] < INT16_MIN || (*values)[k] > INT16_MAX) {
        why = "value " + std::to_string((*values)[k]) + " does not fit a word (-32768 to 32767)";
        return {};
      }
      fields.Values[k] = (*values)[k];
    }
    return {{*m, static_cast<int32_t>(*a), CommandOf(c.Level, li, fields)}};
  }
  // A sound or an effect: what it plays, its condition, its frames.
  int value = 0;
  if (rule->Kind == CommandKind::PlaySound) {
    if (const std::optional<int64_t> n = WholeNumber(r.Value)) {
      // The number is capped before the cast: 65541 cast bare to 16 bits would become 5 and could
      // pass as a valid sound.
      if (*n < 0 || !SoundIdInRange(c.Level, c.G, static_cast<int16_t>(std::min<int64_t>(*n, INT16_MAX)))) {
        why = "sound " + r.Value + " lies past the game's sound map";
        return {};
      }
      value = static_cast<int>(*n);
    } else {
      const auto game = c.Names.Sounds.ByGame.find(static_cast<int>(VersionOf(c.G)));
      const std::optional<int> id = game == c.Names.Sounds.ByGame.end() ? std::nullopt : Named(game->second, r.Value, "sound", why);
      if (!id) {
        // Named fills why when it fails, so it is empty here only when the game has no list of
        // sound names.
        if (why.empty()) why = "no sound is named \"" + r.Value + "\"";
        return {};
      }
      value = *id;
    }
    // Asked of numbers and names alike, since a name may belong to a sound this level lacks.
    if (!SoundDefined(c.Level, c.G, static_cast<int16_t>(value))) {
      why = "sound " + std::to_string(value) + " is not defined by the level (the cue would be silent)";
      return {};
    }
  } else {
    if (const std::optional<int64_t> n = WholeNumber(r.Value)) {
      if (*n < 0 || *n > kLastEffect) {
        why = "effect " + r.Value + " lies past what an effect command holds (0 to 16383)";
        return {};
      }
      value = static_cast<int>(*n);
    } else {
      const auto game = c.Names.Effects.ByGame.find(static_cast<int>(VersionOf(c.G)));
      // Named wants pairs of number and text, so the effects' names are copied out of their
      // records. With no list for the game the map stays empty and Named refuses the cell.
      std::map<int, std::string> named;
      if (game != c.Names.Effects.ByGame.end())
        for (const auto& [number, effect] : game->second) named.emplace(number, effect.Name);
      const std::optional<int> number = Named(named, r.Value, "effect", why);
      if (!number) return {};
      value = *number;
    }
  }
  // TR3's footprint: the left foot is the land flag's bit, the right none.
  const std::string condition = Folded(r.Condition);
  const bool footed = rule->Kind == CommandKind::Effect && FootOf(c.G, static_cast<int16_t>(value)).has_value();
  if (condition == "land" || (footed && condition == "left foot")) {
    fields.Where = Condition::Land;
  } else if (condition == "water") {
    // An empty condition, "both" and a footprint's "right foot" pass all these branches and leave
    // Where at its default.
    fields.Where = Condition::Water;
  } else if (!condition.empty() && condition != "both" && !(footed && condition == "right foot")) {
    why = "\"" + r.Condition + "\" is no condition (land, water, both" + (footed ? ", left foot, right foot)" : ")");
    return {};
  }
  if (rule->Kind == CommandKind::Effect) {
    why = EffectFlagsRefusal(c.G, FlagOf(fields.Where));
    if (!why.empty()) return {};
  }
  fields.Values[0] = value;
  const std::optional<std::vector<int64_t>> frames = FramesOf(r.Frame);
  if (!frames) {
    why = "\"" + r.Frame + "\" names no frames (\"5\", \"1 and 5\", \"3, 7, 11\")";
    return {};
  }
  const int32_t count = FrameCountOf(c.Level, li);
  std::vector<WantedCommand> out;
  // Each frame becomes its own command, so "3, 7, 11" gives three, and one bad frame refuses the
  // row whole. A frame named twice is kept twice.
  for (const int64_t f : *frames) {
    if (f < 1 || f > count || !FrameStorable(c.Level, li, f)) {
      why = "frame " + std::to_string(f) + " lies outside the animation's " + std::to_string(count) + " frame" + (count == 1 ? "" : "s");
      return {};
    }
    fields.Frame = f;
    out.push_back({*m, static_cast<int32_t>(*a), CommandOf(c.Level, li, fields)});
  }
  return out;
}

}  // namespace

bool IsRecipe(std::string_view text) {
  // Its first line's cells, as plain commas part them (the header quotes none).
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  // With CRLF line ends the last cell keeps its '\r', which folding drops.
  const std::string_view first = text.substr(0, text.find('\n'));
  std::vector<std::string> cells;
  for (size_t at = 0;;) {
    const size_t comma = first.find(',', at);
    cells.emplace_back(first.substr(at, comma == std::string_view::npos ? std::string_view::npos : comma - at));
    if (comma == std::string_view::npos) break;
    at = comma + 1;
  }
  return IsHeader(cells);
}

std::vector<RecipeRow> ReadRecipe(std::string_view text) {
  const Collected c = ParseCsv(text);
  if (c.Records.empty() || !IsHeader(c.Records[0]))
    throw ECueListing(std::string("line 1: a recipe starts with the line \"") + kRecipeHeader + "\"");
  std::vector<RecipeRow> rows;
  for (size_t k = 1; k < c.Records.size(); ++k) {
    std::vector<std::string> cells = c.Records[k];
    const std::string where = "line " + std::to_string(c.Lines[k]);
    // Tested before the cell count, so a remark may hold any number of commas. It has still gone
    // through the CSV parser, so its quotes must be well formed.
    if (!cells.empty() && Trimmed(cells[0]).rfind('#', 0) == 0) continue;
    if (std::all_of(cells.begin(), cells.end(), [](const std::string& s) { return Trimmed(s).empty(); })) continue;
    if (cells.size() > static_cast<size_t>(kColumns))
      throw ECueListing(where + ": " + std::to_string(cells.size()) + " cells, past the recipe's six (put a cell with commas in quotes)");
    // A short row is filled up with empty cells, so trailing commas may be left out.
    cells.resize(kColumns);
    for (std::string& cell : cells) cell = Trimmed(cell);
    rows.push_back({c.Lines[k], cells[0], cells[1], cells[2], cells[3], cells[4], cells[5]});
  }
  return rows;
}

RecipeCommands CommandsOfRecipe(const std::vector<RecipeRow>& rows, const TR2_Nivel& level, Game game, const RecipeNames& names,
                                bool skipAbsent) {
  const Context c{level, game, names};
  RecipeCommands out;
  std::string refused;
  for (const RecipeRow& r : rows) {
    std::string why;
    bool absent = false;
    std::vector<WantedCommand> commands = CommandsOfRow(c, r, why, absent);
    const std::string line = "line " + std::to_string(r.Line) + ": ";
    // Only a moveable the catalogue knows but the level lacks can be skipped, and only when the
    // caller allows it; other refusals still stop the recipe.
    if (!why.empty() && absent && skipAbsent) {
      out.Skipped.push_back(line + why);
    } else if (!why.empty()) {
      refused += (refused.empty() ? "" : "\n") + line + why;
    } else {
      out.Commands.insert(out.Commands.end(), commands.begin(), commands.end());
    }
  }
  // Thrown after the last row, so the user sees all the refused lines at once and no partial list
  // is returned.
  if (!refused.empty()) throw ECueListing(refused);
  return out;
}

int ApplyRecipe(TR2_Nivel& level, const std::vector<WantedCommand>& wanted) {
  std::vector<AnimationCommands> sets;
  std::map<std::pair<uint32_t, int32_t>, size_t> where;
  // Shares its indices with sets. Matching takes commands out of here, while the set keeps them
  // all.
  std::vector<std::vector<AnimCommand>> unmatched;  // each animation's commands not yet matched by the recipe
  for (const WantedCommand& w : wanted) {
    // The index offered is the one the new set will get, so both vectors must grow by one before
    // the next row.
    auto [at, fresh] = where.try_emplace(std::make_pair(w.Moveable, w.Animation), sets.size());
    if (fresh) {
      const int32_t li = LevelAnimationOf(level, w.Moveable, w.Animation);
      if (li < 0) throw ECueListing("moveable " + std::to_string(w.Moveable) + " has no animation " + std::to_string(w.Animation));
      const BlockWalk walk = WalkBlock(level, li);
      AnimationCommands set{w.Moveable, w.Animation, {}};
      // The set starts with the commands the animation already declares, since what is handed over
      // below is its full list and not just the additions.
      for (size_t k = 0; k < walk.DeclaredRead(); ++k) set.Commands.push_back(walk.Commands[k].Command);
      unmatched.push_back(set.Commands);
      sets.push_back(std::move(set));
    }
    std::vector<AnimCommand>& left = unmatched[at->second];
    const auto held = std::find(left.begin(), left.end(), w.Command);
    if (held != left.end()) {
      // A held command answers for one wanted command only: if the animation holds it once and the
      // recipe asks for it twice, one is added. Asked for once, nothing is added, so a recipe
      // already in place does not double its commands.
      left.erase(held);
    } else {
      sets[at->second].Commands.push_back(w.Command);
    }
  }
  return ApplyAnimationCommands(level, sets);
}

}  // namespace halvesk
