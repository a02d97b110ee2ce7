#pragma once
// The overview of the whole drawing: a modal window showing a picture of it, reduced to fit the
// screen with its proportions kept. A click into the picture centres the drawing on that place
// and closes the window; a click beside it does nothing. GUI thread only.

#include <QDialog>
#include <QImage>
#include <functional>

class QLabel;

namespace kovra {

// How a picture of size (w, h) is shown in an area of (W, H): the factor from shown to drawing
// units (1.0 when it fits) and the shown size.
struct OverviewFit {
  double scale;
  QSize shown;
};
OverviewFit fitOverview(QSize picture, QSize available);

class CanvasOverviewWindow : public QDialog {
  Q_OBJECT
 public:
  static constexpr int windowId = 5600;
  using CentreOn = std::function<void(int x, int y)>;

  // The picture is copied; `centreOn` is told the drawing point of a click into the picture.
  // The screen's area less 40 on each side bounds the picture.
  CanvasOverviewWindow(QWidget* owner, const QImage& picture, CentreOn centreOn);
  // The same with the area given (tests).
  CanvasOverviewWindow(QWidget* owner, const QImage& picture, CentreOn centreOn,
                       QSize available);

  double scale() const { return iScale; }
  QLabel* pictureControl() const { return iPicture; }

  // The click rule, the point in the client's coordinates: inside the picture the drawing is
  // centred on the point (scaled back) and the window closes (true); outside, nothing (false).
  bool pictureClicked(QPoint at);

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void build(const QImage& picture, QSize available);

  CentreOn iCentreOn;
  double iScale = 1.0;
  QLabel* iPicture = nullptr;
};

}  // namespace kovra
