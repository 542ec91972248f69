// A one-line label that shows as much of its text as fits, ending in "…",
// while text() and what accessibility tools read stay whole.
#pragma once

#include <QLabel>
#include <QPainter>

namespace halvesk {

class ElidedLabel : public QLabel {
public:
  using QLabel::QLabel;

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    const QRect room = contentsRect();
    painter.drawText(room, static_cast<int>(alignment()), fontMetrics().elidedText(text(), Qt::ElideRight, room.width()));
  }
};

}  // namespace halvesk
