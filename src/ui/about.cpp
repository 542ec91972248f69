#include "ui/about.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "platform/errors.h"
#include "platform/files.h"

namespace halvesk {
namespace {
constexpr int kOuterWidth = 359;
constexpr int kOuterHeight = 249;
}  // namespace

About::About(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName("About");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  Memo1 = new QPlainTextEdit(this);
  Memo1->setObjectName("Memo1");
  Memo1->setAccessibleName("Readme File");
  Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  layout->addWidget(Memo1);
  QFont small = font();
  small.setPointSizeF(8.0);
  setFont(small);
  resize(kOuterWidth, kOuterHeight);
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
    const QRect frame = mainWindow.frameGeometry();
    move(frame.center() - QPoint(width() / 2, height() / 2));
  }
  show();
  raise();
  activateWindow();
}

}  // namespace halvesk
