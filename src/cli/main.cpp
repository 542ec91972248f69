// halvesk-cli: the editor's core from the command line, for batch work on
// sound cues. Numbering follows the window: moveables from 0, animations
// from 1 within their moveable, cues from 1 within their animation, frames
// from 1 within their animation. Read-only subcommands never write a file;
// the ones that write save through the core's safe write and accept
// --dry-run and --out. Exit status 0 on success, 1 with one line on standard
// error on failure, 2 for a bad command line.
#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>


#include <cctype>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "anim/cue_apply.h"
#include "anim/cue_review.h"
#include "anim/cue_list.h"
#include "anim/sound_commands.h"
#include "catalogue/catalogue.h"
#include "cli/png_writer.h"
#include "catalogue/sound_names.h"
#include "level/level_io.h"
#include "level/level_layout.h"
#include "level/zfile.h"
#include "model/level_document.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/audio_output.h"
#include "pose/obj_export.h"
#include "sound/playback.h"
#include "sound/sfx_index.h"

using namespace halvesk;
using json = nlohmann::ordered_json;

namespace {

// A failure to report on one line of standard error.
struct Failure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct LevelArgs {
  std::string Path;
  std::string Catalogue;
  bool Json = false;
};

struct WriteArgs {
  bool DryRun = false;
  bool Container = false;
  std::string Out;
};

// Which animation an edit works on, and the cue within it.
struct Target {
  uint32_t Moveable = 0;
  int32_t Animation = 0;
  int32_t Cue = 0;
  std::string Frame;
  int64_t Sound = -1;
  bool Land = false, Water = false, Anywhere = false;
  bool AllowUndefined = false;  // a sound the level does not define may be given (the cue is silent)
};

// A save that was killed while it wrote the level in place left the
// level's previous content beside it: say so, whatever happens next.
void WarnOfInterruptedSaves(const std::string& path) {
  for (const std::string& backup : InterruptedSaveBackups(path))
    std::fprintf(stderr, "halvesk-cli: warning: a save of %s did not finish; its content from before that save is kept in %s\n",
                 path.c_str(), backup.c_str());
}

// A level read for a listing.
LevelFile ReadOrFail(const std::string& path) {
  WarnOfInterruptedSaves(path);
  LevelFile file = ReadLevelFile(path);
  if (!file.Layout) throw Failure(path + ": " + file.Refusal);
  return file;
}

// A level opened for an edit, as the window opens one.
LevelDocument OpenOrFail(const std::string& path) {
  WarnOfInterruptedSaves(path);
  LevelDocument doc;
  if (const auto refused = doc.Open(path)) throw Failure(path + ": " + refused->Text);
  return doc;
}

int GameNumber(const LevelFile& f) { return static_cast<int>(*f.Layout); }

Mov_Descrip NamesFor(const LevelFile& f, const std::string& catalogue) {
  Mov_Descrip names;
  const std::string path = catalogue.empty() ? CataloguePath() : catalogue;
  if (!FileExists(path)) {
    if (!catalogue.empty()) throw Failure(catalogue + ": no such catalogue");
    return names;  // the listings do not depend on the names
  }
  try {
    LoadCatalogue(names, path, GameNumber(f));
  } catch (const EConvertError&) {
    // Names read before a damaged line stay.
  }
  return names;
}

// A SoundID of the game: within its sound map.
int16_t RequireSoundId(int game, int64_t sound) {
  if (!SoundIdInRange(game, sound))
    throw Failure("sound " + std::to_string(sound) + " lies past the sound map (0 to " + std::to_string(SoundIdCount(game) - 1) + ")");
  return static_cast<int16_t>(sound);
}

// A sound the level defines, for a new cue.
int16_t RequireSound(const TR2_Nivel& level, int game, int64_t sound) {
  const int16_t id = RequireSoundId(game, sound);
  if (!SoundDefined(level, game, id)) throw Failure("sound " + std::to_string(sound) + " is not defined by the level");
  return id;
}

// The sound of an added or replaced cue: one the level defines, or any of
// the game's when undefined ones are allowed (the cue is then silent).
int16_t RequireCueSound(const TR2_Nivel& level, int game, int64_t sound, bool allowUndefined) {
  // A number past the game's map is no sound at all: --allow-undefined
  // would not take it either.
  RequireSoundId(game, sound);
  if (allowUndefined) return static_cast<int16_t>(sound);
  try {
    return RequireSound(level, game, sound);
  } catch (const Failure& f) {
    throw Failure(std::string(f.what()) + " (--allow-undefined takes it, as a silent cue)");
  }
}

void Select(const TR2_Nivel& level, EditorState& state, uint32_t moveable, int32_t animation) {
  if (moveable >= level.NumMoveables) throw Failure("no moveable " + std::to_string(moveable) + " (the level has " +
                                                    std::to_string(level.NumMoveables) + ")");
  if (!SelectAnimation(level, state, moveable, animation))
    throw Failure("moveable " + std::to_string(moveable) + " has no animation " + std::to_string(animation) + " (it has " +
                  std::to_string(std::max(0, AnimationCountOf(level, static_cast<int32_t>(moveable)))) +
                  (AnimationRunDamaged(level, static_cast<int32_t>(moveable)) ? "; its animations are damaged" : "") + ")");
}

int32_t RowOf(const EditorState& state, int32_t cue) {
  int32_t cues = 0;
  for (int32_t i = 0; i < state.NumSoundCommands && static_cast<size_t>(i) < state.SoundCommands.size(); ++i)
    if (!state.SoundCommands[static_cast<size_t>(i)].Damaged) ++cues;
  if (cue < 1 || cue > cues)
    throw Failure("no cue " + std::to_string(cue) + " (the animation has " + std::to_string(cues) + ")");
  return cue - 1;
}

// The condition the command line asks for, if any: --land, --water, or
// --anywhere (no flag: the cue plays on land and in water).
std::optional<Condition> ConditionAsked(const Target& t) {
  if (t.Land) return Condition::Land;
  if (t.Water) return Condition::Water;
  if (t.Anywhere) return Condition::Both;
  return std::nullopt;
}

int FrameNumber(const std::string& text) {
  int frame = 0;
  try {
    frame = StrToInt(text);
  } catch (const EConvertError& e) {
    throw Failure(std::string("--frame: ") + e.what());
  }
  if (!CueFrameInRange(frame))
    throw Failure("--frame: " + text + " lies outside " + std::to_string(kFirstCueFrame) + " to " + std::to_string(kLastCueFrame));
  return frame;
}

// The frame to store for --frame in level animation `animation`: refused
// when its word would wrap past 32767 (the animation starts late in the
// level's numbering), told on standard error when it lies past the
// animation's end (the game never plays it).
int16_t StoredFrameOrFail(const TR2_Nivel& level, const EditorState& state, const std::string& text) {
  const int typed = FrameNumber(text);
  if (!FrameStorable(level, state.CurrentAnimation, typed)) {
    const int last = LastStorableFrame(level, state.CurrentAnimation);
    if (last < kFirstCueFrame) throw Failure("--frame: the animation's frames lie past what a cue can name");
    throw Failure("--frame: " + text + " lies past the last frame a cue of this animation can name (" + std::to_string(last) + ")");
  }
  if (typed > state.FramesInAnimation)
    std::fprintf(stderr, "halvesk-cli: warning: frame %d lies past the animation's last frame (%d): the game never plays it\n", typed,
                 state.FramesInAnimation);
  return StoredFrame(level, state.CurrentAnimation, typed);
}

// The sound names beside the tool; a damaged file is told on standard
// error and leaves the listings without names.
SoundNames SoundNamesOrNone() {
  try {
    return LoadSoundNames(SoundNamesPath());
  } catch (const Exception& e) {
    std::fprintf(stderr, "halvesk-cli: warning: %s\n", e.what());
    return {};
  }
}

void PrintCueRows(const std::vector<CueRow>& rows, const Mov_Descrip& names, const TR2_Nivel& level, const SoundNames& sounds,
                  int game) {
  std::printf("moveable\tname\tanimation\tlevel_animation\tposition\tframe\tsound\tcondition\tsound_name\n");
  for (const CueRow& r : rows)
    std::printf("%u\t%s\t%d\t%d\t%d\t%d\t%d\t%s\t%s\n", r.Moveable, MoveableCaption(names, level.Moveables[r.Moveable].ObjectID).c_str(),
                r.Animation, r.LevelAnimation, r.Position, r.Frame, r.Sound, ConditionName(r.Where),
                SoundName(sounds, game, r.Sound).c_str());
}

// Saves the edited level to --out (always, changed or not, so that a
// script's next step finds it) or over the level (only when something
// changed), or with --dry-run only says what would be written. The level
// is written plain, as the window writes it, or with --container as a ZLIB
// container; either way what followed a container's stream is kept.
void Write(LevelDocument& doc, const WriteArgs& w, bool changed = true) {
  if (w.DryRun) {
    std::printf("dry run: nothing written\n");
    return;
  }
  if (w.Out.empty() && !changed) {
    std::printf("nothing changed: nothing written\n");
    return;
  }
  const bool cameInContainer = doc.Form() == LevelForm::Container;
  const std::string out = w.Out.empty() ? doc.Path() : w.Out;
  if (w.Out.empty()) {
    doc.Save(w.Container);
  } else {
    doc.SaveCopy(w.Out, w.Container);
  }
  if (cameInContainer && !w.Container) {
    std::printf("written: %s (plain; the level came in a ZLIB container, which --container keeps)\n", out.c_str());
  } else {
    std::printf("written: %s\n", out.c_str());
  }
}

// The animation's cues as they stand after an edit.
void ShowAnimation(const TR2_Nivel& level, uint32_t moveable, int32_t animation) {
  int cue = 0;
  for (const CueRow& r : ListCues(level, moveable, animation))
    std::printf("  cue %d: frame %d, sound %d, %s\n", ++cue, r.Frame, r.Sound, ConditionName(r.Where));
}

// ---------------------------------------------------------------------------
// Read-only subcommands.

int Info(const LevelArgs& a) {
  const LevelFile f = ReadOrFail(a.Path);
  const TR2_Nivel& l = f.Level;
  const size_t defined = DefinedSounds(l, GameNumber(f)).size();
  char version[16];
  std::snprintf(version, sizeof version, "0x%08X", f.Version);
  json info = {{"game", "TR" + std::to_string(GameNumber(f))},
               {"version", version},
               {"container", f.Compressed},
               {"moveables", l.NumMoveables},
               {"animations", l.NumAnimations},
               {"anim_command_words", l.NumAnimCommandWords},
               {"play_sound_commands", ListCues(l).size()},
               {"sounds_defined", defined},
               {"sound_details", l.NumSoundDetails},
               {"sample_indices", l.NumSampleIndices}};
  if (*f.Layout == Game::TR1) info["sample_bytes"] = l.NumSamples;
  if (a.Json) {
    std::printf("%s\n", info.dump(2).c_str());
  } else {
    for (const auto& [key, value] : info.items())
      std::printf("%-20s %s\n", key.c_str(), value.is_string() ? value.get<std::string>().c_str() : value.dump().c_str());
  }
  return 0;
}

int Moveables(const LevelArgs& a) {
  const LevelFile f = ReadOrFail(a.Path);
  const Mov_Descrip names = NamesFor(f, a.Catalogue);
  json rows = json::array();
  for (uint32_t m = 0; m < f.Level.NumMoveables; ++m) {
    const TR2_Moveable& mv = f.Level.Moveables[m];
    rows.push_back({{"moveable", m},
                    {"object_id", mv.ObjectID},
                    {"name", MoveableCaption(names, mv.ObjectID)},
                    {"first_animation", mv.Animation == 0xFFFF ? json(nullptr) : json(mv.Animation)},
                    {"animations", std::max(0, AnimationCountOf(f.Level, static_cast<int32_t>(m)))}});
  }
  for (uint32_t m = 0; m < f.Level.NumMoveables; ++m)
    if (AnimationRunDamaged(f.Level, static_cast<int32_t>(m)))
      std::fprintf(stderr, "halvesk-cli: warning: moveable %u: its animations are damaged (the moveables' order gives it more "
                           "than the level's %u animations hold); %d are listed\n",
                   m, f.Level.NumAnimations, std::max(0, AnimationCountOf(f.Level, static_cast<int32_t>(m))));
  if (a.Json) {
    std::printf("%s\n", rows.dump(2).c_str());
    return 0;
  }
  std::printf("moveable\tobject_id\tname\tfirst_animation\tanimations\n");
  for (const json& r : rows)
    std::printf("%u\t%u\t%s\t%s\t%d\n", r["moveable"].get<uint32_t>(), r["object_id"].get<uint32_t>(),
                r["name"].get<std::string>().c_str(), r["first_animation"].is_null() ? "-" : r["first_animation"].dump().c_str(),
                r["animations"].get<int>());
  return 0;
}

int Cues(const LevelArgs& a, std::optional<uint32_t> moveable, std::optional<int32_t> animation) {
  const LevelFile f = ReadOrFail(a.Path);
  if (moveable && *moveable >= f.Level.NumMoveables) throw Failure("no moveable " + std::to_string(*moveable));
  // An animation that does not exist fails as a moveable that does not.
  if (animation) {
    int32_t most = 0;
    for (uint32_t m = 0; m < f.Level.NumMoveables; ++m)
      if (!moveable || m == *moveable) most = std::max(most, AnimationCountOf(f.Level, static_cast<int32_t>(m)));
    if (*animation < 1 || *animation > most)
      throw Failure((moveable ? "moveable " + std::to_string(*moveable) + " has no animation " : "no moveable has an animation ") +
                    std::to_string(*animation) + " (" + (moveable ? "it has " : "the most any has is ") + std::to_string(most) + ")");
  }
  const std::vector<CueRow> rows = ListCues(f.Level, moveable, animation);
  if (a.Json) {
    const SoundNames sounds = SoundNamesOrNone();
    std::printf("%s\n", CueListingText(rows, &sounds, GameNumber(f)).c_str());
    return 0;
  }
  PrintCueRows(rows, NamesFor(f, a.Catalogue), f.Level, SoundNamesOrNone(), GameNumber(f));
  return 0;
}

int Sounds(const LevelArgs& a) {
  const LevelFile f = ReadOrFail(a.Path);
  std::map<int, int> plays;
  for (const CueRow& r : ListCues(f.Level)) ++plays[r.Sound];
  const SoundNames sounds = SoundNamesOrNone();
  json rows = json::array();
  for (const int16_t id : DefinedSounds(f.Level, GameNumber(f))) {
    const int32_t d = SoundDetailsIndex(f.Level, GameNumber(f), id);
    const int samples = (f.Level.SoundDetails[static_cast<size_t>(d)].Characteristics & 0xFC) >> 2;
    rows.push_back({{"sound", id}, {"samples", samples}, {"cues", plays[id]}, {"sound_name", SoundName(sounds, GameNumber(f), id)}});
  }
  if (a.Json) {
    std::printf("%s\n", rows.dump(2).c_str());
    return 0;
  }
  std::printf("sound\tsamples\tcues\tsound_name\n");
  for (const json& r : rows)
    std::printf("%d\t%d\t%d\t%s\n", r["sound"].get<int>(), r["samples"].get<int>(), r["cues"].get<int>(),
                r["sound_name"].get<std::string>().c_str());
  return 0;
}

// The cues a modder should look at.
int Lint(const LevelArgs& a) {
  const LevelFile f = ReadOrFail(a.Path);
  const TR2_Nivel& l = f.Level;
  json problems = json::array();
  for (const CueProblem& p : FindProblems(l, GameNumber(f)))
    problems.push_back({{"moveable", p.Moveable}, {"animation", p.Animation}, {"cue", p.Cue ? json(*p.Cue) : json(nullptr)}, {"problem", p.What}});
  if (a.Json) {
    std::printf("%s\n", problems.dump(2).c_str());
  } else {
    for (const json& p : problems)
      std::printf("moveable %u%s%s: %s\n", p["moveable"].get<uint32_t>(),
                  p["animation"].get<int>() > 0 ? (" animation " + p["animation"].dump()).c_str() : "",
                  p["cue"].is_null() ? "" : (" cue " + p["cue"].dump()).c_str(), p["problem"].get<std::string>().c_str());
    std::printf("%zu problem%s\n", problems.size(), problems.size() == 1 ? "" : "s");
  }
  return problems.empty() ? 0 : 1;
}

SfxIndex IndexBank(const LevelFile& f, const std::string& bank) {
  if (*f.Layout == Game::TR1) return {};
  if (bank.empty()) throw Failure("For Tr2 and Tr3 you need Open a SFX File (--sfx BANK)");
  // The bank is checked as the window's open checks it, and only read.
  SfxIndex index;
  IndexSfxFile(index, bank);
  return index;
}

int Export(const std::string& path, int64_t sound, const std::string& bank, const std::string& outDir) {
  if (outDir.empty()) throw Failure("--out: no folder named (the folder to write the .wav files to)");
  if (StampOf(outDir)) throw Failure("--out: " + outDir + " is a file, not a folder (the folder to write the .wav files to)");
  const LevelFile f = ReadOrFail(path);
  const int16_t id = RequireSoundId(GameNumber(f), sound);
  const SfxIndex index = IndexBank(f, bank);
  const auto samples = ReadSoundSamples({f.Level, GameNumber(f), path, bank, index}, id);
  if (!samples) throw Failure("sound " + std::to_string(sound) + " is not defined by the level");
  CreateFolders(outDir);
  int written = 0;
  for (size_t k = 0; k < samples->size(); ++k) {
    const SampleRead& s = (*samples)[k];
    if (s.Image.empty()) {
      std::fprintf(stderr, "sample %zu skipped: %s\n", k + 1, s.Why.c_str());
      continue;
    }
    char name[64];
    std::snprintf(name, sizeof name, "sound%04d-%02zu.wav", int{id}, k + 1);
    const std::string file = PathInFolder(outDir, name);
    std::span<const uint8_t> pieces[] = {s.Image};
    ReplaceFileContents(file, pieces);
    std::printf("%s\n", file.c_str());
    ++written;
  }
  return written == static_cast<int>(samples->size()) ? 0 : 1;
}

int Check(const std::vector<std::string>& paths, bool asJson) {
  bool allOk = true;
  json results = json::array();
  // One file buffer and one record for all the levels: each reuses the
  // memory of the one before.
  std::vector<uint8_t> raw;
  TR2_Nivel level;
  for (const std::string& path : paths) {
    json r = {{"file", path}};
    try {
      // A torn level may still read as one: its backup is told first.
      WarnOfInterruptedSaves(path);
      ReadFileBytesInto(path, raw);
      std::vector<uint8_t> unpacked;
      if (IsZlibContainer(raw)) unpacked = UnpackZlibContainer(raw);
      const std::span<const uint8_t> bytes = unpacked.empty() ? std::span<const uint8_t>(raw) : std::span<const uint8_t>(unpacked);
      const VersionVerdict verdict = ClassifyVersion(VersionWordOf(bytes));
      if (!verdict.Layout) {
        r["result"] = "REFUSED";
        r["message"] = verdict.Why == Refusal::NotALevel
                           ? "not a level of TR1, TR2 or TR3: its first four bytes name none of the games"
                           : MessageFor(verdict.Why).Text;
      } else {
        // The record only lives until the comparison: its blocks may refer
        // to the buffer it was read from.
        ReadLevelBytes(bytes, *verdict.Layout, level, BorrowedImage(bytes));
        const size_t at = FirstDifference(level, *verdict.Layout, bytes);
        r["game"] = "TR" + std::to_string(verdict.GameVersion);
        if (at == kNoDifference) {
          r["result"] = "OK";
        } else {
          r["result"] = "DIFFERS";
          r["at"] = at;
        }
      }
    } catch (const ECutShort& e) {
      r["result"] = "REFUSED";
      r["message"] = raw.empty() ? std::string(kEmptyFileText) : e.Text();
    } catch (const EInOutError& e) {
      // The line names the file once, at its end.
      r["result"] = "REFUSED";
      r["message"] = IoErrorText(e.ErrorCode);
    } catch (const ELayoutMismatch&) {
      r["result"] = "REFUSED";
      r["message"] = "not a PC level of TR1, TR2 or TR3: its layout does not match (a demo or console version?)";
    } catch (const std::exception& e) {
      r["result"] = "REFUSED";
      r["message"] = e.what();
    }
    allOk = allOk && r["result"] == "OK";
    if (!asJson) {
      const std::string result = r["result"];
      if (result == "OK") std::printf("OK %s %s\n", r["game"].get<std::string>().c_str(), path.c_str());
      else if (result == "DIFFERS") std::printf("DIFFERS at byte %zu %s\n", r["at"].get<size_t>(), path.c_str());
      else std::printf("REFUSED %s %s\n", r["message"].get<std::string>().c_str(), path.c_str());
    }
    results.push_back(std::move(r));
  }
  if (asJson) std::printf("%s\n", results.dump(2).c_str());
  return allOk ? 0 : 1;
}

int Play(const std::string& path, int64_t sound, const std::string& bank) {
  const LevelFile f = ReadOrFail(path);
  const int16_t id = RequireSoundId(GameNumber(f), sound);
  const SfxIndex index = IndexBank(f, bank);
  const bool resolved = PlaySoundId({f.Level, GameNumber(f), path, bank, index}, id);
  CloseAudioOutput();
  return resolved ? 0 : 1;
}

// Whether an export may write to file: never over the level it reads (the
// same file, by identity, under any name), and over another level only
// with --force.
void RequireExportTarget(const std::string& file, const std::string& level, bool force) {
  const std::optional<FileStamp> target = StampOf(file), source = StampOf(level);
  if (!target) return;
  if (source && target->Device == source->Device && target->Inode == source->Inode)
    throw Failure(file + " is the level being read: choose another --out");
  if (force) return;
  bool isLevel = false;
  try {
    const std::vector<uint8_t> bytes = ReadFileBytes(file);
    std::vector<uint8_t> unpacked;
    if (IsZlibContainer(bytes)) unpacked = UnpackZlibContainer(bytes);
    isLevel = ClassifyVersion(VersionWordOf(unpacked.empty() ? bytes : unpacked)).Layout.has_value();
  } catch (const std::exception&) {
    // Unreadable or damaged: the write itself will tell.
  }
  if (isLevel) throw Failure(file + " is a level file: --force replaces it");
}

// A name for files a reader splits at white space (an MTL library, the
// texture pages it names): white space becomes '_'.
std::string WithoutSpaces(std::string name) {
  for (char& c : name)
    if (c == ' ' || c == '\t') c = '_';
  return name;
}

// The moveable posed at one frame of one of its animations, as OBJ; with
// textures, the materials and the texture pages they name beside it, each
// named after the OBJ (lara.obj: lara.mtl, lara-page3.png) so that another
// export into the same folder keeps its own.
int PoseCommand(const std::string& path, const Target& t, int frame, const std::string& out, bool textures, bool force) {
  const LevelFile f = ReadOrFail(path);
  const TR2_Nivel& level = f.Level;
  EditorState state;
  Select(level, state, t.Moveable, t.Animation);
  // What the preview draws, as the game draws it (TR3's Lara with the
  // meshes of her skin).
  const MoveableModel model = DecodeDrawnModel(level, *f.Layout, t.Moveable);
  for (const std::string& problem : model.Problems)
    std::fprintf(stderr, "halvesk-cli: warning: moveable %u: %s\n", t.Moveable, problem.c_str());
  const AnimationFrames frames = DecodeAnimationFrames(level, *f.Layout, static_cast<size_t>(state.CurrentAnimation), model.Meshes.size());
  if (!frames.Problem.empty())
    throw Failure("animation " + std::to_string(t.Animation) + " cannot be posed: " + frames.Problem);
  if (frame < 1 || frame > frames.FrameCount())
    throw Failure("no frame " + std::to_string(frame) + " (the animation has " + std::to_string(frames.FrameCount()) + ")");
  const std::optional<Pose> pose = PoseAt(model, frames, frame);
  if (!pose) throw Failure("moveable " + std::to_string(t.Moveable) + " cannot be posed: its mesh tree is damaged");
  if (textures && !CanWritePng()) throw Failure("this build of the tool cannot write the texture pages (--textures)");
  if (FileNamePart(out).empty()) throw Failure("--out: " + (out.empty() ? std::string("no file named") : out + " names a folder, not a file"));

  // The .mtl and the pages go beside the .obj, named after it.
  const std::string folder = FolderPart(out);
  std::string stem = FileNamePart(out);
  if (stem.size() > 4) {
    std::string ending = stem.substr(stem.size() - 4);
    for (char& c : ending) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ending == ".obj") stem.resize(stem.size() - 4);
  }
  const std::string fileStem = WithoutSpaces(stem);
  const std::string mtlName = fileStem + ".mtl";
  const std::vector<ObjectTexture> objectTextures = DecodeObjectTextures(level);
  ObjOptions options;
  options.Comments = {"Halvesk " HALVESK_VERSION ": " + path + ", moveable " + std::to_string(t.Moveable) + ", animation " +
                          std::to_string(t.Animation) + ", frame " + std::to_string(frame),
                      "The level's own units and axes: y points down, as stored."};
  if (textures) {
    options.MaterialLibrary = mtlName;
    options.PagePrefix = fileStem + "-";
    options.Textures = &objectTextures;
  }
  const ObjExport exported = ExportPoseObj(model, *pose, options, level, *f.Layout);

  // Every file is checked before the first is written.
  struct Output {
    std::string File;
    std::vector<uint8_t> Bytes;
  };
  std::vector<Output> outputs;
  outputs.push_back({out, std::vector<uint8_t>(exported.Obj.begin(), exported.Obj.end())});
  if (textures) {
    outputs.push_back({folder + mtlName, std::vector<uint8_t>(exported.Mtl.begin(), exported.Mtl.end())});
    for (uint16_t page : exported.Pages) {
      const std::vector<uint32_t> pixels = TexturePage(level, *f.Layout, page);
      if (pixels.empty()) {
        std::fprintf(stderr, "halvesk-cli: warning: the level holds no texture page %u\n", unsigned{page});
        continue;
      }
      outputs.push_back({folder + options.PagePrefix + "page" + std::to_string(page) + ".png", EncodePng(256, 256, pixels)});
    }
  }
  for (const Output& o : outputs) RequireExportTarget(o.File, path, force);
  for (const Output& o : outputs) {
    std::span<const uint8_t> pieces[] = {o.Bytes};
    ReplaceFileContents(o.File, pieces, Links::Replace);
    std::printf("%s\n", o.File.c_str());
  }
  return 0;
}

// ---------------------------------------------------------------------------
// Subcommands that write.

// Each edit goes through the level document, as the window's do.

int Add(const LevelArgs& a, const WriteArgs& w, const Target& t) {
  LevelDocument doc = OpenOrFail(a.Path);
  EditorState state;
  Select(doc.Level(), state, t.Moveable, t.Animation);
  const int16_t sound = RequireCueSound(doc.Level(), doc.GameVersion(), t.Sound, t.AllowUndefined);
  const int16_t frame = StoredFrameOrFail(doc.Level(), state, t.Frame);
  const auto word = static_cast<int16_t>(sound | FlagOf(ConditionAsked(t).value_or(Condition::Both)));
  if (!doc.Edit("Add", state.CurrentAnimation, [&](TR2_Nivel& l) { return AddSoundCommand(l, state, word, frame); }))
    throw Failure("the level cannot take another command in this animation: a later block's index would pass 65535, "
                  "or the blocks are out of order");
  std::printf("moveable %u animation %d: cue %zu added\n", t.Moveable, t.Animation, ListCues(doc.Level(), t.Moveable, t.Animation).size());
  ShowAnimation(doc.Level(), t.Moveable, t.Animation);
  Write(doc, w);
  return 0;
}

int Replace(const LevelArgs& a, const WriteArgs& w, const Target& t) {
  LevelDocument doc = OpenOrFail(a.Path);
  EditorState state;
  Select(doc.Level(), state, t.Moveable, t.Animation);
  const int32_t row = RowOf(state, t.Cue);
  const int16_t sound = RequireCueSound(doc.Level(), doc.GameVersion(), t.Sound, t.AllowUndefined);
  // The cue keeps its condition unless one is asked for.
  const SoundCommandEntry& cue = state.SoundCommands[static_cast<size_t>(row)];
  const auto word = static_cast<int16_t>(FlagOf(ConditionAsked(t).value_or(ConditionOf(cue))) | sound);
  if (!doc.Edit("Replace", state.CurrentAnimation, [&](TR2_Nivel& l) { return ReplaceSoundCommand(l, state, row, word); }))
    throw Failure("the cue cannot be replaced");
  std::printf("moveable %u animation %d: cue %d replaced\n", t.Moveable, t.Animation, t.Cue);
  ShowAnimation(doc.Level(), t.Moveable, t.Animation);
  Write(doc, w);
  return 0;
}

int Update(const LevelArgs& a, const WriteArgs& w, const Target& t) {
  LevelDocument doc = OpenOrFail(a.Path);
  EditorState state;
  Select(doc.Level(), state, t.Moveable, t.Animation);
  const int32_t row = RowOf(state, t.Cue);
  const int16_t frame = StoredFrameOrFail(doc.Level(), state, t.Frame);
  const SoundCommandEntry& cue = state.SoundCommands[static_cast<size_t>(row)];
  const auto word = static_cast<int16_t>(FlagOf(ConditionAsked(t).value_or(ConditionOf(cue))) | cue.SoundID);
  if (!doc.Edit("Update", state.CurrentAnimation, [&](TR2_Nivel& l) { return UpdateSoundCommand(l, state, row, word, frame); }))
    throw Failure("the cue cannot be updated");
  std::printf("moveable %u animation %d: cue %d updated\n", t.Moveable, t.Animation, t.Cue);
  ShowAnimation(doc.Level(), t.Moveable, t.Animation);
  Write(doc, w);
  return 0;
}

int Delete(const LevelArgs& a, const WriteArgs& w, const Target& t) {
  LevelDocument doc = OpenOrFail(a.Path);
  EditorState state;
  Select(doc.Level(), state, t.Moveable, t.Animation);
  const int32_t row = RowOf(state, t.Cue);
  if (!doc.Edit("Delete", state.CurrentAnimation, [&](TR2_Nivel& l) { return DeleteSoundCommand(l, state, row); }))
    throw Failure("the cue cannot be deleted: a later block starts before its end (blocks out of order)");
  std::printf("moveable %u animation %d: cue %d deleted\n", t.Moveable, t.Animation, t.Cue);
  ShowAnimation(doc.Level(), t.Moveable, t.Animation);
  Write(doc, w);
  return 0;
}

int Retarget(const LevelArgs& a, const WriteArgs& w, int64_t from, int64_t to, std::optional<uint32_t> moveable) {
  LevelDocument doc = OpenOrFail(a.Path);
  try {
    RequireSoundId(doc.GameVersion(), from);
  } catch (const Failure& f) {
    throw Failure(std::string("--from: ") + f.what());
  }
  RequireSound(doc.Level(), doc.GameVersion(), to);
  if (moveable && *moveable >= doc.Level().NumMoveables) throw Failure("no moveable " + std::to_string(*moveable));
  int changed = 0;
  doc.Edit("Retarget", -1, [&](TR2_Nivel& l) {
    changed = RetargetSound(l, static_cast<int16_t>(from), static_cast<int16_t>(to), moveable);
    return changed > 0;
  });
  std::printf("%d cue%s changed from sound %lld to sound %lld\n", changed, changed == 1 ? "" : "s", static_cast<long long>(from),
              static_cast<long long>(to));
  Write(doc, w, changed > 0);
  return 0;
}

// Makes the cues of every animation named in the listing exactly those
// listed, in order; animations whose cues already match are not touched.
// The whole listing is checked before anything changes.
int Apply(const LevelArgs& a, const WriteArgs& w, const std::string& cuesPath, bool anyGame) {
  LevelDocument doc = OpenOrFail(a.Path);
  const std::vector<uint8_t> text = ReadFileBytes(cuesPath);
  int touched = 0;
  try {
    // A listing of another game: its IDs may be other sounds in this one.
    const std::string_view listing(reinterpret_cast<const char*>(text.data()), text.size());
    const std::string otherGame = GameDifference(listing, doc.GameVersion(), SoundNamesOrNone());
    if (!otherGame.empty()) {
      std::fprintf(stderr, "halvesk-cli: %s\n", otherGame.c_str());
      if (!anyGame)
        throw Failure(cuesPath + ": the listing is of TR" + std::to_string(ListedGame(listing)) + ", the level of TR" +
                      std::to_string(doc.GameVersion()) + " (--any-game applies it as it is)");
    }
    const std::vector<WantedCue> wanted =
        ParseCueListing(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()), doc.Level(), doc.GameVersion());
    doc.Edit("Apply", -1, [&](TR2_Nivel& l) {
      touched = ApplyCueListing(l, wanted);
      return touched > 0;
    });
  } catch (const ECueListing& e) {
    throw Failure(cuesPath + ": " + e.what());
  }
  std::printf("%d animation%s changed\n", touched, touched == 1 ? "" : "s");
  Write(doc, w, touched > 0);
  return 0;
}

// ---------------------------------------------------------------------------
// The command line.

void AddLevel(CLI::App* sub, LevelArgs& a, bool json = false) {
  sub->add_option("LEVEL", a.Path, "The level file (.phd, .tub, .tr2)")->required();
  sub->add_option("--catalogue", a.Catalogue, "The catalogue of moveable names (default: trresources.lst beside the tool)");
  if (json) sub->add_flag("--json", a.Json, "Print JSON for scripts");
}

void AddWrite(CLI::App* sub, WriteArgs& w) {
  sub->add_flag("--dry-run", w.DryRun, "Show what would change; write nothing");
  sub->add_option("--out", w.Out, "Write the result to FILE (always, changed or not) and leave the level alone");
  sub->add_flag("--container", w.Container,
                "Write the level as a ZLIB container (by default it is written plain, as the window writes it)");
}

void AddTarget(CLI::App* sub, Target& t, bool cue, bool frame, bool sound, bool flags) {
  sub->add_option("--moveable", t.Moveable, "The moveable, from 0")->required();
  sub->add_option("--animation", t.Animation, "The animation within the moveable, from 1")->required();
  if (cue) sub->add_option("--cue", t.Cue, "The cue within the animation, from 1")->required();
  if (frame) sub->add_option("--frame", t.Frame, "The frame within the animation, from 1")->required();
  if (sound) {
    sub->add_option("--sound", t.Sound, "The SoundID")->required();
    sub->add_flag("--allow-undefined", t.AllowUndefined, "Take a sound the level does not define (the cue is silent in game)");
  }
  if (flags) {
    const char* keep = cue ? " (without --land, --water or --anywhere the cue keeps its condition)" : "";
    CLI::Option* land = sub->add_flag("--land", t.Land, std::string("Play only on land") + keep);
    CLI::Option* water = sub->add_flag("--water", t.Water, "Play only in water")->excludes(land);
    sub->add_flag("--anywhere", t.Anywhere, "Play on land and in water (no flag)")->excludes(land)->excludes(water);
  }
}

}  // namespace

int main(int argc, char** argv) {
  PrepareToolProcess();
  CLI::App app{"halvesk-cli: the sound cues of Tomb Raider I, II and III levels from the command line.\n"
               "Moveables are counted from 0, animations, cues and frames from 1, as the window shows them."};
  // Options are spelled --name on every system: a path such as /tmp/a.tr2 is
  // a path, also where CLI11 would take /name for an option (Windows).
  app.allow_windows_style_options(false);
  app.set_version_flag("--version", "halvesk-cli " HALVESK_VERSION);
  app.require_subcommand(1);
  std::function<int()> run;

  LevelArgs la;
  WriteArgs wa;
  Target t;
  std::optional<uint32_t> moveable;
  std::optional<int32_t> animation;
  std::vector<std::string> files;
  int64_t sound = -1, from = -1, to = -1;
  std::string bank, outDir, cuesFile;
  bool json = false;

  CLI::App* info = app.add_subcommand("info", "The game, the container and the counts the editor works with");
  AddLevel(info, la, true);
  info->callback([&] { run = [&] { return Info(la); }; });

  CLI::App* moveables = app.add_subcommand("moveables", "Index, object ID, name, first animation and animation count");
  AddLevel(moveables, la, true);
  moveables->callback([&] { run = [&] { return Moveables(la); }; });

  CLI::App* cues = app.add_subcommand("cues", "The play-sound commands, moveable by moveable and animation by animation");
  AddLevel(cues, la, true);
  cues->add_option("--moveable", moveable, "Only this moveable, from 0");
  cues->add_option("--animation", animation, "Only this animation of each moveable, from 1");
  cues->callback([&] { run = [&] { return Cues(la, moveable, animation); }; });

  CLI::App* sounds = app.add_subcommand("sounds", "The sounds the level defines, their sample counts and how many cues play them");
  AddLevel(sounds, la, true);
  sounds->callback([&] { run = [&] { return Sounds(la); }; });

  // The four cue edits: a level, a target, the write options, and what each
  // asks of the target (an existing cue, a frame, a sound, a condition).
  auto edit = [&](const char* name, const char* what, bool cue, bool frame, bool sound, bool flags,
                  int (*apply)(const LevelArgs&, const WriteArgs&, const Target&)) {
    CLI::App* sub = app.add_subcommand(name, what);
    AddLevel(sub, la);
    AddTarget(sub, t, cue, frame, sound, flags);
    AddWrite(sub, wa);
    sub->callback([&, apply] { run = [&, apply] { return apply(la, wa, t); }; });
  };
  edit("add", "Add a cue at the end of an animation's commands", false, true, true, true, Add);
  edit("replace", "Give a cue another sound and condition, keeping its frame", true, false, true, true, Replace);
  edit("update", "Give a cue another frame and condition, keeping its sound", true, true, false, true, Update);
  edit("delete", "Delete a cue", true, false, false, false, Delete);

  CLI::App* retarget = app.add_subcommand("retarget", "Make every cue that plays one sound play another, flags and frames kept");
  AddLevel(retarget, la);
  retarget->add_option("--from", from, "The sound the cues play now")->required();
  retarget->add_option("--to", to, "The sound they play instead")->required();
  retarget->add_option("--moveable", moveable, "Only the cues of this moveable, from 0");
  AddWrite(retarget, wa);
  retarget->callback([&] { run = [&] { return Retarget(la, wa, from, to, moveable); }; });

  CLI::App* lint = app.add_subcommand("lint", "The cues to look at: undefined sounds, frames outside their animation, damaged blocks. "
                                              "Exit status 1 when there are any");
  AddLevel(lint, la, true);
  lint->callback([&] { run = [&] { return Lint(la); }; });

  CLI::App* exportCmd = app.add_subcommand("export", "Write each sample of a sound as a .wav file, named in play order");
  exportCmd->add_option("LEVEL", la.Path, "The level file")->required();
  exportCmd->add_option("--sound", sound, "The SoundID")->required();
  exportCmd->add_option("--sfx", bank, "The game's sound bank (MAIN.SFX), for TR2 and TR3");
  exportCmd->add_option("--out", outDir, "The folder to write the .wav files to")->required();
  exportCmd->callback([&] { run = [&] { return Export(la.Path, sound, bank, outDir); }; });

  CLI::App* apply = app.add_subcommand("apply", "Make the cues of each animation in a `cues --json` listing exactly those listed");
  AddLevel(apply, la);
  apply->add_option("CUES", cuesFile, "A cue listing in the form `cues --json` prints")->required();
  bool anyGame = false;
  apply->add_flag("--any-game", anyGame, "Apply a listing of another game's level as it is (its sound IDs may be other sounds here)");
  AddWrite(apply, wa);
  apply->callback([&] { run = [&] { return Apply(la, wa, cuesFile, anyGame); }; });

  CLI::App* check = app.add_subcommand("check", "Read each level and check that writing it back gives the same bytes");
  check->add_option("LEVEL", files, "Level files")->required();
  check->add_flag("--json", json, "Print JSON for scripts");
  check->callback([&] { run = [&] { return Check(files, json); }; });

  CLI::App* pose = app.add_subcommand("pose", "Write the moveable posed at one frame of an animation as a Wavefront OBJ file, "
                                              "with the meshes the game draws (TR3's Lara: those of her skin, as the preview shows)");
  int poseFrame = 0;
  std::string poseOut;
  bool poseTextures = false;
  pose->add_option("LEVEL", la.Path, "The level file")->required();
  pose->add_option("--moveable", t.Moveable, "The moveable, from 0")->required();
  pose->add_option("--animation", t.Animation, "The animation within the moveable, from 1")->required();
  pose->add_option("--frame", poseFrame, "The frame within the animation, from 1")->required();
  pose->add_option("--out", poseOut, "The .obj file to write")->required();
  bool poseForce = false;
  pose->add_flag("--textures", poseTextures,
                 "Also write the .mtl and the texture pages it names beside it, named after the .obj "
                 "(lara.obj: lara.mtl, lara-page3.png; spaces become _)");
  pose->add_flag("--force", poseForce, "Replace an existing file that is a level (never the level being read)");
  pose->callback([&] { run = [&] { return PoseCommand(la.Path, t, poseFrame, poseOut, poseTextures, poseForce); }; });

  CLI::App* play = app.add_subcommand("play", "Play a sound of the level as the Play button does");
  play->add_option("LEVEL", la.Path, "The level file")->required();
  play->add_option("--sound", sound, "The SoundID")->required();
  play->add_option("--sfx", bank, "The game's sound bank (MAIN.SFX), for TR2 and TR3");
  play->callback([&] { run = [&] { return Play(la.Path, sound, bank); }; });

  try {
    std::vector<std::string> arguments = CommandLineArguments(argc, argv);
    std::vector<char*> utf8;
    for (std::string& a : arguments) utf8.push_back(a.data());
    app.parse(static_cast<int>(utf8.size()), utf8.data());
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForAllHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForVersion& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    std::fprintf(stderr, "halvesk-cli: %s (see --help)\n", e.what());
    return 2;
  }
  try {
    return run();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "halvesk-cli: %s\n", e.what());
    return 1;
  }
}
