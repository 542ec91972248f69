// The dialogs of the sound table's commands, each asked through the
// prompts: Add Sound From Level... (another level of the game, one of its
// sounds, the ID it gets here), Import WAV... (a TR1 sound from a WAV
// file) and Remove Unused Sounds... (the sounds nothing in the level
// plays, each ticked by the user). Each says beforehand why it cannot be
// done and returns nothing then, or when cancelled.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "level/level.h"
#include "sound/sfx_index.h"

class QWidget;

namespace halvesk {

class Prompts;
struct Program;

struct SoundFromLevel {
  std::string Path;  // the other level
  TR2_Nivel Level;   // as read
  int16_t Sound = 0, As = 0;
  bool Replace = false;
  bool Embed = false;  // new embedded sound data for TRX
  // TR2, TR3: the bank the level's samples are in, when it is not the one
  // open (they are then brought into the open bank), with its index.
  std::string OtherBank;
  SfxIndex OtherIndex;
};
std::optional<SoundFromLevel> AskSoundFromLevel(QWidget* parent, const Program& program, Prompts& prompts,
                                                std::optional<int16_t> as);

struct WavToImport {
  std::string Path;
  std::vector<uint8_t> Bytes;
  int16_t As = 0;
  int Volume = 0;
  bool Replace = false;
  bool Embed = false;  // new embedded sound data for TRX
};
std::optional<WavToImport> AskWavToImport(QWidget* parent, const Program& program, Prompts& prompts, std::optional<int16_t> as);

// A WAV file to take the place of a sample of the bank open, brought to
// the bank's format, once the user has been told what plays the sample
// (the open level's sounds, the game folder's levels) and said yes.
struct BankSampleReplacement {
  std::string Path;
  std::vector<uint8_t> Image;
};
std::optional<BankSampleReplacement> AskBankSampleReplacement(QWidget* parent, const Program& program, Prompts& prompts, uint32_t number);

// The sounds ticked for removal; nothing when none was, or cancelled.
std::optional<std::vector<int16_t>> AskUnusedSounds(QWidget* parent, const Program& program, Prompts& prompts);

}  // namespace halvesk
