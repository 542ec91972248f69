/*
 * Runs each edit of the sound table as a labelled step of the document and gathers its answer.
 * Every entry point reads the level's game, wraps one table function in a lambda and hands it to a
 * shared runner, which tells from the history whether anything changed. Edits that add samples to
 * the bank pass through a second helper first, which settles the number of the first new sample
 * and afterwards leaves the sample images waiting in the document.
 */
#include "model/sound_table_commands.h"

namespace halvesk {
namespace {

// The edit's answer is carried out of the lambda in done, because the lambda itself returns true
// whatever the edit answered. Changed therefore does not depend on that answer: it compares the
// history's count of steps before and after.
template <class What, class Edit>
SoundEditDone<What> Run(LevelDocument& doc, const std::string& label, Edit&& edit) {
  SoundEditDone<What> done;
  const size_t steps = doc.History().Done();
  doc.EditSounds(label, [&](TR2_Nivel& l) {
    done.Did = edit(l);
    return true;
  });
  done.Changed = doc.History().Done() != steps;
  return done;
}

}  // namespace

SoundEditDone<SoundCopied> RunCopySound(LevelDocument& doc, const TR2_Nivel& from, int16_t sound, int16_t as, bool replace, bool embed,
                                        const BankSampleReader& bank, const std::string& label) {
  const Game game = doc.LevelGame();
  return Run<SoundCopied>(doc, label, [&](TR2_Nivel& l) { return CopySound(from, l, game, sound, as, replace, embed, bank); });
}

SoundEditDone<SoundCopied> RunImportWav(LevelDocument& doc, std::span<const uint8_t> wav, int16_t as, bool replace,
                                        std::optional<int> volume, bool embed, const std::string& label) {
  const Game game = doc.LevelGame();
  return Run<SoundCopied>(doc, label, [&](TR2_Nivel& l) { return ImportWav(l, game, wav, as, replace, volume, embed); });
}

namespace {

// An edit that puts new samples at the end of the bank at path: numbered
// after the bank's own and those waiting already, and left waiting for the
// level's save.
template <class Edit>
SoundEditDone<SoundCopied> RunIntoBank(LevelDocument& doc, const std::string& bank, const BankChain& chain, const BankOnDisk& file,
                                       const std::string& label, Edit&& edit) {
  // This check and the next come before the edit, so a refusal leaves both the level and the
  // waiting samples untouched.
  if (file.Compressed) throw ESoundTable(bank + " came in a ZLIB container, which the games do not read: a sample cannot be added to it");
  const uint32_t count = static_cast<uint32_t>(chain.Samples.size());
  uint32_t number = count;
  if (const auto& waiting = doc.WaitingBankSamples()) {
    // The waiting samples were numbered from the bank's count as it then stood. Another bank, or a
    // different length or count, would make those numbers point at the wrong samples, so all three
    // must still agree.
    if (WholePathOf(waiting->Bank) != WholePathOf(bank) || waiting->Length != file.Length || waiting->Count != count)
      throw ESoundTable("the level's new samples wait to be written to " + waiting->Bank + " as it was: save the level first");
    // With 300 samples in the bank and 2 waiting, the first new one gets number 302; with none
    // waiting it gets 300.
    number += static_cast<uint32_t>(waiting->Images.size());
  }
  // The edit runs before any image is handed over: if it throws, nothing is added to the waiting
  // samples for sounds the level did not take.
  SoundEditDone<SoundCopied> done = Run<SoundCopied>(doc, label, [&](TR2_Nivel& l) { return edit(l, number); });
  // The images are added in the order the edit gave them, as their numbers follow from their place
  // in the queue. Each is moved out, not copied.
  for (std::vector<uint8_t>& image : done.Did.BankImages) doc.AddWaitingBankSample(bank, file.Length, count, std::move(image));
  // Only emptied vectors are left after the moves; clearing them keeps the caller from taking them
  // for images.
  done.Did.BankImages.clear();
  return done;
}

}  // namespace

SoundEditDone<SoundCopied> RunImportWavIntoBank(LevelDocument& doc, const std::string& bank, const BankChain& chain, const BankOnDisk& file,
                                                std::span<const uint8_t> wav, int16_t as, bool replace, std::optional<int> volume,
                                                const std::string& label) {
  const Game game = doc.LevelGame();
  return RunIntoBank(doc, bank, chain, file, label, [&](TR2_Nivel& l, uint32_t number) {
    return ImportWavIntoBank(l, game, wav, chain, number, as, replace, volume);
  });
}

SoundEditDone<SoundCopied> RunCopySoundIntoBank(LevelDocument& doc, const TR2_Nivel& from, const BankSampleReader& fromBank, int16_t sound,
                                                int16_t as, bool replace, const std::string& bank, const BankChain& chain,
                                                const BankOnDisk& file, const std::string& label) {
  const Game game = doc.LevelGame();
  // Two banks meet here: fromBank reads the samples of the source level, while chain and number
  // belong to the bank that receives them.
  return RunIntoBank(doc, bank, chain, file, label, [&](TR2_Nivel& l, uint32_t number) {
    return CopySoundIntoBank(from, l, game, sound, as, replace, chain, number, fromBank);
  });
}

SoundEditDone<bool> RunSetSound(LevelDocument& doc, int16_t id, const SoundEdit& edit, const std::string& label) {
  const Game game = doc.LevelGame();
  // Did holds SetSound's own answer, Changed what the history shows; a caller that asks whether
  // the level is different reads Changed.
  return Run<bool>(doc, label, [&](TR2_Nivel& l) { return SetSound(l, game, id, edit); });
}

bool RunSortSamples(LevelDocument& doc, const std::string& label) {
  const Game game = doc.LevelGame();
  // Only Changed is passed on; what SortSampleIndices answered is dropped.
  return Run<bool>(doc, label, [&](TR2_Nivel& l) { return SortSampleIndices(l, game); }).Changed;
}

SoundEditDone<SoundsRemoved> RunRemoveSounds(LevelDocument& doc, std::span<const int16_t> ids, const std::string& label) {
  const Game game = doc.LevelGame();
  return Run<SoundsRemoved>(doc, label, [&](TR2_Nivel& l) { return RemoveSounds(l, game, ids); });
}

}  // namespace halvesk
