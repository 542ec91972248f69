/*
 * Turns rectangles given in 96-DPI pixels into widget geometry. Place records the controls,
 * FitFactor measures their captions against the recorded sizes and returns one scale, Apply turns
 * a scale into base rectangles, and Grow offsets those as the window gains room. Grow reads what
 * Apply stored, so Apply has to run first.
 */
#include "ui/form_layout.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <algorithm>

namespace halvesk {

void FormLayout::Place(QWidget* widget, int x, int y, int w, int h, bool inTabPage) {
  placements_.push_back({widget, x, y, w, h, inTabPage});
}

void FormLayout::SetGrowth(QWidget* widget, Growth growth) {
  for (Placement& p : placements_)
    if (p.Widget == widget) p.Grows = growth;
}

// What each kind of control needs: a button its caption and a margin, a
// check box its indicator too, a group box its title beside the frame's
// corner, a label its text, a field one line of text.
double FormLayout::FitFactor(const QFont& font, const QStyle& style, double dpi) const {
  const QFontMetrics fm(font);
  const int indicator = style.pixelMetric(QStyle::PM_IndicatorWidth) + style.pixelMetric(QStyle::PM_CheckBoxLabelSpacing);
  double s = std::max(1.0, dpi / 96.0);
  // Only ever raises s, so the tightest control decides: a button caption 80 wide needs 90 with
  // its margin, and in a control given 75 wide that asks for 1.2. A given size of zero would
  // divide by zero.
  auto need = [&](double needed, int given) { s = std::max(s, needed / given); };
  for (const Placement& p : placements_) {
    if (auto* button = qobject_cast<QPushButton*>(p.Widget)) {
      need(fm.horizontalAdvance(button->text()) + 10, p.W);
      need(fm.height() + 8, p.H);
    } else if (auto* box = qobject_cast<QCheckBox*>(p.Widget)) {
      need(indicator + fm.horizontalAdvance(box->text()) + 4, p.W);
    } else if (auto* group = qobject_cast<QGroupBox*>(p.Widget)) {
      need(fm.horizontalAdvance(group->title()) + 20, p.W);
    } else if (auto* label = qobject_cast<QLabel*>(p.Widget)) {
      // A mnemonic's '&' is not drawn.
      need(fm.horizontalAdvance(label->buddy() ? QString(label->text()).remove('&') : label->text()), p.W);
      // Allows the font to be two pixels taller than the label before the form grows for it.
      need(fm.height(), p.H + 2);
    } else if (qobject_cast<QComboBox*>(p.Widget) || qobject_cast<QLineEdit*>(p.Widget)) {
      need(fm.height() + 6, p.H);
    }
  }
  for (const QSize& n : needs_) need(n.width(), n.height());
  return std::min(s, 4.0);
}

void FormLayout::Apply(double s, QPoint page) {
  s_ = s;
  for (Placement& p : placements_) {
    QPoint at(Px(p.X), Px(p.Y));
    if (p.InTabPage) at -= page;
    p.Base = QRect(at.x(), at.y(), Px(p.W), Px(p.H));
    p.Widget->setGeometry(p.Base);
  }
}

void FormLayout::Grow(int dx, int dy) const {
  auto share = [](double f, int d) { return static_cast<int>(f * d + 0.5); };
  for (const Placement& p : placements_) {
    const Growth& g = p.Grows;
    // Starts from Base, not from the current geometry, so repeated resizing does not add up
    // rounding errors.
    p.Widget->setGeometry(p.Base.x() + share(g.X, dx), p.Base.y() + share(g.Y, dy), p.Base.width() + share(g.W, dx),
                          p.Base.height() + share(g.H, dy));
  }
}

QRect FormLayout::BaseOf(const QWidget* widget) const {
  for (const Placement& p : placements_)
    if (p.Widget == widget) return p.Base;
  // An unplaced widget gives a null rectangle.
  return {};
}

}  // namespace halvesk
