/*
 * Turns moveable and sound numbers into the captions the window shows, and typed text back into a
 * sound ID. SoundOfText and SoundNumberProblem strip the same prefix and read the number before
 * the first colon, so both judge the same number.
 */
#include "ui/captions.h"

#include <QComboBox>

#include "anim/cue_list.h"
#include "catalogue/sound_names.h"
#include "ui/program.h"

namespace halvesk {

QString MoveableText(const Program& program, int32_t m) {
  const TR2_Nivel& level = program.Doc.Level();
  // A negative or too large index gives an empty text instead of reading past the list.
  if (m < 0 || static_cast<size_t>(m) >= level.Moveables.size()) return QString();
  return QString::fromLatin1(
      MoveableCaption(program.Names.For(program.Doc.LevelGame()), level.Moveables[static_cast<size_t>(m)].ObjectID).c_str());
}

QString SoundRowText(const Program& program, int id) {
  return QString::fromStdString(SoundCaption(program.SoundNameBook, program.Doc.LevelGame(), static_cast<int16_t>(id)));
}

namespace {
// "Sound #17: name", "#17", "17": the text without "Sound" and "#".
QString WithoutSoundPrefix(QString text) {
  text = text.trimmed();
  if (text.startsWith("Sound", Qt::CaseInsensitive)) text = text.mid(5).trimmed();
  if (text.startsWith('#')) text = text.mid(1).trimmed();
  return text;
}
}  // namespace

// "Sound #17: door" becomes "17: door", then 17. A number out of range gives no sound and is not
// searched for as a name.
std::optional<int16_t> SoundOfText(QString text, const TR2_Nivel& level, Game game, const QComboBox* choices) {
  text = WithoutSoundPrefix(text);
  const QString number = text.section(':', 0, 0).trimmed();
  bool ok = false;
  const int id = number.toInt(&ok);
  if (ok) return SoundIdInRange(level, game, id) ? std::optional<int16_t>(static_cast<int16_t>(id)) : std::nullopt;
  // The first row containing the text wins. Its caption is parsed by a call without choices, so
  // the search goes one step deep.
  for (int i = 0; choices && !text.isEmpty() && i < choices->count(); ++i)
    if (choices->itemText(i).contains(text, Qt::CaseInsensitive)) return SoundOfText(choices->itemText(i), level, game);
  return std::nullopt;
}

QString SoundNumberProblem(const QString& typed, const TR2_Nivel& level, Game game) {
  bool ok = false;
  const qlonglong id = WithoutSoundPrefix(typed).section(':', 0, 0).trimmed().toLongLong(&ok);
  if (!ok || SoundIdInRange(level, game, id)) return QString();
  // With a count of 370 the message reads "0 to 369".
  if (SoundIdCount(level, game) != SoundIdCount(game))
    return QString("Sound #%1 lies past what a cue can name (0 to %2)").arg(id).arg(SoundIdCount(level, game) - 1);
  return QString("Sound #%1 lies past TR%2's sound map (0 to %3)").arg(id).arg(VersionOf(game)).arg(SoundIdCount(game) - 1);
}

}  // namespace halvesk
