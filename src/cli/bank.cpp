// The game's sound bank (MAIN.SFX of TR2 and TR3): its samples listed,
// with what uses each in a folder's levels, and one sample's image written
// out byte for byte.
#include "cli/command.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <map>
#include <memory>

#include "level/game_rules.h"
#include "level/level_check.h"
#include "level/zfile.h"
#include "model/game_folder.h"
#include "platform/files.h"
#include "model/bank_document.h"
#include "sound/sfx_index.h"
#include "sound/sound_bank.h"
#include "sound/wave_convert.h"

using json = nlohmann::ordered_json;

namespace halvesk::cli {
namespace {

// The bank read and walked; a file that is no bank is refused, naming it.
BankChain ReadBank(const std::string& path, std::vector<uint8_t>& bytes) {
  // The bytes go to the caller's buffer because the chain gives samples as offsets into them, and
  // Export cuts its image from there.
  bytes = ReadFileImage(path);
  if (!LooksLikeSoundBank(bytes))
    throw Failure(path + " is not a sound bank: it does not begin with a RIFF/WAVE image, as MAIN.SFX does");
  return ReadBankChain(bytes);
}

// For each sample, the levels of folder (of TR2 or TR3) and their sounds
// that play it.
struct Use {
  // The file name without its folder, as FileNamePart gives it.
  std::string Level;
  std::vector<int16_t> Sounds;
};
// Walks the folder's levels and adds one entry per level to each sample that level plays. A sample
// that no level plays has no key, so callers look it up with find and take a miss as unused.
std::map<uint32_t, std::vector<Use>> UsesIn(const std::string& folder) {
  std::map<uint32_t, std::vector<Use>> uses;
  const std::vector<std::string> paths = LevelFilesIn(folder);
  // Refused because an empty map would show the whole bank as unused when the folder was simply
  // the wrong one.
  if (paths.empty()) throw Failure(folder + ": no level files (.phd, .tr2, .tub) in this folder");
  WalkLevels(paths, nullptr, [&](const std::string& path, size_t, size_t) {
    const FolderLevel level = ScanLevel(path);
    // A level that could not be read, or whose game needs no bank, is passed over. File is tested
    // first because the rest dereferences it.
    if (!level.File || !RulesOf(*level.File->Layout).NeedsBank()) return;
    for (const auto& [sample, sounds] : BankSamplesUsed(level.File->Level, *level.File->Layout))
      uses[sample].push_back({FileNamePart(path), sounds});
  });
  return uses;
}

std::string SoundsText(const std::vector<int16_t>& sounds) {
  std::string text;
  // Sounds 12 and 40 give "12,40"; an empty list gives empty text.
  for (const int16_t id : sounds) text += (text.empty() ? "" : ",") + std::to_string(id);
  return text;
}

// Prints one row per sample, as tab-separated text or as a JSON array. A damaged chain is only a
// warning: the samples that were found are still listed and the exit code stays 0.
int List(const std::string& path, bool asJson, const std::string& folder) {
  std::vector<uint8_t> bytes;
  const BankChain chain = ReadBank(path, bytes);
  const bool withLevels = !folder.empty();
  // Scanned before any row is printed, so a folder that is refused leaves no half-written table on
  // standard output.
  const std::map<uint32_t, std::vector<Use>> uses = withLevels ? UsesIn(folder) : std::map<uint32_t, std::vector<Use>>{};
  if (!chain.Damage.empty()) std::fprintf(stderr, "halvesk-cli: warning: %s: the chain of samples is damaged at %s\n", path.c_str(), chain.Damage.c_str());
  json out = json::array();
  if (!asJson) std::printf("sample\tbytes\tseconds\tformat%s\n", withLevels ? "\tused by" : "");
  for (const BankSample& s : chain.Samples) {
    const auto found = uses.find(s.Number);
    if (asJson) {
      json row = {{"sample", s.Number}, {"start", s.Start}, {"bytes", s.Size},    {"seconds", s.Seconds},
                  {"channels", s.Channels}, {"rate", s.Rate}, {"bits", s.Bits}, {"encoding", EncodingName(s.Encoding)}};
      // The key is present only when the sample has a problem, so scripts must test for it.
      if (!s.Problem.empty()) row["problem"] = s.Problem;
      if (withLevels) {
        json levels = json::array();
        if (found != uses.end())
          for (const Use& u : found->second) levels.push_back({{"level", u.Level}, {"sounds", u.Sounds}});
        // Set before the next line moves levels away. A sample without users still gets "used":
        // false and an empty "levels", while without --levels neither key appears.
        row["used"] = !levels.empty();
        row["levels"] = std::move(levels);
      }
      out.push_back(std::move(row));
      continue;
    }
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.3f", s.Seconds);
    std::string line = std::to_string(s.Number) + "\t" + std::to_string(s.Size) + "\t" + seconds + "\t" +
                       (s.Problem.empty() ? FormatText(s) : FormatText(s) + " (" + s.Problem + ")");
    if (withLevels) {
      std::string used;
      if (found != uses.end())
        for (const Use& u : found->second) used += (used.empty() ? "" : "; ") + u.Level + " (sound " + SoundsText(u.Sounds) + ")";
      line += "\t" + (used.empty() ? std::string("unused") : used);
    }
    std::printf("%s\n", line.c_str());
  }
  // Printed once as a whole, so the output is valid JSON; a bank without samples gives an empty
  // array.
  if (asJson) std::printf("%s\n", out.dump(2).c_str());
  return 0;
}

// The output path is checked before the bank is read. RequireOutput compares device and inode, so
// the bank is recognized under another name too, and force does not lift that refusal.
int Export(const std::string& path, int64_t number, const std::string& out, bool force) {
  RequireOutput(out, {path}, force, "the bank being read");
  std::vector<uint8_t> bytes;
  const BankChain chain = ReadBank(path, bytes);
  // The sign is tested before the cast, which would turn -1 into a huge number. With 10 samples, 0
  // to 9 pass and 10 is refused.
  if (number < 0 || static_cast<uint64_t>(number) >= chain.Samples.size())
    throw Failure("no sample " + std::to_string(number) + " (the bank has " + std::to_string(chain.Samples.size()) + ", from 0)");
  const BankSample& s = chain.Samples[static_cast<size_t>(number)];
  // A sample with fewer bytes than it told of is still exported, with the bytes that are there.
  if (s.Size < s.Told) std::fprintf(stderr, "halvesk-cli: warning: sample %lld: %s\n", static_cast<long long>(number), s.Problem.c_str());
  // A view into bytes, not a copy, so the buffer has to live until the file is written.
  std::span<const uint8_t> pieces[] = {std::span<const uint8_t>(bytes).subspan(static_cast<size_t>(s.Start), static_cast<size_t>(s.Size))};
  ReplaceFileContents(out, pieces, Links::Replace);
  std::printf("sample %lld: %llu bytes written to %s\n", static_cast<long long>(number), static_cast<unsigned long long>(s.Size),
              out.c_str());
  return 0;
}

// The image at a sample replaced by a WAV brought to the bank's format,
// every other image byte for byte; the bank's previous bytes kept beside it.
int Replace(const std::string& path, int64_t number, const std::string& wavPath, const std::string& folder, const WriteArgs& w) {
  const std::string target = w.Out.empty() ? path : w.Out;
  // The WAV is listed too, so --out can overwrite neither input. Without --out the bank itself is
  // the target and the check does not apply.
  if (!w.Out.empty()) RequireOutput(w.Out, {path, wavPath}, w.Force, "the bank being read");
  const std::vector<uint8_t> bytes = ReadFileBytes(path);
  if (!LooksLikeSoundBank(bytes))
    throw Failure(path + " is not a sound bank: it does not begin with a RIFF/WAVE image, as MAIN.SFX does");
  const BankChain chain = ReadBankChain(bytes);
  ConvertedWave wave;
  // Conversion errors are reworded to name the WAV, since two files are involved and the message
  // alone would not tell which is at fault.
  try {
    wave = ConvertWave(ReadFileBytes(wavPath), CommonFormatOf(chain));
  } catch (const EWaveConvert& e) {
    throw Failure(wavPath + ": " + e.what());
  }
  // Spans own nothing: what they view has to stay alive until the --out branch below has written
  // them.
  std::vector<std::span<const uint8_t>> pieces;
  try {
    pieces = BankWithSample(bytes, chain, static_cast<uint32_t>(number), wave.Image);
  } catch (const Exception& e) {
    throw Failure(path + ": " + e.what());
  }
  const BankSample& old = chain.Samples[static_cast<size_t>(number)];
  std::printf("sample %lld: %llu bytes replaced by %zu (%s%s)\n", static_cast<long long>(number), static_cast<unsigned long long>(old.Size),
              wave.Image.size(), wave.From == wave.To ? wave.To.c_str() : (wave.From + " \u2192 " + wave.To).c_str(),
              wave.From == wave.To ? "" : ", converted");
  // Who hears the change.
  if (!folder.empty()) {
    // Told before anything is written, so a dry run shows it as well. A folder without level files
    // throws here and the bank stays as it was.
    const std::map<uint32_t, std::vector<Use>> uses = UsesIn(folder);
    const auto found = uses.find(static_cast<uint32_t>(number));
    std::string who;
    if (found != uses.end())
      for (const Use& u : found->second) who += (who.empty() ? "" : "; ") + u.Level + " (sound " + SoundsText(u.Sounds) + ")";
    std::printf("%s\n", who.empty() ? ("played by no level of " + folder).c_str() : ("played by " + who).c_str());
  }
  // Placed after the conversion and the assembly of the new bank, so a dry run fails on the same
  // bad WAV as a real run would.
  if (w.DryRun) {
    std::printf("dry run: nothing written\n");
    return 0;
  }
  // Without --out the change goes through BankDocument, which opens the file itself; the pieces
  // built above are not used, so the image can be moved out of wave.
  if (w.Out.empty()) {
    // Written as the window writes it: the bank as it was kept beside it.
    BankDocument doc;
    doc.Open(path);
    try {
      doc.ReplaceSample(static_cast<uint32_t>(number), std::move(wave.Image), "Replace Sample");
    } catch (const Exception& e) {
      // A file error is passed on with its own type; other exceptions become a Failure with the
      // same text. The test has to come before the wrapping, which would lose the type.
      if (dynamic_cast<const EInOutError*>(&e)) throw;
      throw Failure(e.what());
    }
    std::printf("the previous bank is kept as %s\n", doc.BackupPath().c_str());
  } else {
    // This branch writes a separate file, so no backup is made or reported.
    ReplaceFileContents(target, pieces, Links::Replace);
  }
  std::printf("written: %s\n", target.c_str());
  return 0;
}

}  // namespace

// Builds the bank command with its list, export and replace subcommands. They share one Options
// object, which the callbacks keep alive by holding the shared pointer, and each stores its work
// in run for the caller to start after parsing.
void AddBankCommands(CLI::App& app, Runner& run) {
  struct Options {
    std::string Bank, Levels, Out, Wav;
    bool Json = false, Force = false;
    int64_t Sample = -1;
    WriteArgs Write;
  };
  auto o = std::make_shared<Options>();
  CLI::App* bank = Subcommand(app, "bank", "The game's sound bank (MAIN.SFX of TR2 and TR3): list its samples, write one out, replace one");
  if (!bank) return;
  // Exactly one subcommand has to be given, so the shared options are filled for a single action.
  bank->require_subcommand(1);
  CLI::App* list = bank->add_subcommand("list", "Every sample of the bank: its number (from 0), size, length and format");
  list->add_option("SFX", o->Bank, "The sound bank (MAIN.SFX)")->required();
  list->add_flag("--json", o->Json, "Print JSON for scripts");
  // Optional: left empty, List scans no folder and prints no column of users.
  list->add_option("--levels", o->Levels, "A folder of the game's levels: which levels, and which of their sounds, play each sample");
  list->callback([o, &run] { run = [o] { return List(o->Bank, o->Json, o->Levels); }; });
  CLI::App* exportCmd = bank->add_subcommand("export", "Write one sample's RIFF/WAVE image, byte for byte as the bank holds it");
  exportCmd->add_option("SFX", o->Bank, "The sound bank (MAIN.SFX)")->required();
  // The validator refuses negative numbers and anything but decimal digits while parsing. The
  // upper limit depends on the bank, so Export tests it after reading.
  exportCmd->add_option("--sample", o->Sample, "The sample's number, from 0")->required()->check(WholeNumber(0, "samples count from 0"));
  exportCmd->add_option("--out", o->Out, "The file to write")->required();
  // RequireOutput asks for this only when the existing file is a level; another kind of file is
  // replaced without it.
  exportCmd->add_flag("--force", o->Force, "Replace an existing level file (never the bank)");
  exportCmd->callback([o, &run] { run = [o] { return Export(o->Bank, o->Sample, o->Out, o->Force); }; });
  CLI::App* replace = bank->add_subcommand("replace", "Replace one sample of the bank, for every level of the game, by a WAV file "
                                                      "brought to the bank's format; every other sample byte for byte");
  replace->add_option("SFX", o->Bank, "The sound bank (MAIN.SFX)")->required();
  replace->add_option("--sample", o->Sample, "The sample's number, from 0")->required()->check(WholeNumber(0, "samples count from 0"));
  replace->add_option("WAV", o->Wav, "The WAV file that takes its place")->required();
  replace->add_option("--levels", o->Levels, "A folder of the game's levels: which of them play the sample, told first");
  replace->add_flag("--dry-run", o->Write.DryRun, "Tell what would change; write nothing");
  replace->add_option("--out", o->Write.Out, "Write the new bank to FILE and leave the bank alone");
  // Has no effect without --out, because Replace calls RequireOutput only when an output file is
  // named.
  replace->add_flag("--force", o->Write.Force, "With --out: replace an existing level file");
  replace->callback([o, &run] { run = [o] { return Replace(o->Bank, o->Sample, o->Wav, o->Levels, o->Write); }; });
}

}  // namespace halvesk::cli
