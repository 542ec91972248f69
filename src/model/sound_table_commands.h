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
#include "sound/sfx_index.h"
#include "sound/sound_bank.h"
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
// A WAV file's bytes defined as sound `as` of a TR2 or TR3 level, a new
// sample of the game's bank at path (chain and file as it was read): the
// sample waits in the document for the level's save, which appends it to
// the bank together with the level (LevelDocument::WaitingBankSamples).
// Refused: a bank in a ZLIB container (the games read it plain), and a
// bank other than the one samples wait for already, or that one changed.
SoundEditDone<SoundCopied> RunImportWavIntoBank(LevelDocument& doc, const std::string& bank, const BankChain& chain, const BankOnDisk& file,
                                                std::span<const uint8_t> wav, int16_t as, bool replace, std::optional<int> volume,
                                                const std::string& label);
// Sound `sound` of level `from`, whose samples are those of another bank
// (fromBank reads them), defined as `as` with its samples made new samples
// of the bank at path, waiting as RunImportWavIntoBank's wait.
SoundEditDone<SoundCopied> RunCopySoundIntoBank(LevelDocument& doc, const TR2_Nivel& from, const BankSampleReader& fromBank, int16_t sound,
                                                int16_t as, bool replace, const std::string& bank, const BankChain& chain,
                                                const BankOnDisk& file, const std::string& label);
// A sound's settings changed.
SoundEditDone<bool> RunSetSound(LevelDocument& doc, int16_t id, const SoundEdit& edit, const std::string& label);
// The sample indices put in the order the game loads the bank in
// (SortSampleIndices): true when they were out of it.
bool RunSortSamples(LevelDocument& doc, const std::string& label = "Put Sample Indices in Order");
// Sounds removed, with what only they used.
SoundEditDone<SoundsRemoved> RunRemoveSounds(LevelDocument& doc, std::span<const int16_t> ids, const std::string& label);

}  // namespace halvesk
