#include "app/pictures.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace kovra {

namespace {

const QColor kInk(40, 40, 40);
const QColor kDisk(90, 130, 200);
const QColor kCard(60, 150, 90);
const QColor kPaper(250, 250, 245);

void page(QPainter& p) {
  QPolygon sheet({QPoint(7, 3), QPoint(20, 3), QPoint(26, 9), QPoint(26, 29), QPoint(7, 29)});
  p.setBrush(kPaper);
  p.drawPolygon(sheet);
  p.drawPolyline(QPolygon({QPoint(20, 3), QPoint(20, 9), QPoint(26, 9)}));
}

void diskShape(QPainter& p, QRect r) {
  p.setBrush(kDisk);
  int lid = r.height() / 4;
  p.drawRect(r.adjusted(0, lid / 2, 0, -lid / 2));
  p.drawEllipse(QRect(r.left(), r.bottom() - lid, r.width(), lid));
  p.setBrush(kDisk.lighter(130));
  p.drawEllipse(QRect(r.left(), r.top(), r.width(), lid));
}

void eventList(QPainter& p) {
  p.setBrush(kPaper);
  p.drawRect(5, 4, 20, 24);
  for (int y = 9; y <= 23; y += 5) p.drawLine(9, y, 21, y);
}

void drawTool(QPainter& p, int id) {
  p.setPen(QPen(kInk, 1.5));
  switch (id) {
    case 8210:  // new: a blank page
      page(p);
      break;
    case 8196:  // open: a folder
      p.setBrush(QColor(230, 190, 90));
      p.drawPolygon(QPolygon({QPoint(3, 9), QPoint(12, 9), QPoint(14, 12), QPoint(28, 12),
                              QPoint(28, 27), QPoint(3, 27)}));
      p.setBrush(QColor(245, 215, 120));
      p.drawPolygon(QPolygon({QPoint(3, 27), QPoint(8, 16), QPoint(31, 16), QPoint(28, 27)}));
      break;
    case 8197:  // save: a diskette
      p.setBrush(QColor(70, 90, 160));
      p.drawRect(4, 4, 24, 24);
      p.setBrush(kPaper);
      p.drawRect(9, 4, 14, 9);
      p.setBrush(QColor(200, 200, 200));
      p.drawRect(8, 18, 16, 10);
      break;
    case 8199:  // print: a printer with a sheet
      p.setBrush(kPaper);
      p.drawRect(9, 3, 14, 10);
      p.setBrush(QColor(170, 170, 170));
      p.drawRect(3, 12, 26, 11);
      p.setBrush(kPaper);
      p.drawRect(9, 19, 14, 10);
      break;
    case 8194:  // delete: a cross
      p.setPen(QPen(QColor(200, 30, 30), 5, Qt::SolidLine, Qt::RoundCap));
      p.drawLine(7, 7, 25, 25);
      p.drawLine(25, 7, 7, 25);
      break;
    case 8211:  // overview: a magnifier over a frame
      p.setBrush(Qt::NoBrush);
      p.drawRect(3, 3, 20, 16);
      p.setPen(QPen(kInk, 3));
      p.drawEllipse(QPoint(17, 17), 7, 7);
      p.drawLine(22, 22, 29, 29);
      break;
    case 8201:  // event monitor: a list
      eventList(p);
      break;
    case 8208:  // new events: the list with a star
      eventList(p);
      p.setBrush(QColor(250, 200, 0));
      p.drawEllipse(QPoint(24, 8), 6, 6);
      break;
    case 8209:  // error events: the list with an exclamation mark
      eventList(p);
      p.setBrush(QColor(210, 30, 30));
      p.drawEllipse(QPoint(24, 8), 7, 7);
      p.setPen(QPen(Qt::white, 2.5));
      p.drawLine(24, 4, 24, 9);
      p.drawPoint(24, 12);
      break;
    case 8212: {  // forward events: an arrow leaving a box
      p.setBrush(Qt::NoBrush);
      p.drawRect(3, 10, 14, 18);
      p.setPen(QPen(QColor(30, 120, 60), 3));
      p.drawLine(10, 19, 27, 6);
      p.drawPolyline(QPolygon({QPoint(19, 6), QPoint(27, 6), QPoint(27, 14)}));
      break;
    }
    case 8200: {  // help: a question mark in a circle
      p.setBrush(QColor(60, 110, 200));
      p.drawEllipse(3, 3, 26, 26);
      QFont f = p.font();
      f.setPixelSize(20);
      f.setBold(true);
      p.setFont(f);
      p.setPen(Qt::white);
      p.drawText(QRect(3, 3, 26, 26), Qt::AlignCenter, "?");
      break;
    }
    case 53: {  // select: an arrow pointer
      p.setBrush(Qt::white);
      p.drawPolygon(QPolygon({QPoint(9, 4), QPoint(9, 26), QPoint(14, 21), QPoint(18, 29),
                              QPoint(21, 27), QPoint(17, 20), QPoint(24, 20)}));
      break;
    }
    case 18:  // adapter: a card with a chip and ports
      p.setBrush(kCard);
      p.drawRect(3, 8, 26, 16);
      p.setBrush(kInk);
      p.drawRect(9, 12, 8, 8);
      for (int y = 10; y <= 20; y += 5) p.drawRect(24, y, 3, 3);
      break;
    case 17:  // disk: a cylinder
      diskShape(p, QRect(7, 4, 18, 24));
      break;
    case 19:  // enclosure: a cabinet of slots
      p.setBrush(QColor(150, 150, 160));
      p.drawRect(5, 3, 22, 26);
      p.setBrush(kDisk);
      for (int y = 6; y <= 22; y += 4) p.drawRect(8, y, 16, 2);
      break;
    case 54: {  // text
      QFont f = p.font();
      f.setPixelSize(24);
      f.setBold(true);
      p.setFont(f);
      p.drawText(QRect(0, 0, 32, 32), Qt::AlignCenter, "T");
      break;
    }
    case 55:  // box
      p.setBrush(QColor(250, 230, 150));
      p.drawRect(5, 8, 22, 16);
      break;
    case 49:  // cable: a line between two plugs
      p.setPen(QPen(kInk, 3));
      p.drawLine(8, 24, 24, 8);
      p.setBrush(kCard);
      p.drawRect(3, 21, 7, 7);
      p.drawRect(22, 4, 7, 7);
      break;
    default:
      break;
  }
}

}  // namespace

QPixmap toolPicture(int id) {
  QPixmap picture(32, 32);
  picture.fill(Qt::transparent);
  QPainter p(&picture);
  p.setRenderHint(QPainter::Antialiasing);
  drawTool(p, id);
  return picture;
}

QIcon toolIcon(int id) { return QIcon(toolPicture(id)); }

QPixmap logoPicture() {
  // A loop of eight disks around an adapter.
  QPixmap picture(240, 160);
  picture.fill(QColor(235, 235, 235));
  QPainter p(&picture);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(kInk, 2));
  QPoint centre(120, 80);
  QPolygon ring;
  for (int i = 0; i < 8; ++i) {
    double a = i * 3.14159265 / 4;
    ring << QPoint(centre.x() + int(90 * std::cos(a)), centre.y() + int(55 * std::sin(a)));
  }
  p.setBrush(Qt::NoBrush);
  p.drawPolygon(ring);
  for (const QPoint& at : ring) diskShape(p, QRect(at.x() - 9, at.y() - 12, 18, 24));
  p.setBrush(kCard);
  p.drawRect(centre.x() - 25, centre.y() - 12, 50, 24);
  return picture;
}

QIcon programIcon() {
  QPixmap picture(32, 32);
  picture.fill(Qt::transparent);
  QPainter p(&picture);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(kInk, 1.5));
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(4, 6, 24, 20);
  diskShape(p, QRect(2, 10, 9, 12));
  diskShape(p, QRect(21, 10, 9, 12));
  p.setBrush(kCard);
  p.drawRect(11, 2, 10, 7);
  return QIcon(picture);
}

}  // namespace kovra
