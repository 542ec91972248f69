/*
 * Reads cue listings from JSON, makes the sound commands of animations match them, and writes cues
 * out as JSON again. ListingOf settles the shape and keys of a text before the parsers look at
 * single values, ParseCueListing against a level and ParseCuesToPaste against the game alone.
 * ApplyCueListing groups cues by animation for ApplyAnimationCues, which checks every set before
 * ApplyGrouped edits the command stream under one AllOrNothing call. What is refused here is
 * raised as ECueListing, naming the entry or animation.
 */
#include "anim/cue_apply.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <climits>
#include <map>
#include <optional>
#include <set>

#include "anim/cue_edit.h"
#include "anim/listing_json.h"
#include "anim/sound_commands.h"
#include "catalogue/sound_names.h"

namespace halvesk {
namespace {

using namespace listing;

// Leaves out the moveable and animation, since callers compare only cues of one animation.
bool Same(const CueRow& have, const WantedCue& want) {
  return have.Frame == want.Frame && have.Sound == want.Sound && have.Where == want.Where;
}

}  // namespace

namespace {

// A listing is an array of objects of plain values: two levels deep.
constexpr int kListingDepth = 2;

// The listing text as JSON: an array of objects with none but the known keys.
json ListingOf(std::string_view text) {
  // Depth is measured on the raw text, before the parser builds anything from it. [{"frame": 1}]
  // is two deep and passes; [{"frame": [1]}] is three deep and is refused.
  if (NestingOf(text, kListingDepth) > kListingDepth)
    throw ECueListing("not a cue listing (values are nested deeper than an array of cues, each an object of numbers and names)");
  json listing = ParseListingJson(text, "cue listing");
  if (!listing.is_array()) throw ECueListing("not a cue listing (expected an array of cues)");
  static const char* const kKnown[] = {"moveable", "animation", "level_animation", "position", "frame",
                                       "sound",    "condition", "game",            "sound_name"};
  // Only key names are checked here. Missing keys and wrong values are left to the callers,
  // because ListedGame, for one, needs none of the cue's own keys. An empty array passes.
  for (size_t i = 0; i < listing.size(); ++i) {
    const json& c = listing[i];
    const std::string where = "cue " + std::to_string(i + 1);
    if (!c.is_object()) throw ECueListing(where + ": not an object");
    for (const auto& [key, value] : c.items())
      if (std::find(std::begin(kKnown), std::end(kKnown), key) == std::end(kKnown))
        throw ECueListing(where + ": unknown key \"" + key + "\"");
  }
  return listing;
}

// A missing key, a value that is no string and an unknown name all get the same message. The type
// is tested before the string is fetched, as the JSON library would otherwise raise its own
// exception.
Condition ConditionAt(const json& c, const std::string& where) {
  const auto cond = c.find("condition");
  if (cond == c.end() || !cond->is_string() || !ConditionFromName(cond->get<std::string>()))
    throw ECueListing(where + ": \"condition\" must be \"both\", \"land\" or \"water\"");
  return *ConditionFromName(cond->get<std::string>());
}

}  // namespace

// Entries are checked in order and the first bad one raises, so a partial list is never returned.
// Within an entry the order matters: the moveable sets the range of the animation, and both
// together set the range of the frame.
std::vector<WantedCue> ParseCueListing(std::string_view text, const TR2_Nivel& level, Game game) {
  const json listing = ListingOf(text);
  const int64_t lastSound = SoundIdCount(level, game) - 1;
  std::vector<WantedCue> wanted;
  wanted.reserve(listing.size());
  for (size_t i = 0; i < listing.size(); ++i) {
    const json& c = listing[i];
    const std::string where = "cue " + std::to_string(i + 1);
    WantedCue w;
    // Takes the smaller of the declared count and the actual array size, so the index into
    // Moveables stays in bounds even where the two differ.
    const int64_t moveables = std::min<int64_t>(level.NumMoveables, static_cast<int64_t>(level.Moveables.size()));
    if (moveables == 0) throw ECueListing(where + ": the level has no moveable");
    w.Moveable = static_cast<uint32_t>(Integer(c, "moveable", 0, moveables - 1, where));
    w.ObjectID = level.Moveables[w.Moveable].ObjectID;
    const int32_t animations = AnimationCountOf(level, static_cast<int32_t>(w.Moveable));
    if (animations < 1) throw ECueListing(where + ": moveable " + std::to_string(w.Moveable) + " has no animation");
    w.Animation = static_cast<int32_t>(Integer(c, "animation", 1, animations, where));
    // Any frame and sound a stored cue can hold, at first: one outside the
    // ranges is refused below unless the level already has that very cue.
    w.Frame = static_cast<int16_t>(Integer(c, "frame", INT16_MIN, INT16_MAX, where, Said{kFirstCueFrame, kLastCueFrame}));
    w.Sound = static_cast<int16_t>(Integer(c, "sound", 0, kSoundIdMask, where, Said{0, lastSound}));
    w.Where = ConditionAt(c, where);
    const int32_t li = LevelAnimationOf(level, w.Moveable, w.Animation);
    const bool frameOk = FrameStorable(level, li, w.Frame), soundOk = SoundDefined(level, game, w.Sound);
    if (!frameOk || !soundOk) {
      // The animation's cues are listed only when a value fails its check. The match must be
      // exact: an entry that keeps an existing cue's odd frame but changes its condition is no
      // longer that cue, and is refused.
      const std::vector<CueRow> have = ListCues(level, w.Moveable, w.Animation);
      if (std::none_of(have.begin(), have.end(), [&](const CueRow& r) { return Same(r, w); })) {
        if (!frameOk) {
          // With no frame that can be stored, the range message would show an upper end below its
          // lower one, so this case has its own message.
          const int last = LastStorableFrame(level, li);
          if (last < kFirstCueFrame) throw ECueListing(where + ": the animation's frames lie past what a cue can name");
          throw ECueListing(where + ": \"frame\" must be a whole number from " + std::to_string(kFirstCueFrame) + " to " +
                            std::to_string(last) + (last < kLastCueFrame ? " in this animation" : "") + " (it is " +
                            std::to_string(w.Frame) + ")");
        }
        // The sound is reported only when the frame is fine. An ID past the game's map and an ID
        // within it that the level leaves undefined get different messages.
        if (!SoundIdInRange(level, game, w.Sound))
          throw ECueListing(where + ": \"sound\" must be a whole number from 0 to " + std::to_string(lastSound) + " (it is " +
                            std::to_string(w.Sound) + ")");
        throw ECueListing(where + ": sound " + std::to_string(w.Sound) + " is not defined by the level");
      }
    }
    wanted.push_back(w);
  }
  return wanted;
}

namespace {

int ApplyGrouped(TR2_Nivel& level, const std::vector<AnimationCues>& sets);

}  // namespace

// Collects the cues into one set per animation, keeping their order. Entries for animations A, B,
// A become two sets: A with two cues, then B with one. An animation that no entry names gets no
// set, so it cannot be emptied through here; that takes an empty set passed to ApplyAnimationCues.
int ApplyCueListing(TR2_Nivel& level, const std::vector<WantedCue>& wanted) {
  std::vector<AnimationCues> sets;
  std::map<std::pair<uint32_t, int32_t>, size_t> where;
  for (const WantedCue& w : wanted) {
    const auto key = std::make_pair(w.Moveable, w.Animation);
    // sets.size() is the index the new set is about to receive from push_back. For a key already
    // present, try_emplace leaves the earlier index as it is.
    auto [at, fresh] = where.try_emplace(key, sets.size());
    if (fresh) sets.push_back({w.Moveable, w.Animation, {}});
    sets[at->second].Cues.push_back(w);
  }
  return ApplyAnimationCues(level, sets);
}

int ApplyAnimationCues(TR2_Nivel& level, const std::vector<AnimationCues>& sets) {
  // Everything that can be checked is checked before the first change: the
  // animation exists, and each new cue's frame can be stored in it (the
  // cues it already has are kept as they are, whatever their frames).
  for (const AnimationCues& set : sets) {
    const std::string what = "moveable " + std::to_string(set.Moveable) + " animation " + std::to_string(set.Animation);
    const int32_t li = LevelAnimationOf(level, set.Moveable, set.Animation);
    // A negative index means the moveable has no such animation, so this must come before the
    // index is used.
    if (li < 0) throw ECueListing(what + ": no such animation");
    const std::vector<CueRow> have = ListCues(level, set.Moveable, set.Animation);
    for (const WantedCue& w : set.Cues)
      if (!FrameStorable(level, li, w.Frame) && std::none_of(have.begin(), have.end(), [&](const CueRow& r) { return Same(r, w); }))
        throw ECueListing(what + ": frame " + std::to_string(w.Frame) + " cannot be stored in it");
  }
  // One call covers all the sets: if the third of five fails, the changes of the first two must be
  // undone as well.
  return CommandStreamCopy::AllOrNothing(level, [&] { return ApplyGrouped(level, sets); });
}

namespace {

// Turns the current cues of each animation into the wanted ones: those at shared positions are
// rewritten in place, then missing ones are inserted or surplus ones deleted. With 3 cues present
// and 5 wanted, 3 are rewritten and 2 inserted. It raises part way through on failure, so it must
// run inside AllOrNothing.
int ApplyGrouped(TR2_Nivel& level, const std::vector<AnimationCues>& sets) {
  int touched = 0;
  for (const AnimationCues& set : sets) {
    const uint32_t m = set.Moveable;
    const int32_t an = set.Animation;
    const std::vector<WantedCue>& want = set.Cues;
    const std::vector<CueRow> have = ListCues(level, m, an);
    // Compares position by position, so the same cues in another order count as a change.
    bool same = have.size() == want.size();
    for (size_t k = 0; same && k < want.size(); ++k) same = Same(have[k], want[k]);
    if (same) continue;
    ++touched;
    const std::string what = "moveable " + std::to_string(m) + " animation " + std::to_string(an);
    const int32_t li = LevelAnimationOf(level, m, an);
    if (li < 0) throw ECueListing(what + ": no such animation");
    auto wanted = [&](size_t k) { return AnimCommand::Sound(StoredFrame(level, li, want[k].Frame), CueWord(want[k].Sound, want[k].Where)); };
    const size_t common = std::min(have.size(), want.size());
    for (size_t k = 0; k < common; ++k) {
      // Cue positions count from 1, hence k + 1. The address is looked up for each cue rather than
      // kept across edits.
      const std::optional<CommandAddress> at = CueAddress(level, li, static_cast<int32_t>(k + 1));
      if (!at || !ChangeCommand(level, *at, wanted(k))) throw ECueListing(what + ": a cue cannot be changed");
    }
    // Each new cue goes behind the last command the walk reads. The block is walked again every
    // time because the previous insertion made it longer; this keeps the extra cues in listing
    // order.
    for (size_t k = common; k < want.size(); ++k)
      if (!InsertCommand(level, li, static_cast<int32_t>(WalkBlock(level, li).DeclaredRead()), wanted(k)))
        throw ECueListing(what + ": the level cannot take another command");
    // Deletes from the last cue backwards, so the positions still to be deleted do not shift. With
    // 5 present and 3 wanted, cue 5 goes first, then cue 4.
    for (size_t k = have.size(); k > want.size(); --k) {
      const std::optional<CommandAddress> at = CueAddress(level, li, static_cast<int32_t>(k));
      if (!at || !DeleteSoundCommand(level, *at)) throw ECueListing(what + ": a cue cannot be deleted");
    }
  }
  return touched;
}

}  // namespace
}  // namespace halvesk

namespace halvesk {

std::string CueListingText(const std::vector<CueRow>& rows, const SoundNames* names, std::optional<Game> game) {
  // Keys in the order a reader expects them, not sorted.
  nlohmann::ordered_json out = nlohmann::ordered_json::array();
  for (const CueRow& r : rows) {
    nlohmann::ordered_json entry = {{"moveable", r.Moveable}, {"animation", r.Animation}, {"level_animation", r.LevelAnimation},
                                    {"position", r.Position}, {"frame", r.Frame}, {"sound", r.Sound},
                                    {"condition", ConditionName(r.Where)}};
    // The game says which sounds the IDs are: the same ID is another sound
    // in another game.
    if (game) entry["game"] = "TR" + std::to_string(VersionOf(*game));
    // Names without a game still write the key, with an empty value, since an ID alone does not
    // tell which sound it is.
    if (names) entry["sound_name"] = game ? SoundName(*names, *game, r.Sound) : std::string();
    out.push_back(std::move(entry));
  }
  return out.dump(2);
}

// Entries without the key are skipped, so a listing may name its game in only some entries; those
// that do must agree. Zero serves both as "none found yet" and as the result when none is named.
int ListedGame(std::string_view text) {
  const json listing = ListingOf(text);
  int game = 0;
  for (size_t i = 0; i < listing.size(); ++i) {
    const auto g = listing[i].find("game");
    if (g == listing[i].end()) continue;
    const std::string where = "cue " + std::to_string(i + 1);
    // A value that is no string becomes an empty name and is refused by the next check.
    const std::string name = g->is_string() ? g->get<std::string>() : std::string();
    if (name != "TR1" && name != "TR2" && name != "TR3") throw ECueListing(where + ": \"game\" must be \"TR1\", \"TR2\" or \"TR3\"");
    // The check above leaves only three names, so the third character is the digit: "TR2" gives 2.
    const int n = name[2] - '0';
    if (game && n != game) throw ECueListing(where + ": its game, " + name + ", differs from the cues' before it (TR" + std::to_string(game) + ")");
    game = n;
  }
  return game;
}

std::string GameDifference(std::string_view text, Game game, const SoundNames& names) {
  const int gameVersion = VersionOf(game);
  const int listed = ListedGame(text);
  if (listed == 0 || listed == gameVersion) return {};
  // The set names each sound once, in ascending order, however many cues play it.
  std::set<int> ids;
  for (const json& c : ListingOf(text)) {
    const auto s = c.find("sound");
    // Sounds that are missing or not integers are passed over without an error, as this only
    // builds a message; the parsers do the refusing.
    if (s != c.end() && s->is_number_integer()) ids.insert(s->get<int>());
  }
  std::string text2 = "These cues were listed from a TR" + std::to_string(listed) + " level; this level is TR" +
                      std::to_string(gameVersion) + ", where the same IDs may be other sounds:";
  for (const int id : ids) {
    const std::string& was = SoundName(names, *GameOf(listed), id);
    const std::string& is = SoundName(names, game, id);
    text2 += "\n  Sound #" + std::to_string(id) + ": in TR" + std::to_string(listed) + " " + (was.empty() ? "(unnamed)" : was) +
             ", in TR" + std::to_string(gameVersion) + " " + (is.empty() ? "(unnamed)" : is);
  }
  return text2;
}

std::vector<CueToPaste> ParseCuesToPaste(std::string_view text, Game game) {
  const json listing = ListingOf(text);
  const int64_t lastSound = SoundIdCount(game) - 1;
  std::vector<CueToPaste> cues;
  for (size_t i = 0; i < listing.size(); ++i) {
    const json& c = listing[i];
    const std::string where = "cue " + std::to_string(i + 1);
    // The results are dropped: these two calls only refuse entries whose values are missing or not
    // whole numbers in the range of the type.
    Integer(c, "moveable", 0, UINT32_MAX, where);
    Integer(c, "animation", 1, INT32_MAX, where);
    CueToPaste p;
    // No level is at hand, so there is no exception for existing cues. Whether the target
    // animation can store the frame is checked later, in ApplyAnimationCues.
    p.Frame = static_cast<int16_t>(Integer(c, "frame", kFirstCueFrame, kLastCueFrame, where));
    p.Sound = static_cast<int16_t>(Integer(c, "sound", 0, lastSound, where));
    p.Where = ConditionAt(c, where);
    cues.push_back(p);
  }
  return cues;
}

// The result is the full set for the animation, not just the additions, because ApplyCueListing
// removes whatever is not listed. With 2 own cues and 3 pasted it holds 5, or 3 when replacing.
std::vector<WantedCue> PastedInto(const TR2_Nivel& level, uint32_t m, int32_t a, const std::vector<CueToPaste>& cues, bool replace) {
  std::vector<WantedCue> wanted;
  // A moveable outside the level gets object ID 0 here; the refusal comes when the cues are
  // applied.
  const uint32_t id = m < level.Moveables.size() ? level.Moveables[m].ObjectID : 0;
  if (!replace)
    for (const CueRow& r : ListCues(level, m, a)) wanted.push_back({m, a, r.Frame, r.Sound, r.Where, id});
  for (const CueToPaste& p : cues) wanted.push_back({m, a, p.Frame, p.Sound, p.Where, id});
  return wanted;
}

}  // namespace halvesk
