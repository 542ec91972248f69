#include "ui/about.h"

#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "platform/errors.h"
#include "platform/files.h"

namespace halvesk {
namespace {
// Wide enough for the readme's lines as written, in a fixed-pitch font.
constexpr int kColumns = 84;
constexpr int kRows = 30;
}  // namespace

About::About(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName("About");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  Memo1 = new QPlainTextEdit(this);
  Memo1->setObjectName("Memo1");
  Memo1->setAccessibleName("Readme File");
  // The text as it is written: its own line breaks, columns that line up,
  // scroll bars where it does not fit. The window can be resized.
  // The fixed-pitch font, and the size it gives, are found when the window
  // is first shown: loading a second font is much of the cost of a window
  // most runs never open.
  Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
  layout->addWidget(Memo1);
}

void About::FormCreate(const std::string& folder) {
  Memo1->clear();
  const std::string path = folder + "Readme.txt";
  std::vector<std::string> lines;
  try {
    lines = ReadTextLines(path);
  } catch (const EInOutError&) {
    throw Exception("Cannot open file " + path);
  }
  QString text;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i) text += '\n';
    text += QString::fromLatin1(lines[i].data(), static_cast<qsizetype>(lines[i].size()));
  }
  Memo1->setPlainText(text);
}

void About::ShowBeside(const QWidget& mainWindow) {
  if (!placed_) {
    placed_ = true;
    Memo1->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    const QFontMetrics fm(Memo1->font());
    resize(fm.horizontalAdvance('M') * kColumns + 40, fm.lineSpacing() * kRows + 20);
    const QRect frame = mainWindow.frameGeometry();
    move(frame.center() - QPoint(width() / 2, height() / 2));
  }
  show();
  raise();
  activateWindow();
}

}  // namespace halvesk
