/*
 * Checks a typed command edit against the open level and runs it as one change through the
 * document. RunCommandEdit makes the check itself, builds the stored command from the typed
 * fields, and only then lets doc.Edit insert, change or remove it. A refusal can therefore come
 * from the check or, later, from the level's blocks, and each has its own words. The runs for
 * listings and recipes pass their whole change through a single Edit and return how much it
 * touched.
 */
#include "model/command_edits.h"

#include "anim/cue_edit.h"
#include "anim/sound_commands.h"
#include "catalogue/effect_names.h"

namespace halvesk {
namespace {

constexpr int64_t kEffectNumberMask = 0x3FFF;

// Each edit's name in the history, and why the level refused one that
// passed its check.
struct EditWords {
  CommandEditKind Kind;
  const char* Label;
  const char* Refusal;
};
constexpr EditWords kEditWords[] = {
    {CommandEditKind::Add, "Add Command",
     "the level cannot take another command in this animation: a later block's index would pass 65535, or the blocks are out of order"},
    {CommandEditKind::Change, "Change Command",
     "the command cannot be changed: a later block's index would pass 65535, or the blocks are out of order"},
    {CommandEditKind::Delete, "Delete Command", "the command cannot be deleted: a later block starts before its end (blocks out of order)"},
};

// Each kind has its row in the table, so the return after the loop only gives the function a value
// on every path. A new kind needs a row too, or it would go by the words for Add.
const EditWords& WordsOf(CommandEditKind kind) {
  for (const EditWords& w : kEditWords)
    if (w.Kind == kind) return w;
  return kEditWords[0];
}

// The value's range by kind and place: a signed word, a sound ID, an effect number.
struct ValueRange {
  int64_t Low, High;
};
// Both ends are allowed. A jump velocity of 32767 passes and 32768 does not, while an effect
// number stops at 16383.
ValueRange RangeOf(CommandKind kind) {
  switch (kind) {
    case CommandKind::PlaySound: return {0, kSoundIdMask};
    case CommandKind::Effect: return {0, kEffectNumberMask};
    default: return {INT16_MIN, INT16_MAX};
  }
}

// How many values a kind is typed with.
int ValuesOf(CommandKind kind) {
  // Kinds that fall to the default have no values, so the range loop in CheckCommandEdit does not
  // run for them. The largest answer, 3, matches the size of the captions array.
  switch (kind) {
    case CommandKind::MoveOrigin: return 3;
    case CommandKind::JumpVelocity: return 2;
    case CommandKind::PlaySound:
    case CommandKind::Effect: return 1;
    default: return 0;
  }
}

// A command the game reads at place index of the animation's block.
bool ReadAt(const TR2_Nivel& level, int32_t animation, int32_t index) {
  // False both when nothing is found at the place and when the command found lies past the
  // declared ones.
  const std::optional<ReadCommand> r = CommandAt(level, {animation, index});
  return r && !r->PastDeclared;
}

}  // namespace

Verdict CheckCommandEdit(const LevelDocument& doc, const CommandEdit& e) {
  if (!doc.IsOpen()) return Verdict::No("no level is open");
  const TR2_Nivel& level = doc.Level();
  if (!ValidAnimation(level, e.Animation)) return Verdict::No("no such animation");
  if (e.Kind != CommandEditKind::Add) {
    // A negative index is refused only here: for Add it means the end of the block.
    if (e.Index < 0) return Verdict::No("no command is chosen");
    if (!ReadAt(level, e.Animation, e.Index))
      return Verdict::No("the chosen row is no command the game reads: it lies past the animation's declared commands, where its block is damaged");
  }
  // A Delete uses none of the typed fields, so they are not checked.
  if (e.Kind == CommandEditKind::Delete) return Verdict::Yes();
  const CommandFields& f = e.Fields;
  if (RuleOf(f.Kind).Framed && !FrameStorable(level, e.Animation, f.Frame))
    return Verdict::No("frame " + std::to_string(f.Frame) + " lies outside what a command of this animation can name");
  const ValueRange range = RangeOf(f.Kind);
  const std::array<const char*, 3> captions = ValueCaptions(f.Kind);
  // Only the values the kind uses are tested. For a jump velocity of -100 and 40000 the first
  // passes, the second is refused under its own caption, and the third is ignored.
  for (int k = 0; k < ValuesOf(f.Kind); ++k) {
    const int64_t v = f.Values[static_cast<size_t>(k)];
    if (v < range.Low || v > range.High) {
      std::string name = captions[static_cast<size_t>(k)];
      name.pop_back();  // the colon
      return Verdict::No(name + " must be from " + std::to_string(range.Low) + " to " + std::to_string(range.High));
    }
  }
  // This must follow the range loop: cast to 16 bits unchecked, 65541 would become 5 and pass as
  // another sound.
  if (f.Kind == CommandKind::PlaySound && !SoundIdInRange(level, doc.LevelGame(), static_cast<int16_t>(f.Values[0])))
    return Verdict::No("sound " + std::to_string(f.Values[0]) + " lies past the sound map");
  if (f.Kind == CommandKind::Effect)
    if (const std::string why = EffectFlagsRefusal(doc.LevelGame(), FlagOf(f.Where)); !why.empty()) return Verdict::No(why);
  // The dereference relies on ReadAt having found a command here for a Change. The stored forms
  // are compared, not the typed fields.
  if (e.Kind == CommandEditKind::Change && CommandAt(level, {e.Animation, e.Index})->Command == CommandOf(level, e.Animation, f))
    return Verdict::No("the command is already as given");
  return Verdict::Yes();
}

CommandEditDone RunCommandEdit(LevelDocument& doc, const CommandEdit& e) {
  CommandEditDone done;
  if (const Verdict v = CheckCommandEdit(doc, e); !v.Enabled()) {
    done.Refused = v.Why;
    return done;
  }
  const TR2_Nivel& before = doc.Level();
  const int32_t read = static_cast<int32_t>(WalkBlock(before, e.Animation).DeclaredRead());
  // With 4 commands read, an Add at -1 or 9 goes to place 4, behind the last, and an Add at 2 goes
  // to place 2.
  const int32_t place = e.Kind == CommandEditKind::Add && (e.Index < 0 || e.Index > read) ? read : e.Index;
  const AnimCommand command = CommandOf(before, e.Animation, e.Fields);
  const std::string label = e.Label.empty() ? WordsOf(e.Kind).Label : e.Label;
  done.Done = doc.Edit(label, e.Animation, [&](TR2_Nivel& l) {
    switch (e.Kind) {
      case CommandEditKind::Add: return InsertCommand(l, e.Animation, place, command);
      case CommandEditKind::Change: return ChangeCommand(l, {e.Animation, place}, command);
      case CommandEditKind::Delete: return RemoveCommand(l, {e.Animation, place});
    }
    return false;
  });
  if (!done.Done) {
    done.Refused = WordsOf(e.Kind).Refusal;
    return done;
  }
  // After a Delete the next command has moved into the same place. Of places 0 to 3, deleting 2
  // picks 2 again, and deleting 3 leaves no pick.
  if (e.Kind != CommandEditKind::Delete || ReadAt(doc.Level(), e.Animation, place)) done.Pick = place;
  return done;
}

int RunApplyCommands(LevelDocument& doc, const CommandListing& listing, const std::string& label) {
  // The cue run makes its own Edit, so this path returns before the one below.
  if (listing.SoundsOnly) return RunApplyListing(doc, CuesOfListing(doc.Level(), listing.Commands), label);
  int touched = 0;
  doc.Edit(label, -1, [&](TR2_Nivel& l) {
    // The count is caught by reference because the edit function can only answer yes or no. A
    // count of 0 answers no.
    touched = ApplyCommandListing(l, listing.Commands);
    return touched > 0;
  });
  return touched;
}

int RunApplyRecipe(LevelDocument& doc, const std::vector<WantedCommand>& commands, const std::string& label) {
  int touched = 0;
  doc.Edit(label, -1, [&](TR2_Nivel& l) {
    touched = ApplyRecipe(l, commands);
    return touched > 0;
  });
  return touched;
}

}  // namespace halvesk
