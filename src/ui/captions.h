// How the window names what it lists, read from the level and the names
// (never from another list's rows): a moveable, a sound, and a sound typed
// or chosen in a field.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>

class QComboBox;

namespace halvesk {

struct Program;

// Moveable m: its catalogue name for the open level's game, or "Object N".
QString MoveableText(const Program& program, int32_t m);
// "Sound #0: Lara: footstep", or "Sound #0" without a name.
QString SoundRowText(const Program& program, int id);
// "Sound #17", "#17", "17" or "Sound #17: its name": the sound ID; text
// without a number names the first sound of choices whose row holds it
// ("footstep"); nothing else is a sound.
std::optional<int16_t> SoundOfText(QString text, int gameVersion, const QComboBox* choices = nullptr);

}  // namespace halvesk
