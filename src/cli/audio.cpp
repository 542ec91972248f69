// The sounds themselves: play one as the window's Play button does, or
// export its samples as .wav files.
#include "cli/command.h"
#include "level/game_rules.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "level/embedded_data.h"
#include "platform/audio_output.h"
#include "platform/files.h"
#include "sound/playback.h"
#include "sound/sfx_index.h"

namespace halvesk::cli {
namespace {

// The bank sound `id` plays from: none for TR1, nor for a sound embedded
// for TRX that carries its own WAV images (a bank given is read all the same).
SfxIndex IndexBank(const LevelFile& f, const std::string& bank, int16_t id) {
  // The layout must be set here; both callers get the file from ReadOrFail, which refuses one
  // without it.
  if (!RulesOf(*f.Layout).NeedsBank()) return {};
  const EmbeddedSound* embedded = EmbeddedSoundOf(f.Level, id);
  // One sample that points into the bank is enough to need it. An embedded sound with an empty
  // sample list counts as having its own waves.
  const bool ownWaves = embedded && std::none_of(embedded->Samples.begin(), embedded->Samples.end(),
                                                 [](const EmbeddedSample& s) { return s.BankSample.has_value(); });
  if (bank.empty() && ownWaves) return {};
  if (bank.empty()) throw Failure("For Tr2 and Tr3 you need Open a SFX File (--sfx BANK)");
  // The bank is checked as the window's open checks it, and only read.
  SfxIndex index;
  IndexSfxFile(index, bank);
  return index;
}

// Returns 0 when all samples were written and 1 when at least one was skipped, so a script can
// tell a partial export. Samples without an image are reported on standard error, which leaves
// standard output a plain list of the files written.
int Export(const std::string& path, int64_t sound, const std::string& bank, const std::string& outDir) {
  if (outDir.empty()) throw Failure("--out: no folder named (the folder to write the .wav files to)");
  if (StampOf(outDir)) throw Failure("--out: " + outDir + " is a file, not a folder (the folder to write the .wav files to)");
  const LevelFile f = ReadOrFail(path);
  const int16_t id = RequireSoundId(f.Level, GameOfFile(f), sound);
  const SfxIndex index = IndexBank(f, bank, id);
  const auto samples = ReadSoundSamples({f.Level, GameNumber(f), path, bank, index}, id);
  if (!samples) throw Failure("sound " + std::to_string(sound) + " is not defined by the level");
  // Created only once the sound is known to have been read, so a wrong ID or a missing bank leaves
  // no new folder behind.
  CreateFolders(outDir);
  int written = 0;
  for (size_t k = 0; k < samples->size(); ++k) {
    const SampleRead& s = (*samples)[k];
    if (s.Image.empty()) {
      std::fprintf(stderr, "sample %zu skipped: %s\n", k + 1, s.Why.c_str());
      continue;
    }
    char name[64];
    // The number is the sample's place in the sound, not a count of files. If the second of three
    // samples of sound 5 is skipped, the files are sound0005-01.wav and sound0005-03.wav.
    std::snprintf(name, sizeof name, "sound%04d-%02zu.wav", int{id}, k + 1);
    const std::string file = PathInFolder(outDir, name);
    std::span<const uint8_t> pieces[] = {s.Image};
    ReplaceFileContents(file, pieces);
    std::printf("%s\n", file.c_str());
    ++written;
  }
  return written == static_cast<int>(samples->size()) ? 0 : 1;
}

int Play(const std::string& path, int64_t sound, const std::string& bank) {
  const LevelFile f = ReadOrFail(path);
  const int16_t id = RequireSoundId(f.Level, GameOfFile(f), sound);
  const SfxIndex index = IndexBank(f, bank, id);
  // The result is kept so that the audio output is closed before the exit code is returned,
  // whether or not the sound resolved.
  const bool resolved = PlaySoundId({f.Level, GameNumber(f), path, bank, index}, id);
  CloseAudioOutput();
  return resolved ? 0 : 1;
}

}  // namespace

void AddAudioCommands(CLI::App& app, Runner& run) {
  struct Options {
    std::string Level, Bank, OutDir;
    int64_t Sound = -1;
  };
  // Shared by both commands and captured by value in their callbacks, because parsing fills it and
  // the command reads it after this function has returned.
  auto o = std::make_shared<Options>();

  // Subcommand gives null when BuildOnly has named another command; the options are then not
  // built.
  if (CLI::App* exportCmd = Subcommand(app, "export", "Write each sample of a sound as a .wav file, named in play order")) {
    exportCmd->add_option("LEVEL", o->Level, "The level file")->required();
    exportCmd->add_option("--sound", o->Sound, "The SoundID")->required()->check(WholeNumber(0, "sound IDs count from 0"));
    exportCmd->add_option("--sfx", o->Bank, "The game's sound bank (MAIN.SFX), for TR2 and TR3");
    exportCmd->add_option("--out", o->OutDir, "The folder to write the .wav files to")->required();
    // Parsing only stores the work in run, and the export happens when the caller invokes it. run
    // is captured by reference, so it must outlive the parsing.
    exportCmd->callback([o, &run] { run = [o] { return Export(o->Level, o->Sound, o->Bank, o->OutDir); }; });
  }

  if (CLI::App* play = Subcommand(app, "play", "Play a sound of the level as the Play button does")) {
    play->add_option("LEVEL", o->Level, "The level file")->required();
    play->add_option("--sound", o->Sound, "The SoundID")->required()->check(WholeNumber(0, "sound IDs count from 0"));
    play->add_option("--sfx", o->Bank, "The game's sound bank (MAIN.SFX), for TR2 and TR3");
    play->callback([o, &run] { run = [o] { return Play(o->Level, o->Sound, o->Bank); }; });
  }
}

}  // namespace halvesk::cli
