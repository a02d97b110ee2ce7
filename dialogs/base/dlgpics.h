#pragma once
// The small pictures of the property windows by number: 16 a disk, 27 an adapter, 28 a drawer,
// 50 a host, 59 logical disks. Drawn by code, 32 x 32. GUI thread.

#include <QPixmap>

namespace kovra {

QPixmap dialogPicture(int id);

}  // namespace kovra
