// Where the main window's controls stand. Each is given as it lies on a
// 96-DPI screen with an 8-point font; where the platform's font needs more
// room, the whole form grows by one factor, so that no caption is clipped
// and the controls keep their relations. From that first size the window
// may grow: each control takes its share of the room gained.
//
// The form knows nothing of what the controls do; the window fills it once
// and calls Apply and Grow.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <vector>

class QFont;
class QStyle;
class QWidget;

namespace halvesk {

// A share of the room the window gains over its first size: X and Y move
// the control by that part of the extra width and height, W and H widen
// and lengthen it.
struct Growth {
  double X = 0, Y = 0, W = 0, H = 0;
};

class FormLayout {
public:
  // A control at (x, y), w by h at 96 DPI, in the client area or (inTabPage)
  // in the tab strip, whose page begins below the strip's tabs.
  void Place(QWidget* widget, int x, int y, int w, int h, bool inTabPage = false);
  void SetGrowth(QWidget* widget, Growth growth);

  // The least factor at which each caption fits its control in font: at
  // least dpi / 96, and room at need for a text of width needed in a
  // control given wide at 96 DPI (see Need). At most 4.
  double FitFactor(const QFont& font, const QStyle& style, double dpi) const;
  void Need(int needed, int given) { needs_.push_back({needed, given}); }

  // Places every control at factor s; page is where the tab pages begin
  // inside the tab strip.
  void Apply(double s, QPoint page);
  // Moves and sizes each control for a window dx wider and dy taller than
  // its first size.
  void Grow(int dx, int dy) const;

  double Factor() const { return s_; }
  int Px(int v) const { return static_cast<int>(v * s_ + 0.5); }
  // A control's place at the window's first size.
  QRect BaseOf(const QWidget* widget) const;

private:
  struct Placement {
    QWidget* Widget;
    int X, Y, W, H;
    bool InTabPage;
    QRect Base{};
    Growth Grows{};
  };
  std::vector<Placement> placements_;
  std::vector<QSize> needs_;  // width needed, width given
  double s_ = 1.0;
};

}  // namespace halvesk
