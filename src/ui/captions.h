// How the window names what it lists, read from the level and the names
// (never from another list's rows): a moveable, a sound, and a sound typed
// or chosen in a field.
#pragma once

#include <QString>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "level/level.h"

class QComboBox;

namespace halvesk {

struct Program;

// printf-style text of any length.
template <class... Args>
std::string Format(const char* format, Args... args) {
  const int n = std::snprintf(nullptr, 0, format, args...);
  std::string text(static_cast<size_t>(std::max(n, 0)), '\0');
  std::snprintf(text.data(), text.size() + 1, format, args...);
  return text;
}

inline QString Q(const std::string& utf8) { return QString::fromStdString(utf8); }

// Moveable m: its catalogue name for the open level's game, or "Object N".
QString MoveableText(const Program& program, int32_t m);
// "Sound #0: Lara: footstep", or "Sound #0" without a name.
QString SoundRowText(const Program& program, int id);
// "Sound #17", "#17", "17" or "Sound #17: its name": the sound ID; text
// without a number names the first sound of choices whose row holds it
// ("footstep"); nothing else is a sound.
std::optional<int16_t> SoundOfText(QString text, const TR2_Nivel& level, Game game, const QComboBox* choices = nullptr);
// Why typed text ("300", "Sound #300", "abc") is no sound ID a cue of the
// level may name (0 to the last of its game's sound map, or of what a cue
// holds where the sounds are embedded for TRX); empty when it is one, or
// holds no number at all and may name a sound by its name.
QString SoundNumberProblem(const QString& typed, const TR2_Nivel& level, Game game);

}  // namespace halvesk
