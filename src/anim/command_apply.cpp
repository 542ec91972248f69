/*
 * Reads a JSON listing of animation commands and makes the named animations hold exactly those
 * commands. ParseCommandListing checks each entry against the level, and its own refusals throw
 * ECueListing with the entry's number, counted from 1. ApplyCommandListing groups the result by
 * moveable and animation, and ApplyAnimationCommands compares each group with the block's walk and
 * edits only where they differ, all within one AllOrNothing call. The listing must be parsed
 * against the same level it is applied to, since its indexes are resolved there.
 */
#include "anim/command_apply.h"

#include <algorithm>
#include <map>

#include "anim/command_fields.h"
#include "anim/cue_edit.h"
#include "anim/listing_json.h"
#include "anim/sound_commands.h"
#include "catalogue/effect_names.h"

namespace halvesk {
namespace {

using namespace listing;

// An array of objects whose operands are an array: three levels deep.
constexpr int kListingDepth = 3;
// The effect's number fills the low 14 bits of its word; the two bits above, 0xC000, carry the
// condition or the foot.
constexpr int64_t kLastEffect = 0x3FFF;

// The keys an entry of any kind may carry; any other key is refused, so a new field must be added
// here as well. Keys such as "sound_name", "position" and "game" are accepted but not read by the
// parser.
constexpr const char* kKnown[] = {"moveable", "animation", "level_animation", "position", "command", "kind",   "operands",
                                  "frame",    "sound",     "condition",       "sound_name", "effect", "effect_name", "foot",
                                  "x",        "y",         "z",               "vertical", "horizontal", "game"};

json ListingOf(std::string_view text) {
  // The depth is measured on the text itself, before the JSON parser sees it, so an overly nested
  // input is refused without being parsed.
  if (NestingOf(text, kListingDepth) > kListingDepth)
    throw ECueListing("not a command listing (values are nested deeper than an array of commands, each an object whose operands are an array)");
  json listing = ParseListingJson(text, "command listing");
  if (!listing.is_array()) throw ECueListing("not a command listing (expected an array of commands)");
  return listing;
}

// The readable fields of a stored command, as the listing gives them.
json ReadableOf(const TR2_Nivel& level, Game game, int32_t li, const AnimCommand& c) {
  // The keys set here are the ones ParseCommandListing compares with an entry that also gives
  // operands; a field left out is never checked against them.
  json r = json::object();
  if (c.Framed()) {
    r["frame"] = ShownFrame(level, li, c.Frame());
    r["condition"] = ConditionName(ConditionOfWord(c.Operands[1]));
  }
  switch (c.Kind) {
    case CommandKind::MoveOrigin: r["x"] = c.Operands[0], r["y"] = c.Operands[1], r["z"] = c.Operands[2]; break;
    case CommandKind::JumpVelocity: r["vertical"] = c.Operands[0], r["horizontal"] = c.Operands[1]; break;
    // The mask takes the condition bits off the sound word; they are already shown as "condition".
    case CommandKind::PlaySound: r["sound"] = static_cast<uint16_t>(c.Operands[1]) & kSoundIdMask; break;
    case CommandKind::Effect:
      r["effect"] = EffectNumberOf(c.Operands[1]);
      if (const std::optional<std::string> foot = FootOf(game, c.Operands[1])) r["foot"] = *foot;
      break;
    default: break;
  }
  return r;
}

// The command from its readable fields alone.
AnimCommand FromReadable(const json& c, const CommandKindRule& rule, const TR2_Nivel& level, Game game, int32_t li,
                         const std::string& where) {
  CommandFields f;
  f.Kind = rule.Kind;
  // Plain operands may take any value a signed 16-bit word can hold.
  const auto word = [&](const char* key) { return Integer(c, key, INT16_MIN, INT16_MAX, where); };
  switch (rule.Kind) {
    case CommandKind::MoveOrigin: f.Values = {word("x"), word("y"), word("z")}; return CommandOf(level, li, f);
    case CommandKind::JumpVelocity: f.Values = {word("vertical"), word("horizontal"), 0}; return CommandOf(level, li, f);
    case CommandKind::EmptyHands:
    // Kinds without a frame leave before the frame and condition are looked at, so those keys have
    // no effect on them.
    case CommandKind::Kill: return CommandOf(level, li, f);
    default: break;
  }
  const int last = LastStorableFrame(level, li);
  // Checked first, because otherwise the frame would be asked for in a range whose end lies below
  // its start.
  if (last < kFirstCueFrame) throw ECueListing(where + ": the animation's frames lie past what a command can name");
  f.Frame = Integer(c, "frame", kFirstCueFrame, last, where);
  // The condition may be left out; the default of CommandFields then stands.
  if (const auto cond = c.find("condition"); cond != c.end()) {
    if (!cond->is_string() || !ConditionFromName(cond->get<std::string>()))
      throw ECueListing(where + ": \"condition\" must be \"both\", \"land\" or \"water\"");
    f.Where = *ConditionFromName(cond->get<std::string>());
  }
  if (rule.Kind == CommandKind::PlaySound)
    f.Values[0] = Integer(c, "sound", 0, SoundIdCount(level, game) - 1, where);
  else
    f.Values[0] = Integer(c, "effect", 0, kLastEffect, where);
  // TR3's footprint: the left foot is the land flag's bit, the right none.
  if (const auto foot = c.find("foot"); foot != c.end() && rule.Kind == CommandKind::Effect) {
    if (game != Game::TR3 || !foot->is_string() || (*foot != "left foot" && *foot != "right foot"))
      throw ECueListing(where + ": \"foot\" is \"left foot\" or \"right foot\", for TR3's footprint effect");
    // Foot and condition share the same bits, so a foot given here replaces the condition read
    // above.
    f.Where = *foot == "left foot" ? Condition::Land : Condition::Both;
  }
  if (rule.Kind == CommandKind::Effect)
    if (const std::string why = EffectFlagsRefusal(game, FlagOf(f.Where)); !why.empty()) throw ECueListing(where + ": " + why);
  return CommandOf(level, li, f);
}

}  // namespace

bool IsCommandListing(std::string_view text) {
  try {
    const json listing = ListingOf(text);
    // One object with a "kind" is enough, and an empty array is not a command listing. The entries
    // are not checked further here; ParseCommandListing does that.
    return std::any_of(listing.begin(), listing.end(), [](const json& e) { return e.is_object() && e.contains("kind"); });
  } catch (const ECueListing&) {
    return false;
  }
}

CommandListing ParseCommandListing(std::string_view text, const TR2_Nivel& level, Game game) {
  const json listing = ListingOf(text);
  CommandListing out;
  // Starts true for a listing with entries and falls at the first command that is not a sound; an
  // empty listing is not sounds only.
  out.SoundsOnly = !listing.empty();
  const int64_t moveables = std::min<int64_t>(level.NumMoveables, static_cast<int64_t>(level.Moveables.size()));
  for (size_t i = 0; i < listing.size(); ++i) {
    const json& c = listing[i];
    const std::string where = "command " + std::to_string(i + 1);
    if (!c.is_object()) throw ECueListing(where + ": not an object");
    // An unknown key stops the parse, so a misspelt "operand" is reported instead of being passed
    // over.
    for (const auto& [key, value] : c.items())
      if (std::find_if(std::begin(kKnown), std::end(kKnown), [&](const char* k) { return key == k; }) == std::end(kKnown))
        throw ECueListing(where + ": unknown key \"" + key + "\"");
    WantedCommand w;
    // Without a moveable the range below would be 0 to -1, so this case gets its own message.
    if (moveables == 0) throw ECueListing(where + ": the level has no moveable");
    w.Moveable = static_cast<uint32_t>(Integer(c, "moveable", 0, moveables - 1, where));
    const int32_t animations = AnimationCountOf(level, static_cast<int32_t>(w.Moveable));
    if (animations < 1) throw ECueListing(where + ": moveable " + std::to_string(w.Moveable) + " has no animation");
    w.Animation = static_cast<int32_t>(Integer(c, "animation", 1, animations, where));
    // The listing counts animations from 1 within the moveable; the block functions need the
    // level-wide index.
    const int32_t li = LevelAnimationOf(level, w.Moveable, w.Animation);
    const auto kind = c.find("kind");
    // A missing kind, one that is not a string and an unknown name all leave rule null, and the
    // one refusal below tells them apart in its message.
    const CommandKindRule* rule = kind != c.end() && kind->is_string() ? RuleOfKey(kind->get<std::string>()) : nullptr;
    if (!rule)
      throw ECueListing(where + ": \"kind\" must be one of \"move_origin\", \"jump_velocity\", \"empty_hands\", \"kill\", \"sound\", \"effect\"" +
                        (kind == c.end() ? std::string(" (it is missing)") : " (it is " + Shown(*kind) + ")"));
    if (const auto ops = c.find("operands"); ops != c.end()) {
      // The count must match exactly: a kill takes an empty array, a sound two numbers.
      if (!ops->is_array() || ops->size() != static_cast<size_t>(rule->Operands))
        throw ECueListing(where + ": \"operands\" must be an array of " + std::to_string(rule->Operands) + " whole numbers, the words after a " +
                          std::string(rule->Key) + " opcode");
      w.Command.Kind = rule->Kind;
      for (size_t k = 0; k < ops->size(); ++k) {
        // Integer looks its value up by key, so each array element is wrapped in an object of its
        // own.
        const json one = {{"operand", (*ops)[k]}};
        w.Command.Operands[k] = static_cast<int16_t>(Integer(one, "operand", INT16_MIN, INT16_MAX, where + " operand " + std::to_string(k + 1)));
      }
      // The readable fields given are what the operands say, or told.
      const json readable = ReadableOf(level, game, li, w.Command);
      // A mismatch is a note, not a refusal: for a jump velocity with operands [-100, 2] and
      // "vertical" -90, the -100 is stored and the difference reported.
      for (const auto& [key, said] : readable.items())
        if (const auto given = c.find(key); given != c.end() && *given != said)
          out.Notes.push_back(where + ": \"" + key + "\" is " + Shown(*given) + ", the operands say " + Shown(said) + "; the operands are kept");
    } else {
      w.Command = FromReadable(c, *rule, level, game, li, where);
    }
    if (rule->Kind != CommandKind::PlaySound) out.SoundsOnly = false;
    out.Commands.push_back(w);
  }
  return out;
}

namespace {

// Returns the number of animations changed. A throw can come after earlier edits have reached the
// level, which is why the call is wrapped in AllOrNothing.
int ApplyGrouped(TR2_Nivel& level, const std::vector<AnimationCommands>& sets) {
  int touched = 0;
  for (const AnimationCommands& set : sets) {
    const std::vector<AnimCommand>& want = set.Commands;
    const std::string what = "moveable " + std::to_string(set.Moveable) + " animation " + std::to_string(set.Animation);
    const int32_t li = LevelAnimationOf(level, set.Moveable, set.Animation);
    if (li < 0) throw ECueListing(what + ": no such animation");
    // One walk serves the whole set: its commands are only compared by value, while each edit
    // takes a place and walks the block anew.
    const BlockWalk walk = WalkBlock(level, li);
    if (walk.StoppedInsideDeclared()) throw ECueListing(what + ": its block is damaged, so its commands cannot be replaced");
    const size_t have = walk.DeclaredRead();
    // Only the commands the game reads are compared; words after the declared ones are neither
    // matched nor replaced.
    bool same = have == want.size();
    for (size_t k = 0; same && k < have; ++k) same = walk.Commands[k].Command == want[k];
    if (same) continue;
    ++touched;
    const size_t common = std::min(have, want.size());
    for (size_t k = 0; k < common; ++k)
      if (walk.Commands[k].Command != want[k] && !ChangeCommand(level, {li, static_cast<int32_t>(k)}, want[k]))
        throw ECueListing(what + ": a command cannot be changed (a later block's index would pass 65535, or the blocks are out of order)");
    // Each new command goes in at the current end, k being the count so far, so they land in the
    // listing's order.
    for (size_t k = common; k < want.size(); ++k)
      if (!InsertCommand(level, li, static_cast<int32_t>(k), want[k]))
        throw ECueListing(what + ": the level cannot take another command (a later block's index would pass 65535, or the blocks are out of order)");
    // Removal runs from the last command back, so the remaining places stay valid: with five
    // present and three wanted, places 4 and 3 go.
    for (size_t k = have; k > want.size(); --k)
      if (!RemoveCommand(level, {li, static_cast<int32_t>(k - 1)}))
        throw ECueListing(what + ": a command cannot be deleted (the blocks are out of order)");
  }
  return touched;
}

}  // namespace

int ApplyCommandListing(TR2_Nivel& level, const std::vector<WantedCommand>& wanted) {
  std::vector<AnimationCommands> sets;
  std::map<std::pair<uint32_t, int32_t>, size_t> where;
  for (const WantedCommand& w : wanted) {
    // sets.size() is the index the new group is about to get, so the push must follow at once.
    // Groups keep the order of first appearance, and entries of one animation may be scattered
    // through the listing.
    auto [at, fresh] = where.try_emplace(std::make_pair(w.Moveable, w.Animation), sets.size());
    if (fresh) sets.push_back({w.Moveable, w.Animation, {}});
    sets[at->second].Commands.push_back(w.Command);
  }
  return ApplyAnimationCommands(level, sets);
}

// A set with no commands empties its animation. ApplyCommandListing never makes one, as each of
// its groups starts from an entry.
int ApplyAnimationCommands(TR2_Nivel& level, const std::vector<AnimationCommands>& sets) {
  return CommandStreamCopy::AllOrNothing(level, [&] { return ApplyGrouped(level, sets); });
}

std::vector<WantedCue> CuesOfListing(const TR2_Nivel& level, const std::vector<WantedCommand>& wanted) {
  std::vector<WantedCue> cues;
  for (const WantedCommand& w : wanted) {
    if (w.Command.Kind != CommandKind::PlaySound) continue;
    const int32_t li = LevelAnimationOf(level, w.Moveable, w.Animation);
    // The stored frame is turned back into the shown one, and the sound word is split into its
    // number and its condition.
    cues.push_back({w.Moveable, w.Animation, ShownFrame(level, li, w.Command.Frame()),
                    static_cast<int16_t>(static_cast<uint16_t>(w.Command.Operands[1]) & kSoundIdMask), ConditionOfWord(w.Command.Operands[1]),
                    level.Moveables[w.Moveable].ObjectID});
  }
  return cues;
}

}  // namespace halvesk
