#pragma once
// The main window's pictures, drawn by code: tool-bar buttons by their ids (32 x 32), the
// window icon (51) and the product picture (56). Each is told apart by shape, not colour alone.

#include <QIcon>
#include <QPixmap>

namespace kovra {

// The picture of a tool-bar button (8194 to 8212, palette tools 17 to 55); an empty pixmap for
// an id without one.
QPixmap toolPicture(int id);
QIcon toolIcon(int id);
// Picture 51: the program's icon.
QIcon programIcon();
// Picture 56: the product picture of the start-up and About windows.
QPixmap logoPicture();

}  // namespace kovra
