// Levels that hold only animations and their command blocks, for the tests
// of the walk and the edits.
#pragma once

#include <cstdint>
#include <vector>

#include "level/level.h"

namespace halvesk::testing {

// How many commands of the six kinds a block holds, read from its start
// (an opcode outside them ends the count).
uint16_t CommandsIn(const std::vector<int16_t>& block);

// A level whose animations own the given blocks, one after another.
// commands[k] is animation k's NumAnimCommands (by default the commands its
// block holds). Animation k spans frames 100k to 100k+9.
TR2_Nivel LevelWithBlocks(const std::vector<std::vector<int16_t>>& blocks, std::vector<uint16_t> commands = {});

// Each animation's block begins where the one before it ends, and the
// stream is the model's blocks one after another.
void ExpectContiguous(const TR2_Nivel& level, const std::vector<std::vector<int16_t>>& model);

}  // namespace halvesk::testing
