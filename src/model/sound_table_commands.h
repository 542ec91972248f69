// The edits of a level's sound table as the window and the tool both run
// them: each through the document's history under its label, so that it
// can be undone, answering with what it did and whether the level changed
// (an edit that changes nothing is no step). What the table cannot take
// raises ESoundTable, with the level as it was.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "model/level_document.h"
#include "sound/sound_table.h"

namespace halvesk {

template <class What>
struct SoundEditDone {
  What Did{};
  bool Changed = false;
};

// Sound `sound` of level `from` (of the same game) defined as `as`.
SoundEditDone<SoundCopied> RunCopySound(LevelDocument& doc, const TR2_Nivel& from, int16_t sound, int16_t as, bool replace, bool embed,
                                        const BankSampleReader& bank, const std::string& label);
// A WAV file's bytes defined as sound `as`.
SoundEditDone<SoundCopied> RunImportWav(LevelDocument& doc, std::span<const uint8_t> wav, int16_t as, bool replace,
                                        std::optional<int> volume, bool embed, const std::string& label);
// A sound's settings changed.
SoundEditDone<bool> RunSetSound(LevelDocument& doc, int16_t id, const SoundEdit& edit, const std::string& label);
// The sample indices put in the order the game loads the bank in
// (SortSampleIndices): true when they were out of it.
bool RunSortSamples(LevelDocument& doc, const std::string& label = "Put Sample Indices in Order");
// Sounds removed, with what only they used.
SoundEditDone<SoundsRemoved> RunRemoveSounds(LevelDocument& doc, std::span<const int16_t> ids, const std::string& label);

}  // namespace halvesk
