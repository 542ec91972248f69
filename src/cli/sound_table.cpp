// copy-sound: a sound of one level defined in another level of the same
// game (see CopySound), written as the edits write a level: nothing with
// --dry-run, --out elsewhere, plain unless --container; a level another
// program changed while the tool worked on it is left alone.
#include <cstdio>
#include <memory>

#include "cli/command.h"
#include "sound/sound_table.h"

namespace halvesk::cli {
namespace {

struct CopySoundOptions {
  std::string From, To;
  int Sound = -1;
  int As = -1;
  bool Replace = false;
  WriteArgs Write;
};

int CopySoundCommand(const CopySoundOptions& o) {
  const LevelFile from = ReadOrFail(o.From);
  WarnOfInterruptedSaves(o.To);
  const std::optional<FileStamp> stamp = StampOf(o.To);
  LevelFile to = ReadOrFail(o.To);
  const Game game = GameOfFile(from);
  if (GameOfFile(to) != game)
    throw Failure(o.To + " is a TR" + std::to_string(GameNumber(to)) + " level, " + o.From + " a TR" + std::to_string(GameNumber(from)) +
                  " one: a sound ID names another sound in another game");
  const int16_t as = static_cast<int16_t>(o.As >= 0 ? o.As : o.Sound);
  if (o.As > INT16_MAX || o.Sound > INT16_MAX) throw Failure("no such sound ID");
  SoundCopied copied;
  try {
    copied = CopySound(from.Level, to.Level, game, static_cast<int16_t>(o.Sound), as, o.Replace);
  } catch (const ESoundTable& e) {
    throw Failure(o.To + ": " + e.what() + (SoundDefined(to.Level, game, as) && !o.Replace ? " (--replace)" : ""));
  }
  std::printf("sound %d %s as sound %d of %s: %d sample%s", as, copied.Replaced ? "redefined" : "defined", o.Sound, o.From.c_str(),
              copied.Samples, copied.Samples == 1 ? "" : "s");
  if (game == Game::TR1)
    std::printf(", %zu bytes appended to the level's samples\n", copied.BytesAppended);
  else
    std::printf(" of the game's MAIN.SFX, numbered as they are\n");
  if (o.Write.DryRun) {
    std::printf("dry run: nothing written\n");
    return 0;
  }
  const std::string out = o.Write.Out.empty() ? o.To : o.Write.Out;
  if (o.Write.Out.empty() && StampOf(o.To) != stamp)
    throw Failure(o.To + " was changed on disk by another program while it was read; nothing written");
  SaveLevel(to.Level, out, game, o.Write.Container);
  if (to.Compressed && !o.Write.Container)
    std::printf("written: %s (plain; the level came in a ZLIB container, which --container keeps)\n", out.c_str());
  else
    std::printf("written: %s\n", out.c_str());
  return 0;
}

}  // namespace

void AddSoundTableCommands(CLI::App& app, Runner& run) {
  auto o = std::make_shared<CopySoundOptions>();
  CLI::App* copy = app.add_subcommand("copy-sound", "Define a sound of FROM in TO, another level of the same game");
  copy->add_option("FROM", o->From, "The level whose sound is copied")->required();
  copy->add_option("TO", o->To, "The level that gets it")->required();
  copy->add_option("--sound", o->Sound, "The sound ID in FROM")->required()->check(CLI::NonNegativeNumber);
  copy->add_option("--as", o->As, "The sound ID it gets in TO (default: the same)")->check(CLI::NonNegativeNumber);
  copy->add_flag("--replace", o->Replace, "Replace TO's definition of that ID (its old record and samples stay in the file)");
  AddWrite(copy, o->Write);
  copy->callback([o, &run] { run = [o] { return CopySoundCommand(*o); }; });
}

}  // namespace halvesk::cli
