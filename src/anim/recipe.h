// Recipes: the commands a person writes down for animations, as a CSV
// table with the columns
//
//   moveable,animation,kind,frame,value,condition
//   Lara,15,sound,105,Lara: shuffling on her knees,land
//   Lara,3,effect,"3, 7, 11",Lara: footprint and footstep,left foot
//
// Moveables, sounds and effects go by their names (any case, punctuation
// and underscores alike: LARA_FOOTSTEP is "Lara: footstep") or their
// numbers (a moveable's index from 0, a sound's ID, an effect's number);
// animations by their number from 1 within the moveable. A frame cell may
// name several frames ("1 and 5", "3, 7, 11"), one command each. The kind
// is a command's key or caption ("sound", "Play sound", "effect",
// "move_origin", "jump velocity", "empty_hands", "kill"); the value is the
// sound or effect, "x y z" for a move of the origin, "vertical horizontal"
// for a jump, nothing for empty hands and kill. The condition is "land",
// "water", "both" or empty (both); TR3's footprint takes "left foot" or
// "right foot".
//
// A recipe adds: each command goes after its animation's commands unless
// the animation holds that very command already, so a recipe applied twice
// changes nothing the second time.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "anim/command_apply.h"
#include "catalogue/catalogue.h"
#include "catalogue/effect_names.h"
#include "catalogue/sound_names.h"

namespace halvesk {

struct RecipeRow {
  int Line = 0;  // the line of the file it starts on, from 1
  std::string Moveable, Animation, Kind, Frame, Value, Condition;
};

// The columns a recipe's first line names.
inline constexpr const char* kRecipeHeader = "moveable,animation,kind,frame,value,condition";

// Whether text is a recipe: its first line is the header (any case and spacing).
bool IsRecipe(std::string_view text);

// The rows of a recipe (blank lines and lines whose first cell begins with
// '#' left out). Raises ECueListing, naming the line, for text that is no
// CSV table of those six columns.
std::vector<RecipeRow> ReadRecipe(std::string_view text);

struct RecipeNames {
  const Mov_Descrip& Moveables;
  const SoundNames& Sounds;
  const EffectNames& Effects;
};

struct RecipeCommands {
  std::vector<WantedCommand> Commands;
  // Rows passed over: with skipAbsent, a moveable named that the level does
  // not hold ("line 4: no moveable "Winston" here").
  std::vector<std::string> Skipped;
};

// Every row's commands in a level of game. Raises ECueListing with every
// line the level refuses, one a line ("line 3: no sound is named "foo" in
// TR2"). With skipAbsent (a recipe run over a game's levels), a row whose
// moveable name the level does not hold is skipped and told instead.
RecipeCommands CommandsOfRecipe(const std::vector<RecipeRow>& rows, const TR2_Nivel& level, Game game, const RecipeNames& names,
                                bool skipAbsent = false);

// Adds each command to its animation unless the animation holds it already
// (as often as it is listed), whole or not at all: how many animations
// changed. Raises ECueListing, the level as it was, when it cannot take them.
int ApplyRecipe(TR2_Nivel& level, const std::vector<WantedCommand>& wanted);

}  // namespace halvesk
