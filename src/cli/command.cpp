#include "cli/command.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "anim/cue_edit.h"
#include "anim/cue_review.h"
#include "model/recovery.h"
#include "platform/errors.h"
#include "level/zfile.h"
#include "platform/files.h"

namespace halvesk::cli {

// A save that was killed while it wrote the level in place left the
// level's previous content beside it: say so, whatever happens next.
void WarnOfInterruptedSaves(const std::string& path) {
  for (const std::string& backup : InterruptedSaveBackups(path))
    std::fprintf(stderr, "halvesk-cli: warning: a save of %s did not finish; its content from before that save is kept in %s\n",
                 path.c_str(), backup.c_str());
  for (const InterruptedWrite& write : InterruptedWrites(path))
    std::fprintf(stderr,
                 "halvesk-cli: warning: %s `halvesk-cli put-back %s` puts the previous content back; --forget keeps the files as "
                 "they are\n",
                 InterruptedWriteText(write).c_str(), path.c_str());
}

// A level read for a listing.
LevelFile ReadOrFail(const std::string& path) {
  WarnOfInterruptedSaves(path);
  LevelFile file = ReadLevelFile(path);
  if (!file.Layout) throw Failure(path + ": " + file.Refusal);
  return file;
}

LevelFile ReadCuesOrFail(const std::string& path) {
  WarnOfInterruptedSaves(path);
  LevelFile file = ReadLevelFileRecords(path);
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

int GameNumber(const LevelFile& f) { return VersionOf(*f.Layout); }
Game GameOfFile(const LevelFile& f) { return *f.Layout; }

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
int16_t RequireSoundId(const TR2_Nivel& level, Game game, int64_t sound) { return RequireSoundIdBelow(SoundIdCount(level, game), sound); }

int16_t RequireSoundIdBelow(int count, int64_t sound) {
  if (sound < 0 || sound >= count)
    throw Failure("sound " + std::to_string(sound) + " lies past the sound map (0 to " + std::to_string(count - 1) + ")");
  return static_cast<int16_t>(sound);
}

// A sound the level defines, for a new cue.
int16_t RequireSound(const TR2_Nivel& level, Game game, int64_t sound) {
  const int16_t id = RequireSoundId(level, game, sound);
  if (!SoundDefined(level, game, id)) throw Failure("sound " + std::to_string(sound) + " is not defined by the level");
  return id;
}

// The sound of an added or replaced cue: one the level defines, or any of
// the game's when undefined ones are allowed (the cue is then silent).
int16_t RequireCueSound(const TR2_Nivel& level, Game game, int64_t sound, bool allowUndefined) {
  // A number past the game's map is no sound at all: --allow-undefined
  // would not take it either.
  RequireSoundId(level, game, sound);
  if (allowUndefined) return static_cast<int16_t>(sound);
  try {
    return RequireSound(level, game, sound);
  } catch (const Failure& f) {
    throw Failure(std::string(f.what()) + " (--allow-undefined takes it, as a silent cue)");
  }
}

int32_t AnimationOrFail(const TR2_Nivel& level, uint32_t moveable, int32_t animation) {
  if (moveable >= level.NumMoveables) throw Failure("no moveable " + std::to_string(moveable) + " (the level has " +
                                                    std::to_string(level.NumMoveables) + ")");
  const int32_t li = LevelAnimationOf(level, moveable, animation);
  if (li < 0)
    throw Failure("moveable " + std::to_string(moveable) + " has no animation " + std::to_string(animation) + " (it has " +
                  std::to_string(std::max(0, AnimationCountOf(level, static_cast<int32_t>(moveable)))) +
                  (AnimationRunDamaged(level, static_cast<int32_t>(moveable)) ? "; its animations are damaged" : "") + ")");
  return li;
}

CommandAddress CueOrFail(const TR2_Nivel& level, int32_t levelAnimation, int32_t cue) {
  const std::optional<CommandAddress> at = cue >= 1 ? CueAddress(level, levelAnimation, cue) : std::nullopt;
  if (!at) throw Failure("no cue " + std::to_string(cue) + " (the animation has " + std::to_string(CueCount(level, levelAnimation)) + ")");
  return *at;
}

// The condition the command line asks for, if any: --land, --water, or
// --anywhere (no flag: the cue plays on land and in water).
std::optional<Condition> ConditionAsked(const Target& t) {
  if (t.Land) return Condition::Land;
  if (t.Water) return Condition::Water;
  if (t.Anywhere) return Condition::Both;
  return std::nullopt;
}

namespace {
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
}  // namespace

// The frame --frame names in the chosen animation, as shown: refused when
// its word would wrap past 32767 (the animation starts late in the level's
// numbering), told on standard error when it lies past the animation's end
// (the game never plays it).
int CueFrameOrFail(const TR2_Nivel& level, int32_t levelAnimation, const std::string& text) {
  const int typed = FrameNumber(text);
  switch (CheckCueFrame(level, levelAnimation, typed)) {
    case FrameFit::Unstorable: {
      const int last = LastStorableFrame(level, levelAnimation);
      if (last < kFirstCueFrame) throw Failure("--frame: the animation's frames lie past what a cue can name");
      throw Failure("--frame: " + text + " lies past the last frame a cue of this animation can name (" + std::to_string(last) + ")");
    }
    case FrameFit::PastEnd:
      std::fprintf(stderr, "halvesk-cli: warning: frame %d lies past the animation's last frame (%d): the game never plays it\n", typed,
                   FrameCountOf(level, levelAnimation));
      break;
    case FrameFit::Inside: break;
  }
  return typed;
}

// The sound names beside the tool; a damaged file is told on standard
// error and leaves the listings without names.
namespace {
// A list beside the tool, or none with a warning when it cannot be read.
template <class Names, class Load>
Names ListOrNone(Load&& load) {
  try {
    return load();
  } catch (const Exception& e) {
    std::fprintf(stderr, "halvesk-cli: warning: %s\n", e.what());
    return {};
  }
}
}  // namespace

SoundNames SoundNamesOrNone() {
  return ListOrNone<SoundNames>([] { return LoadSoundNames(SoundNamesPath()); });
}

EffectNames EffectNamesOrNone() {
  return ListOrNone<EffectNames>([] { return LoadEffectNames(EffectNamesPath()); });
}

void PrintCueRows(const std::vector<CueRow>& rows, const Mov_Descrip& names, const TR2_Nivel& level, const SoundNames& sounds,
                  Game game) {
  std::printf("moveable\tname\tanimation\tlevel_animation\tposition\tframe\tsound\tcondition\tsound_name\n");
  for (const CueRow& r : rows)
    std::printf("%u\t%s\t%d\t%d\t%d\t%d\t%d\t%s\t%s\n", r.Moveable, MoveableCaption(names, level.Moveables[r.Moveable].ObjectID).c_str(),
                r.Animation, r.LevelAnimation, r.Position, r.Frame, r.Sound, ConditionName(r.Where),
                SoundName(sounds, game, r.Sound).c_str());
}

void RequireOutput(const std::string& out, const std::vector<std::string>& reads, bool force, const std::string& first) {
  const std::optional<FileStamp> target = StampOf(out);
  if (!target) return;
  for (size_t i = 0; i < reads.size(); ++i) {
    const std::optional<FileStamp> source = StampOf(reads[i]);
    if (!source || target->Device != source->Device || target->Inode != source->Inode) continue;
    // The level comes first; any other file read (a WAV, a second level) after it.
    std::string what = i == 0 ? first : "the file being read";
    if (reads[i] != out) what += " (" + reads[i] + ")";
    throw Failure(out + " is " + what + ": choose another --out");
  }
  if (force) return;
  bool isLevel = false;
  try {
    const std::vector<uint8_t> head = ReadFileImageHead(out, 4);
    isLevel = head.size() == 4 && ClassifyVersion(VersionWordOf(head)).Layout.has_value();
  } catch (const std::exception&) {
    // Unreadable or damaged: the write itself will tell.
  }
  if (isLevel) throw Failure(out + " is a level file: --force replaces it");
}

void RequireOutput(const WriteArgs& w, const std::vector<std::string>& reads) {
  if (!w.Out.empty()) RequireOutput(w.Out, reads, w.Force);
}

// Saves the edited level to --out (always, changed or not, so that a
// script's next step finds it) or over the level (only when something
// changed), or with --dry-run only says what would be written. The level
// is written plain, as the window writes it, or with --container as a ZLIB
// container; either way what followed a container's stream is kept.
void Write(LevelDocument& doc, const WriteArgs& w, bool changed, const std::string& told) {
  auto tell = [&] { std::fputs(told.c_str(), stdout); };
  if (w.DryRun) {
    tell();
    std::printf("dry run: nothing written\n");
    return;
  }
  if (w.Out.empty() && !changed) {
    tell();
    std::printf("nothing changed: nothing written\n");
    return;
  }
  RequireOutput(w, {doc.Path()});
  if (w.Out.empty() && doc.ChangedOnDisk())
    throw Failure(doc.Path() + " was changed on disk by another program while it was read; nothing written");
  const bool cameInContainer = doc.Form() == LevelForm::Container;
  const std::string out = w.Out.empty() ? doc.Path() : w.Out;
  if (w.Out.empty()) {
    doc.Save(w.Container);
  } else {
    doc.SaveCopy(w.Out, w.Container);
  }
  tell();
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
// The command line.

namespace {
std::string g_buildOnly;  // the subcommand a run names; empty: every one
}  // namespace

void BuildOnly(std::string name) { g_buildOnly = std::move(name); }

CLI::App* Subcommand(CLI::App& app, const std::string& name, const std::string& what) {
  if (!g_buildOnly.empty() && g_buildOnly != name) return nullptr;
  return app.add_subcommand(name, what);
}

CLI::Validator WholeNumber(int64_t low, const std::string& rule) {
  return CLI::Validator(
      [low, rule](std::string& text) -> std::string {
        const size_t digits = !text.empty() && text[0] == '-' ? 1 : 0;
        const bool decimal = text.size() > digits && std::all_of(text.begin() + static_cast<std::ptrdiff_t>(digits), text.end(),
                                                                 [](unsigned char c) { return c >= '0' && c <= '9'; });
        int64_t value = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        const std::string why = rule.empty() ? std::string() : " (" + rule + ")";
        if (!decimal || error != std::errc() || end != text.data() + text.size())
          return text + " is not a whole number in decimal digits" + why;
        if (value < low) return text + ": " + (rule.empty() ? "too small" : rule);
        return {};
      },
      "", "whole number");
}

void AddLevel(CLI::App* sub, LevelArgs& a, bool json) {
  sub->add_option("LEVEL", a.Path, "The level file (.phd, .tub, .tr2)")->required();
  sub->add_option("--catalogue", a.Catalogue, "The catalogue of moveable names (default: trresources.lst beside the tool)");
  if (json) sub->add_flag("--json", a.Json, "Print JSON for scripts");
}

void AddWrite(CLI::App* sub, WriteArgs& w) {
  sub->add_flag("--dry-run", w.DryRun, "Show what would change; write nothing");
  sub->add_option("--out", w.Out, "Write the result to FILE (always, changed or not) and leave the level alone");
  sub->add_flag("--force", w.Force, "With --out: replace an existing level file (never one this command reads)");
  sub->add_flag("--container", w.Container,
                "Write the level as a ZLIB container (by default it is written plain, as the window writes it)");
}

void AddTarget(CLI::App* sub, Target& t, bool cue, bool frame, bool sound, bool flags) {
  sub->add_option("--moveable", t.Moveable, "The moveable, from 0")->required()->check(WholeNumber(0, "moveables count from 0"));
  sub->add_option("--animation", t.Animation, "The animation within the moveable, from 1")
      ->required()
      ->check(WholeNumber(1, "animations count from 1"));
  if (cue) sub->add_option("--cue", t.Cue, "The cue within the animation, from 1")->required()->check(WholeNumber(1, "cues count from 1"));
  if (frame) sub->add_option("--frame", t.Frame, "The frame within the animation, from 1")->required();
  if (sound) {
    sub->add_option("--sound", t.Sound, "The SoundID")->required()->check(WholeNumber(0, "sound IDs count from 0"));
    sub->add_flag("--allow-undefined", t.AllowUndefined, "Take a sound the level does not define (the cue is silent in game)");
  }
  if (flags) {
    const char* keep = cue ? " (without --land, --water or --anywhere the cue keeps its condition)" : "";
    CLI::Option* land = sub->add_flag("--land", t.Land, std::string("Play only on land") + keep);
    CLI::Option* water = sub->add_flag("--water", t.Water, "Play only in water")->excludes(land);
    sub->add_flag("--anywhere", t.Anywhere, "Play on land and in water (no flag)")->excludes(land)->excludes(water);
  }
}

}  // namespace halvesk::cli
