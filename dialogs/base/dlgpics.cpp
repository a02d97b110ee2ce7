#include "dialogs/base/dlgpics.h"

#include <QPainter>

namespace kovra {

namespace {

void disk(QPainter& p, int x, int y, int w, int h, QColor body) {
  p.setBrush(body);
  p.drawRoundedRect(x, y, w, h, 3, 3);
  p.setBrush(QColor(40, 160, 60));
  p.drawEllipse(x + w - 7, y + h - 7, 4, 4);  // the activity lamp
}

}  // namespace

QPixmap dialogPicture(int id) {
  QPixmap picture(32, 32);
  picture.fill(Qt::transparent);
  QPainter p(&picture);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(Qt::black, 1));
  switch (id) {
    case 16:  // a disk
      disk(p, 8, 3, 16, 26, QColor(170, 180, 200));
      break;
    case 27:  // an adapter card with its two ports
      p.setBrush(QColor(60, 140, 90));
      p.drawRect(2, 8, 28, 16);
      p.setBrush(QColor(220, 180, 40));
      p.drawRect(6, 24, 20, 4);
      p.setBrush(Qt::black);
      p.drawRect(26, 10, 4, 4);
      p.drawRect(26, 18, 4, 4);
      break;
    case 28:  // a drawer of slots
      p.setBrush(QColor(150, 150, 160));
      p.drawRect(1, 6, 30, 20);
      for (int x = 4; x < 28; x += 6) disk(p, x, 9, 5, 14, QColor(170, 180, 200));
      break;
    case 50:  // a host: screen and stand
      p.setBrush(QColor(70, 90, 160));
      p.drawRect(3, 4, 26, 18);
      p.setBrush(QColor(190, 210, 240));
      p.drawRect(6, 7, 20, 12);
      p.setBrush(QColor(120, 120, 120));
      p.drawRect(12, 22, 8, 4);
      p.drawRect(7, 26, 18, 3);
      break;
    case 59:  // logical disks: a stack of disks joined into one
    default:
      disk(p, 3, 3, 14, 22, QColor(200, 190, 150));
      disk(p, 9, 5, 14, 22, QColor(200, 190, 150));
      disk(p, 15, 7, 14, 22, QColor(200, 190, 150));
      break;
  }
  return picture;
}

}  // namespace kovra
