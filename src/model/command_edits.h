// The edits of an animation's commands of every kind, as the window's
// Commands view and the tool start them: one check (it can run, or why not)
// and one run through the document's history. A command is given as a
// person types it (CommandFields); the core builds the stored words.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "anim/anim_commands.h"
#include "anim/command_fields.h"
#include "anim/command_apply.h"
#include "anim/recipe.h"
#include "anim/cue_list.h"
#include "model/cue_commands.h"
#include "model/level_document.h"

namespace halvesk {

enum class CommandEditKind { Add, Change, Delete };

struct CommandEdit {
  CommandEditKind Kind = CommandEditKind::Add;
  int32_t Animation = -1;  // the level animation
  // Change, Delete: the command's place in the block, from 0. Add: where it
  // goes; -1 after the commands the game reads.
  int32_t Index = -1;
  CommandFields Fields;  // Add, Change
  std::string Label;     // what the history calls it
};

// Why the edit cannot be made: no level or animation, no command the game
// reads at the place (missing, or read past the block's declared ones), a
// frame a command of the animation cannot name, a value its word cannot
// hold, a sound outside the game's map.
Verdict CheckCommandEdit(const LevelDocument& doc, const CommandEdit& edit);


// What a run did: the refusal (nothing changed), else the place to pick:
// the added or changed command, or the one after a deleted one (none when
// it was the last).
struct CommandEditDone {
  bool Done = false;
  std::string Refused;
  std::optional<int32_t> Pick;
};
CommandEditDone RunCommandEdit(LevelDocument& doc, const CommandEdit& edit);

// The commands of each animation of a command listing made exactly those
// listed (a listing of sounds alone: the cues made those listed, the
// other commands kept), as one change: how many animations changed.
// Raises ECueListing, changing nothing, for a listing the level cannot take.
int RunApplyCommands(LevelDocument& doc, const CommandListing& listing, const std::string& label = "Apply");

// A recipe's commands added to their animations (ApplyRecipe), as one change.
int RunApplyRecipe(LevelDocument& doc, const std::vector<WantedCommand>& commands, const std::string& label = "Apply recipe");

}  // namespace halvesk
