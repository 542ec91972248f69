// Edit, Retarget Sound's dialog: every cue of one sound ("From sound:") to
// play another ("To sound:"), over the whole level or only the chosen
// moveable; it says how many cues that changes, and why it cannot, before
// anything does.
#pragma once

#include <cstdint>
#include <optional>

class QWidget;

namespace halvesk {

class Prompts;
struct Program;

struct RetargetChoice {
  int16_t From = 0, To = 0;
  std::optional<uint32_t> Moveable;  // only this moveable's cues; none for the whole level
  int Count = 0;                     // the cues that change
};

// Asks through prompts; start is the sound From begins at. Nothing when
// the dialog is cancelled or would change no cue.
std::optional<RetargetChoice> AskRetarget(QWidget* parent, const Program& program, Prompts& prompts,
                                          std::optional<int16_t> start);

}  // namespace halvesk
