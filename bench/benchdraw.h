// A drawn plan-mode set for the bench programs: on a bench canvas, device views placed row by
// row in the order they are made, strings of disks cabled from one adapter's port to another's,
// and, once the set's networks are resolved, a shown view of every cable and the canvas grown to
// the drawing. The canvas owns the set and every view.
#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

#include "bench/benchcanvas.h"
#include "canvas/canvas.h"
#include "canvas/cable/vconnview.h"
#include "canvas/device/vdevkind.h"
#include "model/network/connect.h"
#include "model/host/intcont.h"
#include "model/disk/physdisk.h"

namespace kovra {

struct BenchDrawing {
  // `columns` views to a row, 60 units apart; rows `rowPitch` units apart.
  BenchDrawing(int columns, int rowPitch)
      : canvas(makeBenchCanvas()), iColumns(columns), iRowPitch(rowPitch) {}

  NetworkImages& set() { return canvas->managementSet(); }
  IntController* adapter() {
    auto* a = new IntController(set());
    place(a);
    return a;
  }
  void place(PhysicalDevice* device) {
    const int k = static_cast<int>(viewOf.size());
    VModelDevice* view = newDeviceView(
        *device, {40 + 60 * (k % iColumns), 40 + iRowPitch * (k / iColumns)}, *canvas, false);
    canvas->visibleStore().addBitmapShown(*view);
    viewOf[device] = view;
  }
  // `n` new disks cabled in a string from `port` of `from` to `toPort` of `to`.
  void chain(PhysicalDevice* from, int port, int n, PhysicalDevice* to, int toPort) {
    PhysicalDevice* last = from;
    for (int i = 0; i < n; ++i) {
      auto* disk = new PhysicalDisk(set());
      place(disk);
      cables.push_back(last->makeConnection(last == from ? port : 2, disk, 1));
      last = disk;
    }
    cables.push_back(last->makeConnection(2, to, toPort));
  }
  // Resolves the networks, shows a view of every cable and grows the canvas to the drawing.
  void finish() {
    set().resolveStorageNetworks();
    for (Connection* c : cables) {
      auto* view =
          new VConnectionView(c, viewOf[c->leftDevice()], viewOf[c->rightDevice()], *canvas);
      canvas->visibleStore().addConnectionShown(*view);
    }
    canvas->growToFit();
  }

  std::unique_ptr<Canvas> canvas;
  std::unordered_map<PhysicalDevice*, VModelDevice*> viewOf;
  std::vector<Connection*> cables;

 private:
  int iColumns;
  int iRowPitch;
};

}  // namespace kovra
