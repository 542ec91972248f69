#include "model/sound_table_commands.h"

namespace halvesk {
namespace {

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

SoundEditDone<bool> RunSetSound(LevelDocument& doc, int16_t id, const SoundEdit& edit, const std::string& label) {
  const Game game = doc.LevelGame();
  return Run<bool>(doc, label, [&](TR2_Nivel& l) { return SetSound(l, game, id, edit); });
}

bool RunSortSamples(LevelDocument& doc, const std::string& label) {
  const Game game = doc.LevelGame();
  return Run<bool>(doc, label, [&](TR2_Nivel& l) { return SortSampleIndices(l, game); }).Changed;
}

SoundEditDone<SoundsRemoved> RunRemoveSounds(LevelDocument& doc, std::span<const int16_t> ids, const std::string& label) {
  const Game game = doc.LevelGame();
  return Run<SoundsRemoved>(doc, label, [&](TR2_Nivel& l) { return RemoveSounds(l, game, ids); });
}

}  // namespace halvesk
