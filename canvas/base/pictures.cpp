// The pictures are drawn here, by code, so that every one is ours and readable at a glance.
//
// Device pictures (key colour cyan shows the drawing through; selected ones sit on a dark-blue
// plate). Within each group of four ids: +0 in sync and selected, +1 in sync, +2 out of sync and
// selected, +3 out of sync. Out of sync adds a blue round badge with "~" at the bottom left.
//
//   9000-9031  disk (drum, 32 x 40)      9050-9081  adapter (card, 48 x 32)
//     group +0  good (no badge)            +4  broken (red round badge, white X)
//           +8  new or modified (yellow square badge, "+")
//          +12  degraded, exposed, unknown, attention (orange triangle, "!")
//          +16  not used (drawn as good)   +20  missing (grey dashed outline, no fill)
//          +24  offline (dark body, black square badge with a white bar)
//          +28  suspect (purple diamond badge, "?")
//   9300-9331  network (loop of four devices, 32 x 32), the groups of four as for disks
//   9100-9103  unknown device (grey box with "?", 32 x 32); 9120-9123 missing
//   9150-9153  blank (hatched plate, 32 x 40); 9154-9157 missing
//   9170-9173  empty slot (dashed frame, 32 x 40); 9174-9177 missing
//   98         empty slot that can take a device, on printed enclosure pages (as 9171)
//   9400       enclosure-services indicator (16 x 16, blue chip with a green lamp)
//   96         an enclosure discovered through its enclosure services (as 9400)
//   9232-9234  rows of the enclosure window's slot table: 9232 empty (as 9171), 9233 blank (as
//              9151), 9234 a device detected but not discovered (dotted frame with a "?")
//   9401-9407  enclosure states (16 x 16): 9401 broken, 9402 new or changed, 9403 degraded,
//              9404 not used, 9405 set aside (grey circle, slash), 9406 offline, 9407 suspect
//
// Pointers (32 x 32, hot spot at the centre): 4097 connect, 4099 adapter, 4100 disk, 4102 box,
// 4105 overview, 4106 drawer.
// Tool buttons (24 x 24): 8194 delete, 8196 open, 8197 save, 8199 print, 8200 help, 8201 events,
// 8208 new events, 8209 error events, 8210 new set, 8211 overview, 8212 event forwarding;
// palette 17 disk, 18 adapter, 19 drawer, 49 connect, 53 select, 54 text, 55 box.
// Printing (32 x 32): 80-95 the frames of the print progress window's animation, a printer
// feeding a page out a little further each frame, its lamp blinking.

#include "canvas/base/pictures.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygon>

namespace kovra {
namespace {

const QColor kKey(0, 255, 255);
const QColor kSelectedPlate(0, 0, 128);

enum class Kind {
  disk,
  adapter,
  unknown,
  blank,
  empty,
  detected,
  network,
  indicator,
  enclosureState,
  pointer,
  tool,
  printing,
  none
};
enum class State { good, broken, fresh, degraded, missing, offline, suspect, setAside };

struct Description {
  Kind kind = Kind::none;
  State state = State::good;
  bool selected = false;
  bool inSync = true;
};

State groupState(int group) {
  switch (group) {
    case 1:
      return State::broken;
    case 2:
      return State::fresh;
    case 3:
      return State::degraded;
    case 5:
      return State::missing;
    case 6:
      return State::offline;
    case 7:
      return State::suspect;
    default:
      return State::good;
  }
}

Description variant(Kind kind, State state, int offset) {
  return {kind, state, offset % 2 == 0, offset < 2};
}

Description describe(int id) {
  if (id >= 9000 && id <= 9031)
    return variant(Kind::disk, groupState((id - 9000) / 4), (id - 9000) % 4);
  if (id >= 9050 && id <= 9081)
    return variant(Kind::adapter, groupState((id - 9050) / 4), (id - 9050) % 4);
  if (id >= 9300 && id <= 9331)
    return variant(Kind::network, groupState((id - 9300) / 4), (id - 9300) % 4);
  if (id >= 9100 && id <= 9103) return variant(Kind::unknown, State::good, id - 9100);
  if (id >= 9120 && id <= 9123) return variant(Kind::unknown, State::missing, id - 9120);
  if (id >= 9150 && id <= 9157)
    return variant(Kind::blank, id >= 9154 ? State::missing : State::good, (id - 9150) % 4);
  if (id >= 9170 && id <= 9177)
    return variant(Kind::empty, id >= 9174 ? State::missing : State::good, (id - 9170) % 4);
  if (id == 98) return variant(Kind::empty, State::good, 1);
  if (id == 9400 || id == 96) return {Kind::indicator};
  if (id == 9232) return variant(Kind::empty, State::good, 1);
  if (id == 9233) return variant(Kind::blank, State::good, 1);
  if (id == 9234) return variant(Kind::detected, State::good, 1);
  if (id >= 80 && id <= 95) return {Kind::printing};
  if (id >= 9401 && id <= 9407) {
    static constexpr State kStates[] = {State::broken, State::fresh,    State::degraded,
                                        State::good,   State::setAside, State::offline,
                                        State::suspect};
    return {Kind::enclosureState, kStates[id - 9401]};
  }
  switch (id) {
    case 4097:
    case 4099:
    case 4100:
    case 4102:
    case 4105:
    case 4106:
      return {Kind::pointer};
    case 17:
    case 18:
    case 19:
    case 49:
    case 53:
    case 54:
    case 55:
    case 8194:
    case 8196:
    case 8197:
    case 8199:
    case 8200:
    case 8201:
    case 8208:
    case 8209:
    case 8210:
    case 8211:
    case 8212:
      return {Kind::tool};
    default:
      return {};
  }
}

Size sizeOf(const Description& d) {
  switch (d.kind) {
    case Kind::disk:
    case Kind::blank:
    case Kind::empty:
    case Kind::detected:
      return {32, 40};
    case Kind::adapter:
      return {48, 32};
    case Kind::unknown:
    case Kind::network:
      return {32, 32};
    case Kind::indicator:
    case Kind::enclosureState:
      return {16, 16};
    case Kind::pointer:
    case Kind::printing:
      return {32, 32};
    case Kind::tool:
      return {24, 24};
    case Kind::none:
      return {32, 32};
  }
  return {32, 32};
}

void centredText(QPainter& p, const QRectF& r, const QString& text, const QColor& color,
                 int pixelSize) {
  QFont f("Sans");
  f.setPixelSize(pixelSize);
  f.setBold(true);
  // Smoothed edges would mix with the key colour and leave a cyan fringe on the drawing.
  f.setStyleStrategy(QFont::NoAntialias);
  p.setFont(f);
  p.setPen(color);
  p.drawText(r, Qt::AlignCenter, text);
}

// A state badge of its own shape and colour, in the square r.
void drawBadge(QPainter& p, const QRectF& r, State state) {
  p.save();
  p.setPen(QPen(Qt::black, 1));
  const int text = static_cast<int>(r.height() * 0.8);
  switch (state) {
    case State::broken:
      p.setBrush(QColor(220, 0, 0));
      p.drawEllipse(r.adjusted(0, 0, -1, -1));
      p.setPen(QPen(Qt::white, 2));
      p.drawLine(r.topLeft() + QPointF(3, 3), r.bottomRight() - QPointF(4, 4));
      p.drawLine(QPointF(r.right() - 4, r.top() + 3), QPointF(r.left() + 3, r.bottom() - 4));
      break;
    case State::fresh:
      p.setBrush(QColor(255, 220, 0));
      p.drawRect(r.adjusted(0, 0, -1, -1));
      centredText(p, r, "+", Qt::black, text);
      break;
    case State::degraded: {
      p.setBrush(QColor(255, 140, 0));
      QPolygonF tri;
      tri << QPointF(r.center().x(), r.top()) << QPointF(r.right() - 1, r.bottom() - 1)
          << QPointF(r.left(), r.bottom() - 1);
      p.drawPolygon(tri);
      centredText(p, r.adjusted(0, 2, 0, 0), "!", Qt::black, text - 2);
      break;
    }
    case State::offline:
      p.setBrush(Qt::black);
      p.drawRect(r.adjusted(0, 0, -1, -1));
      p.fillRect(r.adjusted(2, r.height() / 2 - 1, -3, -(r.height() / 2 - 1)), Qt::white);
      break;
    case State::suspect: {
      p.setBrush(QColor(140, 0, 200));
      QPolygonF diamond;
      diamond << QPointF(r.center().x(), r.top()) << QPointF(r.right() - 1, r.center().y())
              << QPointF(r.center().x(), r.bottom() - 1) << QPointF(r.left(), r.center().y());
      p.drawPolygon(diamond);
      centredText(p, r, "?", Qt::white, text - 2);
      break;
    }
    case State::setAside:
      p.setBrush(QColor(200, 200, 200));
      p.drawEllipse(r.adjusted(0, 0, -1, -1));
      p.setPen(QPen(Qt::black, 2));
      p.drawLine(QPointF(r.right() - 3, r.top() + 3), QPointF(r.left() + 3, r.bottom() - 3));
      break;
    case State::missing:
      centredText(p, r, "?", Qt::black, text);
      break;
    case State::good:
      break;
  }
  p.restore();
}

void drawSyncBadge(QPainter& p, const QRectF& r) {
  p.save();
  p.setPen(QPen(Qt::white, 1));
  p.setBrush(QColor(0, 90, 255));
  p.drawEllipse(r.adjusted(0, 0, -1, -1));
  centredText(p, r, "~", Qt::white, static_cast<int>(r.height()));
  p.restore();
}

QColor bodyColor(Kind kind, State state) {
  if (state == State::offline) return QColor(70, 70, 70);
  if (state == State::broken) return QColor(230, 120, 120);
  switch (kind) {
    case Kind::disk:
      return QColor(150, 170, 200);
    case Kind::adapter:
      return QColor(40, 150, 60);
    case Kind::unknown:
      return QColor(180, 180, 180);
    case Kind::blank:
      return QColor(210, 210, 210);
    case Kind::network:
      return QColor(150, 170, 200);
    default:
      return QColor(255, 255, 255);
  }
}

void drawDeviceBody(QPainter& p, const Description& d, Size s) {
  const bool ghost = d.state == State::missing;
  // Lines that must stay readable on the dark plate of a selected picture.
  const QColor faint = d.selected ? QColor(220, 220, 220) : QColor(90, 90, 90);
  QPen outline(ghost ? faint : Qt::black, 1, ghost ? Qt::DashLine : Qt::SolidLine);
  p.setPen(outline);
  p.setBrush(ghost ? QBrush(Qt::NoBrush) : QBrush(bodyColor(d.kind, d.state)));
  switch (d.kind) {
    case Kind::disk: {
      // A drum: top ellipse, sides, bottom arc.
      const QRectF top(3, 3, 26, 8);
      QPainterPath body;
      body.moveTo(3, 7);
      body.lineTo(3, 33);
      body.arcTo(QRectF(3, 29, 26, 8), 180, 180);
      body.lineTo(29, 7);
      body.arcTo(top, 0, -180);
      p.drawPath(body);
      p.drawEllipse(top);
      break;
    }
    case Kind::adapter: {
      // A card with an edge connector of gold teeth and two round ports.
      p.drawRect(QRectF(2, 3, 43, 21));
      p.setBrush(ghost ? QBrush(Qt::NoBrush) : QBrush(QColor(220, 180, 40)));
      for (int x = 6; x < 40; x += 5) p.drawRect(QRectF(x, 24, 3, 5));
      p.setBrush(ghost ? QBrush(Qt::NoBrush) : QBrush(Qt::white));
      p.drawEllipse(QRectF(36, 6, 6, 6));
      p.drawEllipse(QRectF(36, 15, 6, 6));
      break;
    }
    case Kind::unknown:
      p.drawRect(QRectF(3, 3, 25, 25));
      centredText(p, QRectF(3, 3, 26, 26), "?", ghost ? faint : Qt::black, 20);
      break;
    case Kind::blank:
      p.drawRect(QRectF(3, 3, 25, 33));
      p.setPen(QPen(ghost ? faint : QColor(120, 120, 120), 1));
      for (int k = -30; k < 30; k += 6) p.drawLine(QPointF(4, 4 - k), QPointF(28, 28 - k));
      break;
    case Kind::network:
      // The loop, and four devices on it.
      p.setBrush(Qt::NoBrush);
      p.drawEllipse(QRectF(6, 6, 20, 20));
      p.setBrush(ghost ? QBrush(Qt::NoBrush) : QBrush(bodyColor(d.kind, d.state)));
      for (const QPointF& c : {QPointF(16, 6), QPointF(26, 16), QPointF(16, 26), QPointF(6, 16)})
        p.drawRect(QRectF(c.x() - 4, c.y() - 4, 8, 8));
      break;
    case Kind::empty:
      p.setBrush(Qt::NoBrush);
      p.setPen(QPen(d.selected ? QColor(220, 220, 220)
                    : ghost    ? QColor(150, 150, 150)
                               : Qt::black,
                    1, ghost ? Qt::DashLine : Qt::DotLine));
      p.drawRect(QRectF(3, 3, 25, 33));
      break;
    case Kind::detected:
      // Something answers in the slot, but nothing was learnt about it.
      p.setBrush(Qt::NoBrush);
      p.setPen(QPen(Qt::black, 1, Qt::DotLine));
      p.drawRect(QRectF(3, 3, 25, 33));
      centredText(p, QRectF(3, 3, 26, 34), "?", Qt::black, 20);
      break;
    default:
      break;
  }
}

void drawDevice(QPainter& p, const Description& d, Size s) {
  if (d.selected) p.fillRect(0, 0, s.width, s.height, kSelectedPlate);
  p.setClipRect(1, 1, s.width - 2, s.height - 2);
  drawDeviceBody(p, d, s);
  p.setClipping(false);
  if (d.state != State::good && d.state != State::missing) {
    drawBadge(p, QRectF(s.width - 13, 0, 13, 13), d.state);
  }
  if (!d.inSync) drawSyncBadge(p, QRectF(0, s.height - 12, 12, 12));
}

void drawPointer(QPainter& p, int id) {
  p.setPen(QPen(Qt::black, 1));
  p.drawLine(16, 2, 16, 30);
  p.drawLine(2, 16, 30, 16);
  p.setBrush(Qt::white);
  switch (id) {
    case 4097:  // connect: a plug
      p.drawRect(19, 19, 8, 6);
      p.drawLine(27, 21, 30, 21);
      p.drawLine(27, 23, 30, 23);
      break;
    case 4099:  // adapter
      p.setBrush(QColor(40, 150, 60));
      p.drawRect(19, 19, 11, 7);
      break;
    case 4100:  // disk
      p.setBrush(QColor(150, 170, 200));
      p.drawRect(20, 19, 8, 10);
      p.drawEllipse(20, 17, 8, 4);
      break;
    case 4102:  // box
      p.setBrush(Qt::NoBrush);
      p.drawRect(19, 19, 10, 8);
      break;
    case 4105:  // overview: magnifier
      p.setBrush(Qt::NoBrush);
      p.drawEllipse(19, 19, 7, 7);
      p.drawLine(25, 25, 30, 30);
      break;
    case 4106:  // drawer
      p.setBrush(QColor(200, 200, 200));
      p.drawRect(19, 18, 11, 11);
      p.drawLine(19, 23, 30, 23);
      break;
    default:
      break;
  }
}

void drawTool(QPainter& p, int id) {
  p.fillRect(0, 0, 24, 24, QColor(235, 235, 235));
  p.setPen(QPen(Qt::black, 1));
  switch (id) {
    case 8194:  // delete
      p.setPen(QPen(QColor(200, 0, 0), 3));
      p.drawLine(5, 5, 18, 18);
      p.drawLine(18, 5, 5, 18);
      break;
    case 8210:  // new: a page with a folded corner
      p.setBrush(Qt::white);
      p.drawPolygon(
          QPolygon({QPoint(5, 2), QPoint(14, 2), QPoint(19, 7), QPoint(19, 21), QPoint(5, 21)}));
      p.drawPolyline(QPolygon({QPoint(14, 2), QPoint(14, 7), QPoint(19, 7)}));
      break;
    case 8196:  // open: a folder
      p.setBrush(QColor(240, 200, 80));
      p.drawPolygon(QPolygon({QPoint(2, 6), QPoint(9, 6), QPoint(11, 8), QPoint(21, 8),
                              QPoint(21, 19), QPoint(2, 19)}));
      break;
    case 8197:  // save: a diskette
      p.setBrush(QColor(60, 60, 160));
      p.drawRect(3, 3, 17, 17);
      p.fillRect(7, 4, 9, 6, Qt::white);
      p.fillRect(6, 13, 11, 6, QColor(200, 200, 200));
      break;
    case 8199:  // print: a printer with a page
      p.setBrush(Qt::white);
      p.drawRect(7, 2, 10, 8);
      p.setBrush(QColor(120, 120, 120));
      p.drawRect(3, 10, 17, 8);
      p.setBrush(Qt::white);
      p.drawRect(7, 15, 10, 6);
      break;
    case 8200:  // help
      p.setBrush(QColor(0, 90, 255));
      p.drawEllipse(3, 3, 17, 17);
      centredText(p, QRectF(3, 3, 18, 18), "?", Qt::white, 14);
      break;
    case 8201:  // event monitor: a list
    case 8208:  // with new events
    case 8209:  // with errors
      p.setBrush(Qt::white);
      p.drawRect(3, 3, 15, 18);
      for (int y = 7; y < 20; y += 4) p.drawLine(6, y, 15, y);
      if (id == 8208) drawBadge(p, QRectF(12, 0, 12, 12), State::fresh);
      if (id == 8209) drawBadge(p, QRectF(12, 0, 12, 12), State::broken);
      break;
    case 8211:  // overview: magnifier
      p.setBrush(Qt::NoBrush);
      p.setPen(QPen(Qt::black, 2));
      p.drawEllipse(4, 4, 11, 11);
      p.drawLine(14, 14, 20, 20);
      break;
    case 8212:  // event forwarding: an arrow leaving a box
      p.drawRect(3, 8, 10, 12);
      p.setPen(QPen(QColor(0, 120, 0), 2));
      p.drawLine(8, 14, 20, 4);
      p.drawLine(20, 4, 14, 4);
      p.drawLine(20, 4, 20, 10);
      break;
    case 53:  // select: an arrow
      p.setBrush(Qt::white);
      p.drawPolygon(QPolygon({QPoint(6, 3), QPoint(6, 19), QPoint(10, 15), QPoint(13, 21),
                              QPoint(15, 20), QPoint(12, 14), QPoint(17, 14)}));
      break;
    case 18:  // adapter
      p.setBrush(QColor(40, 150, 60));
      p.drawRect(3, 6, 18, 10);
      p.setBrush(QColor(220, 180, 40));
      for (int x = 5; x < 20; x += 4) p.drawRect(x, 16, 2, 3);
      break;
    case 17:  // disk
      p.setBrush(QColor(150, 170, 200));
      p.drawRect(6, 6, 12, 14);
      p.drawEllipse(6, 3, 12, 6);
      break;
    case 19:  // drawer: an enclosure with slots
      p.setBrush(QColor(200, 200, 200));
      p.drawRect(2, 5, 19, 14);
      for (int x = 6; x < 20; x += 4) p.drawLine(x, 7, x, 17);
      break;
    case 54:  // text
      centredText(p, QRectF(0, 0, 24, 24), "T", Qt::black, 18);
      break;
    case 55:  // box
      p.setBrush(Qt::NoBrush);
      p.drawRect(4, 6, 15, 11);
      break;
    case 49:  // connect: a cable between two ends
      p.setPen(QPen(Qt::black, 2));
      p.drawLine(5, 18, 18, 5);
      p.fillRect(2, 16, 6, 6, Qt::black);
      p.fillRect(16, 2, 6, 6, Qt::black);
      break;
    default:
      break;
  }
}

// Frame 0 to 15: the page out of the printer grows from 2 to 14 pixels, a text line every 3.
void drawPrinting(QPainter& p, int frame) {
  p.setPen(Qt::black);
  p.setBrush(Qt::white);
  p.drawRect(9, 2, 13, 8);  // the paper waiting behind
  p.setBrush(QColor(120, 120, 120));
  p.drawRect(2, 9, 27, 11);
  p.fillRect(7, 17, 18, 2, Qt::black);  // the slot
  p.setBrush(frame % 2 == 0 ? QColor(0, 220, 0) : QColor(0, 90, 0));
  p.drawRect(23, 11, 3, 3);
  const int length = 2 + frame * 12 / 15;
  p.setBrush(Qt::white);
  p.drawRect(9, 18, 13, length - 1);
  p.setPen(QColor(0, 0, 160));
  for (int y = 20; y < 18 + length - 1; y += 3) p.drawLine(11, y, 20, y);
}

void drawPlaceholder(QPainter& p, Size s) {
  p.setPen(QPen(Qt::red, 2));
  p.drawRect(1, 1, s.width - 3, s.height - 3);
  p.drawLine(1, 1, s.width - 2, s.height - 2);
  p.drawLine(s.width - 2, 1, 1, s.height - 2);
}

QImage render(int id) {
  const Description d = describe(id);
  const Size s = sizeOf(d);
  QImage image(s.width, s.height, QImage::Format_RGB32);
  image.fill(kKey);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setRenderHint(QPainter::TextAntialiasing, false);
  switch (d.kind) {
    case Kind::disk:
    case Kind::adapter:
    case Kind::unknown:
    case Kind::blank:
    case Kind::empty:
    case Kind::detected:
    case Kind::network:
      drawDevice(p, d, s);
      break;
    case Kind::indicator:
      p.setPen(Qt::black);
      p.setBrush(QColor(0, 60, 160));
      p.drawRect(1, 3, 13, 10);
      p.setBrush(QColor(0, 220, 0));
      p.drawEllipse(9, 5, 4, 4);
      break;
    case Kind::enclosureState:
      drawBadge(p, QRectF(1, 1, 14, 14), d.state);
      break;
    case Kind::pointer:
      drawPointer(p, id);
      break;
    case Kind::tool:
      drawTool(p, id);
      break;
    case Kind::printing:
      drawPrinting(p, id - 80);
      break;
    case Kind::none:
      drawPlaceholder(p, s);
      break;
  }
  return image;
}

}  // namespace

bool PictureSet::isKnown(int id) { return describe(id).kind != Kind::none; }

Size PictureSet::size(int id) const { return sizeOf(describe(id)); }

const QImage& PictureSet::image(int id) const {
  auto it = iImages.find(id);
  if (it == iImages.end()) it = iImages.emplace(id, render(id)).first;
  return it->second;
}

const QImage& PictureSet::keyed(int id) const {
  auto it = iKeyed.find(id);
  if (it == iKeyed.end()) {
    QImage argb = image(id).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QRgb key = kKey.rgb();
    for (int y = 0; y < argb.height(); ++y) {
      auto* line = reinterpret_cast<QRgb*>(argb.scanLine(y));
      for (int x = 0; x < argb.width(); ++x) {
        if ((line[x] & 0x00ffffff) == (key & 0x00ffffff)) line[x] = qRgba(0, 0, 0, 0);
      }
    }
    it = iKeyed.emplace(id, std::move(argb)).first;
  }
  return it->second;
}

}  // namespace kovra
