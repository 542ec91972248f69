// What several views of the main window do the same way, over the
// program's state: a cue edit run through the document's history (and told
// when the level refuses it), a sound played, the line that describes a
// sound, and the sound a pick brings into view.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "model/cue_commands.h"
#include "model/selection.h"
#include "sound/playback.h"
#include "sound/waveform.h"

namespace halvesk {

class Prompts;
struct Program;
struct TR2_Nivel;

// What a TR2 or TR3 level's sounds need when no bank is open.
extern const char* const kNoBankHint;
extern const char* const kNoBankNote;

// An edit's label with where it is made, so that Undo and Redo name the
// moveable and animation they will change: "Add Sound # 12 Frame: 3 (Lara,
// Animation #98)".
std::string InContext(const Program& program, const std::string& label);
// Runs a cue command (its label put in context) through the document, so
// that it can be undone (a mergeKey joins a run of edits into one step),
// and picks the cue it answers with. A command the level refuses is told,
// and nothing changes. True when applied.
bool RunCueCommand(Program& program, Prompts& prompts, CueEdit edit, const std::string& mergeKey = {});
// An edit the level refused, told as a sentence: "Why it was refused. Nothing was changed."
void TellRefusal(Prompts& prompts, std::string why);
// The address of row `row` of the chosen animation's commands, as the
// lists show them, and back (-1 for none).
std::optional<CommandAddress> AddressOfRow(const Program& program, int32_t row);
int32_t RowOfAddress(const Program& program, std::optional<CommandAddress> at);

// Tells that TR2 and TR3 need a sound bank when none is open; true then.
bool BankMissing(const Program& program, Prompts& prompts, std::optional<int16_t> sound = std::nullopt);
// Plays sound id from the level (TR1) or the bank, on while the window goes on.
void PlaySound(const Program& program, int16_t id, PlayMode mode = PlayMode::Start);
PlaybackSources SourcesOf(const Program& program);
// The level defines no sound id: a cue of it plays nothing.
bool Silent(const Program& program, int16_t id);

// Sound id as the window shows it: "Sound #12: name · 2 samples · 0.84 s",
// and its samples when they could be read (TR1, or a bank open).
struct SoundLook {
  QString Line;
  SoundWaveform Wave;
};
SoundLook LookAtSound(const Program& program, int16_t id);

// The sound a change of the selection brings into view: the picked cue's,
// or the picked level sound; nothing for another change, or none picked.
std::optional<int16_t> SoundInHand(const Program& program, Selection::Part part);

// Offers to put the level's sample indices in the order the game loads the
// bank in (SortSampleIndices, one step to undo); tell says what was done.
void OfferSampleOrder(Program& program, Prompts& prompts, const std::function<void(const QString&)>& tell);

// The sound Retarget starts from: the picked cue's (one the game reads),
// unless the Uses and Problems tab is shown; else the sound whose uses
// that tab lists.
std::optional<int16_t> RetargetStart(const Program& program, bool usesShown, std::optional<int16_t> usesSound);

}  // namespace halvesk
