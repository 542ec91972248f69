// The sound table's subcommands, each written as the edits write a level:
// nothing with --dry-run, --out elsewhere, plain unless --container; a
// level another program changed while the tool worked on it is left alone.
// copy-sound defines a sound of one level in another level of the same
// game (see CopySound); import-wav defines a sound from a WAV file (TR1's
// own, or one embedded for TRX); set-sound changes a sound's settings.
#include <cstdio>
#include "level/game_rules.h"
#include <memory>
#include <optional>

#include "anim/edit_history.h"
#include "cli/command.h"

#include "model/sound_table_commands.h"
#include "level/embedded_data.h"
#include "sound/playback.h"
#include "sound/sfx_index.h"
#include "sound/sound_bank.h"
#include "sound/sound_table.h"
#include "sound/wave_convert.h"

namespace halvesk::cli {
namespace {

// What a replaced definition used that no other sound does, dropped.
std::string DroppedLine(const SoundsRemoved& dropped, Game game) {
  return dropped.DroppedAny() ? "the old definition's " + DroppedText(dropped, game) + ", used by no other sound, dropped\n" : std::string();
}

// What copy-sound was told. As keeps -1 when --as is not given and then stands for the same ID as
// Sound.
struct CopySoundOptions {
  std::string From, To;
  int Sound = -1;
  int As = -1;
  bool Replace = false;
  bool Embed = false;
  std::string Bank, ToBank;
  WriteArgs Write;
};

// Where a sound went: the level's embedded data, or its classic tables.
std::string EmbeddedLine(const SoundCopied& done, const std::string& what) {
  return "sound embedded for TRX: " + std::to_string(done.Samples) + " WAV image" + (done.Samples == 1 ? "" : "s") + ", " +
         std::to_string(done.BytesAppended) + " bytes, " + what + "\n";
}

// Copies a sound in one of two ways. When the samples live in banks and TO's bank is another file
// than FROM's, RunCopySoundIntoBank adds them to TO's bank; otherwise RunCopySound does the work,
// and the report depends on where the sound ended up in TO. Both ways edit the open document and
// leave the files to Write.
int CopySoundCommand(const CopySoundOptions& o) {
  RequireOutput(o.Write, {o.To, o.From, o.Bank, o.ToBank});
  const LevelFile from = ReadOrFail(o.From);
  LevelDocument doc = OpenOrFail(o.To);
  const Game game = GameOfFile(from);
  if (doc.LevelGame() != game)
    throw Failure(o.To + " is a TR" + std::to_string(doc.GameVersion()) + " level, " + o.From + " a TR" + std::to_string(GameNumber(from)) +
                  " one: a sound ID names another sound in another game");
  // Must come before the casts to int16_t below, where 32768 would turn into -32768.
  if (o.As > INT16_MAX || o.Sound > INT16_MAX) throw Failure("no such sound ID");
  const int16_t as = static_cast<int16_t>(o.As >= 0 ? o.As : o.Sound);
  // The bank a TR2 or TR3 sound's WAV images come from, for embedded data.
  SfxIndex index;
  // The reader made below refers to index and o rather than holding copies, so it may be called
  // only while this function runs.
  BankSampleReader bank;
  if (!o.Bank.empty()) {
    IndexSfxFile(index, o.Bank);
    bank = [&](uint32_t number, std::string& why) { return ReadBankSample(o.Bank, index, number, why); };
  }
  // FROM's samples are another bank's: each becomes a new sample of TO's.
  const std::optional<FileStamp> fromBank = StampOf(o.Bank), toBank = StampOf(o.ToBank);
  // Whether the samples must move to another bank. They need not when the sound goes into or comes
  // from embedded data, when the game keeps samples in the level, or when both paths lead to one
  // file: device and inode are compared, so another spelling of the path still counts as the same
  // bank. If either stamp is missing, the banks count as different.
  const bool intoBank = !o.ToBank.empty() && !o.Embed && !EmbeddedSoundOf(from.Level, static_cast<int16_t>(o.Sound)) &&
                        !RulesOf(game).SamplesInLevel && !(fromBank && toBank && fromBank->Device == toBank->Device && fromBank->Inode == toBank->Inode);
  if (intoBank && o.Bank.empty()) throw Failure("--to-sfx needs --sfx: FROM's bank, which the sound's samples are read from");
  SoundCopied copied;
  try {
    if (intoBank) {
      SfxIndex target;
      BankChain chain;
      BankOnDisk file;
      // Separate from index above, which is of FROM's bank. RunCopySoundIntoBank is handed the
      // chain and file filled here, so this call has to come first.
      IndexSfxFile(target, o.ToBank, &chain, &file);
      copied = RunCopySoundIntoBank(doc, from.Level, bank, static_cast<int16_t>(o.Sound), as, o.Replace, o.ToBank, chain, file,
                                    "Add Sound From Level")
                   .Did;
      // The new samples are numbered in a row from BankNumber: 3 samples from 400 are told as
      // "samples 400 to 402", a single one as "sample 400".
      std::string told = "sound " + std::to_string(as) + (copied.Replaced ? " redefined" : " defined") + " as sound " +
                         std::to_string(o.Sound) + " of " + o.From + ": " + std::to_string(copied.Samples) + " sample" +
                         (copied.Samples == 1 ? "" : "s") + " of " + o.Bank + " made sample" + (copied.Samples == 1 ? " " : "s ") +
                         std::to_string(copied.BankNumber) +
                         (copied.Samples == 1 ? "" : " to " + std::to_string(copied.BankNumber + static_cast<uint32_t>(copied.Samples) - 1)) +
                         " of " + o.ToBank + " (" + (copied.Converted.empty() ? copied.Format : copied.Converted) +
                         "), appended to it with the level; every other sample keeps its number\n" + DroppedLine(copied.Dropped, game);
      Write(doc, o.Write, true, told);
      return 0;
    }
    copied = RunCopySound(doc, from.Level, static_cast<int16_t>(o.Sound), as, o.Replace, o.Embed, bank, "Add Sound From Level").Did;
  } catch (const ESoundTable& e) {
    // The hint is added only when the ID is defined in TO and the flag was not given; any other
    // refusal is told as it came.
    throw Failure(o.To + ": " + e.what() + (SoundDefined(doc.Level(), game, as) && !o.Replace ? " (--replace)" : ""));
  }
  std::string told;
  if (copied.Unchanged) {
    told = "sound " + std::to_string(as) + " is defined as sound " + std::to_string(o.Sound) + " of " + o.From + " already\n";
  } else {
    told = "sound " + std::to_string(as) + (copied.Replaced ? " redefined" : " defined") + " as sound " + std::to_string(o.Sound) + " of " +
           o.From + ": " + std::to_string(copied.Samples) + " sample" + (copied.Samples == 1 ? "" : "s");
    // The level itself is asked where the sound went, after the copy. A sound found here also
    // means that Embedded is there to be named, as EmbeddedSoundOf gives null without it.
    if (EmbeddedSoundOf(doc.Level(), as))
      told += "; " + EmbeddedLine(copied, "in the level's " + doc.Level().Embedded->Name() + " data");
    else if (RulesOf(game).SamplesInLevel)
      told += ", " + std::to_string(copied.BytesAppended) + " bytes appended to the level's samples\n";
    else
      told += " of the game's MAIN.SFX, numbered as they are; " + std::to_string(copied.IndicesAdded) +
              " new to the level's sample indices, which stay in ascending order\n";
    told += DroppedLine(copied.Dropped, game);
  }
  Write(doc, o.Write, !copied.Unchanged, told);
  return 0;
}

struct ImportWavOptions {
  LevelArgs Level;
  std::string Wav;
  int As = -1;
  std::optional<int> Volume;
  bool Replace = false;
  bool Embed = false;
  std::string Bank;
  WriteArgs Write;
};

// A WAV made a new sample of the game's bank for a TR2 or TR3 level: the
// sample is appended to the bank when the level is written, both together.
int ImportWavIntoBankCommand(const ImportWavOptions& o, LevelDocument& doc, const std::vector<uint8_t>& wav) {
  // Called only by ImportWavCommand, which has ruled out embedded data and samples kept in the
  // level, and has made sure that o.Bank is not empty.
  const int16_t as = RequireSoundId(doc.Level(), doc.LevelGame(), o.As);
  SfxIndex index;
  BankChain chain;
  BankOnDisk file;
  IndexSfxFile(index, o.Bank, &chain, &file);
  // A trial run whose result is dropped, as RunImportWavIntoBank gets the unconverted WAV.
  // Converting here first makes a fault in the WAV come out under the WAV's name, not under the
  // level's as the errors below do.
  try {
    ConvertWave(wav, CommonFormatOf(chain));
  } catch (const EWaveConvert& e) {
    throw Failure(o.Wav + ": " + e.what());
  }
  SoundCopied done;
  try {
    done = RunImportWavIntoBank(doc, o.Bank, chain, file, wav, as, o.Replace, o.Volume, "Import WAV").Did;
  } catch (const ESoundTable& e) {
    throw Failure(o.Level.Path + ": " + e.what() + (SoundDefined(doc.Level(), doc.LevelGame(), as) && !o.Replace ? " (--replace)" : ""));
  }
  // New images wait in the document until the level is written. The one just imported is the last,
  // so its size is the number of bytes told below.
  const auto& waiting = *doc.WaitingBankSamples();
  std::string told = o.Wav + (done.Converted.empty() ? " taken as it is: " + done.Format : " converted: " + done.Converted) +
                     " (the bank's format)\n";
  told += "sound " + std::to_string(as) + (done.Replaced ? " redefined" : " defined") + " from " + o.Wav + ": sample " +
          std::to_string(done.BankNumber) + " of " + o.Bank + ", " + std::to_string(waiting.Images.back().size()) +
          " bytes appended to the bank with the level (every other sample keeps its number); 1 new sample index, after the level's\n" +
          DroppedLine(done.Dropped, doc.LevelGame());
  Write(doc, o.Write, true, told);
  return 0;
}

// Sends the WAV one of three ways: into embedded data, into the samples of the level itself, or,
// through ImportWavIntoBankCommand, into the game's bank. The WAV is tried by itself before the
// edit runs, so that its faults and the level's are told apart.
int ImportWavCommand(const ImportWavOptions& o) {
  RequireOutput(o.Write, {o.Level.Path, o.Wav, o.Bank});
  const std::vector<uint8_t> wav = ReadFileBytes(o.Wav);
  LevelDocument doc = OpenOrFail(o.Level.Path);
  // Can be true without --embed, since a level with embedded sounds takes the WAV there anyway.
  // The way taken, the range of IDs and the wording of the report all follow from this value.
  const bool embedded = ImportsIntoEmbedded(doc.Level(), doc.LevelGame(), o.Embed);
  if (!embedded && !RulesOf(doc.LevelGame()).SamplesInLevel) {
    if (o.Bank.empty())
      throw Failure(o.Level.Path + ": a TR" + std::to_string(doc.GameVersion()) +
                    " level's samples are in the game's MAIN.SFX: give it with --sfx to add the WAV to it (or sound data embedded for TRX, "
                    "which only TRX plays: --embed makes it)");
    return ImportWavIntoBankCommand(o, doc, wav);
  }
  // New embedded data takes any ID a cue can name.
  const int16_t as = embedded ? RequireSoundIdBelow(kSoundIdMask + 1, o.As) : RequireSoundId(doc.Level(), doc.LevelGame(), o.As);
  // What is wrong with the WAV is told with its name, what the level cannot
  // take with the level's.
  try {
    // The image and this text are both dropped: only a refusal counts here, and RunImportWav
    // starts from wav again.
    std::string converted;
    if (embedded || RulesOf(doc.LevelGame()).SamplesInLevel) SampleImageForLevel(wav, doc.Level(), doc.LevelGame(), embedded, converted);
  } catch (const ESoundTable& e) {
    throw Failure(o.Wav + ": " + e.what());
  }
  SoundCopied done;
  try {
    done = RunImportWav(doc, wav, as, o.Replace, o.Volume, o.Embed, "Import WAV").Did;
  } catch (const ESoundTable& e) {
    throw Failure(o.Level.Path + ": " + e.what() + (SoundDefined(doc.Level(), doc.LevelGame(), as) && !o.Replace ? " (--replace)" : ""));
  }
  std::string told;
  if (done.Unchanged) {
    told = "sound " + std::to_string(as) + " is defined from " + o.Wav + " already\n";
  } else {
    if (!done.Converted.empty()) told = o.Wav + " converted: " + done.Converted + "\n";
    told += "sound " + std::to_string(as) + (done.Replaced ? " redefined" : " defined") + " from " + o.Wav + ": " +
           (embedded ? EmbeddedLine(done, "in the level's " + doc.Level().Embedded->Name() + " data (only TRX plays it)")
                     : std::to_string(done.BytesAppended) + " bytes appended to the level's samples\n") +
           DroppedLine(done.Dropped, doc.LevelGame());
  }
  Write(doc, o.Write, !done.Unchanged, told);
  return 0;
}

// Mode and Loop are kept beside Edit because they need the level's game: SetSoundCommand turns
// either into Edit.Mode once the level is open. Loop has three states, so that --loop false
// differs from no --loop.
struct SetSoundOptions {
  LevelArgs Level;
  int Sound = -1;
  SoundEdit Edit;
  std::string Mode;
  std::optional<bool> Loop;
  WriteArgs Write;
};

// A mode given by its number or by its name in the level's game.
int ModeOf(Game game, const std::string& text) {
  // All four numbers are taken, even one the game has no name for. The alias is a second name for
  // the looped mode, where the game's rules give one. The comparison is exact: "02" does not
  // match.
  for (int m = 0; m < 4; ++m)
    if (text == std::to_string(m) || text == ModeName(game, m) ||
        (m == LoopedMode(game) && !RulesOf(game).AmbientAlias.empty() && text == RulesOf(game).AmbientAlias))
      return m;
  std::string names;
  for (int m = 0; m < ModeCount(game); ++m) names += (m ? ", " : "") + ModeName(game, m);
  throw Failure("no such mode \"" + text + "\": give 0 to 3, or one of " + names);
}

// Gives, for example, "volume 32767, chance 0, mode wait, no pan": range and pitch are left out
// for games without them, and flags are told only when set.
std::string SettingsText(const SoundSettings& s, Game game) {
  std::string text = "volume " + std::to_string(s.Volume) + ", chance " + std::to_string(s.Chance);
  if (RulesOf(game).RangeAndPitch) text += ", range " + std::to_string(s.Range) + ", pitch " + std::to_string(s.Pitch);
  // A mode the game does not name is told as "mode 3" already.
  const std::string mode = ModeName(game, s.Mode);
  // Searching back from place 0 tests the beginning alone: "mode 3" becomes ", mode 3" and "wait"
  // becomes ", mode wait".
  text += mode.rfind("mode ", 0) == 0 ? ", " + mode : ", mode " + mode;
  if (s.NoPan) text += ", no pan";
  if (s.RandomPitch) text += ", random pitch";
  if (s.RandomVolume) text += ", random volume";
  return text;
}

// Takes its options by value because it completes Edit from Mode and Loop; those the callback
// holds stay as they were parsed.
int SetSoundCommand(SetSoundOptions o) {
  RequireOutput(o.Write, {o.Level.Path});
  LevelDocument doc = OpenOrFail(o.Level.Path);
  const Game game = doc.LevelGame();
  // The dereferences of SettingsOfSound below count on the ID having passed this check.
  const int16_t id = RequireSound(doc.Level(), game, o.Sound);
  if (!o.Mode.empty()) o.Edit.Mode = ModeOf(game, o.Mode);
  // --loop true is the game's looped mode; --loop false takes a looped
  // sound back to the first mode and leaves any other as it is.
  if (o.Loop) {
    // The mode before the edit: --loop false sets mode 0 only if this is the looped one, and
    // otherwise leaves Edit.Mode alone. --mode cannot interfere, since the parser refuses it
    // together with --loop.
    const int mode = SettingsOfSound(doc.Level(), game, id)->Mode;
    if (*o.Loop) o.Edit.Mode = LoopedMode(game);
    else if (mode == LoopedMode(game)) o.Edit.Mode = 0;
  }
  bool changed = false;
  try {
    changed = RunSetSound(doc, id, o.Edit, "Sound " + std::to_string(id) + " settings").Did;
  } catch (const ESoundTable& e) {
    throw Failure(o.Level.Path + ": sound " + std::to_string(id) + ": " + e.what());
  }
  // Read from the level after the edit, so the line shows the settings now stored, including those
  // not named on the command line.
  std::string told = "sound " + std::to_string(id) + ": " + SettingsText(*SettingsOfSound(doc.Level(), game, id), game) + "\n";
  const std::vector<int16_t> sharing = SoundsSharingRecord(doc.Level(), game, id);
  // Several IDs can use one record, so an edit of one changes the others. With 12 and 13 sharing
  // it, the line reads "sounds 12, 13 share its definition and changed with it".
  if (changed && !sharing.empty()) {
    std::string ids;
    for (const int16_t other : sharing) ids += (ids.empty() ? "" : ", ") + std::to_string(other);
    told += "sounds " + ids + " share its definition and changed with it\n";
  }
  Write(doc, o.Write, changed, told);
  return 0;
}

}  // namespace

// Each subcommand's options live in a shared_ptr, because the parser fills them after this
// function has returned; the callback keeps them alive. The callback only stores the command in
// run, which is held by reference and must outlive the parsing. The work starts when run is
// invoked.
void AddSoundTableCommands(CLI::App& app, Runner& run) {
  auto o = std::make_shared<CopySoundOptions>();
  if (CLI::App* copy = Subcommand(app, "copy-sound", "Define a sound of FROM in TO, another level of the same game")) {
    copy->add_option("FROM", o->From, "The level whose sound is copied")->required();
    copy->add_option("TO", o->To, "The level that gets it")->required();
    copy->add_option("--sound", o->Sound, "The sound ID in FROM")->required()->check(WholeNumber(0, "sound IDs count from 0"));
    copy->add_option("--as", o->As, "The sound ID it gets in TO (default: the same)")->check(WholeNumber(0, "sound IDs count from 0"));
    copy->add_flag("--replace", o->Replace, "Replace TO's definition of that ID (what only the old one used goes; what other sounds share stays)");
    copy->add_flag("--embed", o->Embed,
                   "A sound FROM embeds for TRX (or a TR1 sound) goes into TO's embedded sound data, made anew (TRXJ version 6) "
                   "when TO has none: only TRX plays it");
    // Not required by the parser: whether a bank is needed depends on the game and on embedded
    // data, known only once the levels are read.
    copy->add_option("--sfx", o->Bank, "FROM's sound bank (MAIN.SFX): for a TR2 or TR3 sound going into embedded data with its WAV images, "
                                       "or into another bank (--to-sfx)");
    copy->add_option("--to-sfx", o->ToBank,
                     "TO's sound bank, when it is not FROM's: the sound's samples, read from --sfx, become new samples at its end, "
                     "written together with TO");
    AddWrite(copy, o->Write);
    copy->callback([o, &run] { run = [o] { return CopySoundCommand(*o); }; });
  }

  auto w = std::make_shared<ImportWavOptions>();
  if (CLI::App* import = Subcommand(app, "import-wav", "Define a sound from a WAV file (any PCM, float or MS-ADPCM WAV: what the game cannot play as it is is converted): "
                                                       "TR1 into the level, TR2 and TR3 as a new sample of MAIN.SFX (--sfx)")) {
    AddLevel(import, w->Level);
    import->add_option("WAV", w->Wav, "The WAV file")->required();
    import->add_option("--as", w->As, "The sound ID it gets")->required()->check(WholeNumber(0, "sound IDs count from 0"));
    import->add_option("--volume", w->Volume, "Its volume, 0 to 32767 (default: the loudest)")->check(WholeNumber());
    import->add_flag("--replace", w->Replace, "Replace the level's definition of that ID (what only the old one used goes; what other sounds share stays)");
    import->add_flag("--embed", w->Embed,
                     "Put the WAV into the level's sound data embedded for TRX (TR1, TR2, TR3), made anew (TRXJ version 6) when "
                     "the level has none: only TRX plays it. A level with embedded sounds takes it there anyway");
    import->add_option("--sfx", w->Bank,
                       "TR2, TR3: the game's MAIN.SFX, which gets the WAV as a new sample after its own (written together with the level; "
                       "every other sample keeps its number, so the game's other levels play as before)");
    AddWrite(import, w->Write);
    import->callback([w, &run] { run = [w] { return ImportWavCommand(*w); }; });
  }

  auto t = std::make_shared<SetSoundOptions>();
  if (CLI::App* set = Subcommand(app, "set-sound", "Change a sound's volume, chance, range, pitch, mode and flags")) {
    AddLevel(set, t->Level);
    set->add_option("--sound", t->Sound, "The sound ID")->required()->check(WholeNumber(0, "sound IDs count from 0"));
    // The limits in the help differ by game, which is known only once SetSoundCommand has opened
    // the level.
    set->add_option("--volume", t->Edit.Volume, "TR1, TR2: 0 to 32767; TR3: 0 to 255")->check(WholeNumber());
    set->add_option("--chance", t->Edit.Chance, "0 plays it every time; N plays it N times in 32768 (TR3: in 256)")->check(WholeNumber());
    set->add_option("--range", t->Edit.Range, "TR3: how far it is heard, in sectors, 0 to 255")->check(WholeNumber());
    set->add_option("--pitch", t->Edit.Pitch, "TR3: its pitch, -128 to 127")->check(WholeNumber());
    // Kept so that --loop can exclude it, as both end in Edit.Mode.
    CLI::Option* mode =
        set->add_option("--mode", t->Mode, "How it plays: 0 to 3, or by name (TR1: wait, restart, ambient; TR2, TR3: normal, wait, restart, looped)");
    set->add_option("--loop", t->Loop, "true: the looped mode (TR1: ambient); false: a looped sound back to mode 0 (TR1: wait; TR2, TR3: normal)")
        ->excludes(mode);
    set->add_option("--no-pan", t->Edit.NoPan, "true or false: heard alike on both sides");
    set->add_option("--random-pitch", t->Edit.RandomPitch, "true or false: its pitch varies at random");
    set->add_option("--random-volume", t->Edit.RandomVolume, "true or false: its volume varies at random");
    AddWrite(set, t->Write);
    set->callback([t, &run] { run = [t] { return SetSoundCommand(*t); }; });
  }
}

}  // namespace halvesk::cli
