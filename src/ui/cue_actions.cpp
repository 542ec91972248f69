/*
 * Runs cue edits on the program's document, translates between rows of the cue list and command
 * addresses, and describes or plays sounds. An edit passes through RunCueCommand, which labels it,
 * applies it and turns the address it answers with into the picked row. Those rows come from
 * program.Editor, which holds the current animation alone, so a row means nothing once another
 * animation is chosen. The sound functions read the level and bank through SourcesOf.
 */
#include "ui/cue_actions.h"

#include <cctype>
#include "level/game_rules.h"
#include "sound/playback.h"

#include "anim/cue_list.h"
#include "model/sound_table_commands.h"
#include "catalogue/sound_names.h"
#include "ui/application.h"
#include "ui/captions.h"
#include "ui/program.h"
#include "ui/prompts.h"

namespace halvesk {

const char* const kNoBankHint = "Open the game's MAIN.SFX with File, Open SFX... to hear its sounds.";
const char* const kNoBankNote = "Playing without sound: open the game's MAIN.SFX with File, Open SFX... to hear the cues.";


std::string InContext(const Program& program, const std::string& label) {
  const TR2_Nivel& level = program.Doc.Level();
  const int32_t m = program.Picked.Moveable(), a = program.Picked.Animation();
  if (m < 0 || a < 0 || static_cast<size_t>(m) >= level.Moveables.size()) return label;
  // The picked animation is numbered over the whole level, so the moveable's first animation is
  // taken off: 130 with a first of 120 is row 10, shown as "Animation #11".
  const int32_t row = a - static_cast<int32_t>(level.Moveables[static_cast<size_t>(m)].Animation);
  return label + " (" + MoveableText(program, m).toStdString() + ", " + Format("Animation #%d", row + 1) + ")";
}

bool RunCueCommand(Program& program, Prompts& prompts, CueEdit edit, const std::string& mergeKey) {
  // The edit is a copy, so the caller's label stays as it was. The context is read before the edit
  // runs, while the selection still names the place being changed.
  edit.Label = InContext(program, edit.Label);
  const CueEditDone done = RunCueEdit(program.Doc, edit, mergeKey);
  if (!done.Done) {
    TellRefusal(prompts, done.Refused);
    // Leaving here keeps the picked cue as it was after a refusal.
    return false;
  }
  // The command's answer is the cue picked after it, here alone.
  program.Picked.ChooseCue(RowOfAddress(program, done.Pick));
  return true;
}

void TellRefusal(Prompts& prompts, std::string why) {
  // toupper is undefined for negative char values, hence the cast to unsigned char first. The
  // reason comes without its full stop, which the message adds.
  if (!why.empty()) why[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(why[0])));
  prompts.Message(why + ". Nothing was changed.", kApplicationTitle, MsgIcon::Warning);
}

std::optional<CommandAddress> AddressOfRow(const Program& program, int32_t row) {
  const EditorState& e = program.Editor;
  // The row must lie within both the count and the vector, as neither is taken to bound the other.
  if (row < 0 || row >= e.NumSoundCommands || static_cast<size_t>(row) >= e.SoundCommands.size()) return std::nullopt;
  return CommandAddress{e.CurrentAnimation, e.SoundCommands[static_cast<size_t>(row)].Index};
}

int32_t RowOfAddress(const Program& program, std::optional<CommandAddress> at) {
  const EditorState& e = program.Editor;
  // The same Index in another animation is a different command, so it must not match a row here.
  if (!at || at->LevelAnimation != e.CurrentAnimation) return -1;
  for (int32_t i = 0; i < e.NumSoundCommands && static_cast<size_t>(i) < e.SoundCommands.size(); ++i)
    if (e.SoundCommands[static_cast<size_t>(i)].Index == at->Index) return i;
  return -1;
}

bool BankMissing(const Program& program, Prompts& prompts, std::optional<int16_t> sound) {
  // With no sound given, the exemption below cannot apply and the message is shown.
  if (!RulesOf(program.Doc.LevelGame()).NeedsBank() || program.Bank.IsOpen()) return false;
  // A sound embedded for TRX with its own WAV images needs no bank.
  if (sound && !PlaysFromBank(program.Doc.Level(), program.Doc.LevelGame(), *sound)) return false;
  prompts.Message(std::string("For Tr2 and Tr3 you need Open a SFX File\n\n") + kNoBankHint, "Oops\u00A1", MsgIcon::None);
  return true;
}

PlaybackSources SourcesOf(const Program& program) {
  const LevelDocument& doc = program.Doc;
  return {doc.Level(), doc.GameVersion(), doc.Path(), program.Bank.Path(), program.Bank.Index()};
}

void PlaySound(const Program& program, int16_t id, PlayMode mode) { PlaySoundId(SourcesOf(program), id, mode); }

bool Silent(const Program& program, int16_t id) { return !SoundDefined(program.Doc.Level(), program.Doc.LevelGame(), id); }

SoundLook LookAtSound(const Program& program, int16_t id) {
  const LevelDocument& doc = program.Doc;
  const std::string name = SoundCaption(program.SoundNameBook, doc.LevelGame(), id);
  // Without a bank such a sound cannot be read, so the line is its name alone and the waveform
  // stays empty.
  if (!program.Bank.IsOpen() && PlaysFromBank(doc.Level(), doc.LevelGame(), id)) return {Q(name), {}};
  SoundLook look{{}, ReadSoundWaveform(SourcesOf(program), id)};
  // A sound the level lacks has no samples to tell of: its cues are silent.
  if (!look.Wave.Known) {
    look.Line = Q(name + " \u00B7 not defined in this level (silent)");
    return look;
  }
  const size_t n = look.Wave.Samples.size();
  int unreadable = 0;
  // An empty reason stands for a sample that was read: reasons of "", "x", "" count as one
  // unreadable.
  for (const std::string& why : look.Wave.Why) unreadable += why.empty() ? 0 : 1;
  look.Line = Q(name + Format(" \u00B7 %zu sample%s \u00B7 %.2f s%s", n, n == 1 ? "" : "s", look.Wave.Seconds(),
                              unreadable ? " \u00B7 some samples cannot be read" : ""));
  return look;
}

std::optional<int16_t> SoundInHand(const Program& program, Selection::Part part) {
  if (!program.Doc.IsOpen()) return std::nullopt;
  if (part == Selection::Part::Sound) return program.Picked.Sound();
  if (part != Selection::Part::Cue) return std::nullopt;
  const EditorState& e = program.Editor;
  const int32_t row = program.Picked.Cue();
  // A damaged cue passes this check too; RetargetStart tests for that itself.
  if (row < 0 || row >= e.NumSoundCommands || static_cast<size_t>(row) >= e.SoundCommands.size()) return std::nullopt;
  return e.SoundCommands[static_cast<size_t>(row)].SoundID;
}

std::optional<int16_t> RetargetStart(const Program& program, bool usesShown, std::optional<int16_t> usesSound) {
  const std::optional<int16_t> cue = SoundInHand(program, Selection::Part::Cue);
  // Indexing is within bounds because cue holds a value only after SoundInHand checked this same
  // row, so that test must come first. A damaged cue falls back to usesSound.
  if (!usesShown && cue && !program.Editor.SoundCommands[static_cast<size_t>(program.Picked.Cue())].Damaged) return cue;
  return usesSound;
}

void OfferSampleOrder(Program& program, Prompts& prompts, const std::function<void(const QString&)>& tell) {
  if (!program.Doc.IsOpen() || !SampleOrderProblem(program.Doc.Level(), program.Doc.LevelGame())) return;
  if (prompts.Ask("Put the level's sample indices in the order the game loads MAIN.SFX in? Every sound keeps playing its own samples.",
                  kApplicationTitle, Choices::YesCancel) != Answer::Yes)
    return;
  try {
    // tell may be empty, and calling an empty std::function throws, so it is tested; the sort runs
    // either way.
    if (RunSortSamples(program.Doc) && tell) tell("The sample indices are in ascending order: the game loads every sound's samples");
  } catch (const ESoundTable& e) {
    prompts.Message(std::string("The sample indices cannot be put in order: ") + e.what() + ".", kApplicationTitle, MsgIcon::Warning);
  }
}

}  // namespace halvesk
