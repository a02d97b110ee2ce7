#pragma once
// What the storage-network properties window shows of one network and what it changes: read
// once from the model when the facade is made (later changes of the model do not reach it),
// then the user's new name and description written back, and the canvas asked to show, hide or
// highlight. The opener owns the facade and keeps it across the windows it opens on it (a
// refused name opens the window again). GUI thread.

#include <string>

#include "model/fwd.h"

namespace kovra {

class NetworkImages;

// What the facade asks of the drawing canvas.
class NetworkCanvas {
 public:
  virtual ~NetworkCanvas() = default;
  virtual bool planMode() const = 0;
  virtual NetworkImages& managementSet() = 0;
  virtual StringColl visibleNetworkNames() const = 0;
  // Places and draws the named networks.
  virtual void addToShowList(const StringColl& names) = 0;
  virtual void hideNetwork(Network& network) = 0;
  // Makes the adapter views the entries name the selection (plan mode: unique ids; live mode:
  // host name, ":" and the adapter's name for that host).
  virtual void highlightAdapters(const StringColl& entries) = 0;
  virtual void clearSelection() = 0;
};

class NetworkPropertiesFacade {
 public:
  // Reads the network of that name; the set's failure is raised when it has none (or when a
  // host's name cannot be read). An entry that cannot be formed is left out and marks the lists
  // incomplete.
  NetworkPropertiesFacade(NetworkCanvas& canvas, const std::string& networkName);

  const std::string& name() const { return iName; }
  // The name a window on this facade shows: the one typed into the last window when it was
  // refused (so the user corrects it rather than types it again), else the network's.
  const std::string& enteredName() const { return iEnteredName; }
  // The new name through the model: the current name (exactly) changes nothing; a blank name, or
  // a name the set refuses, sets nameChangeFailed and raises, the name unchanged.
  void setName(const std::string& name);
  // A name of nothing but blanks names no network.
  static bool isBlankName(const std::string& name);
  const std::string& description() const { return iDescription; }
  // Written straight into the network.
  void setDescription(const std::string& text);
  NetworkCanvas& canvas() const { return iCanvas; }
  bool planMode() const { return iPlanMode; }
  Network* network() const { return iNetwork; }
  const std::string& status() const { return iStatus; }
  const std::string& state() const { return iState; }
  bool isShown() const { return iShown; }
  bool isDefaultNetwork() const { return iDefaultNetwork; }
  // The hosts that see the network's adapters, each once in the order first met.
  const StringColl& hostNames() const { return iHostNames; }
  // Plan mode: the adapters' unique ids; live mode: host, ":" and the adapter's name for it.
  const StringColl& adapterNames() const { return iAdapterNames; }
  // Live mode: host, ":", the disk's name for it and " (<state>)" when the disk has a state text.
  const StringColl& logicalDiskNames() const { return iLogicalDiskNames; }

  void showNetwork();
  void hideNetwork();
  void highlightAdapters(const StringColl& entries);
  // Clears the canvas selection once adapters were highlighted through this facade.
  void unhighlightAdapters();
  // The adapter entries of the named hosts, in the adapter list's form; a host the set does not
  // know raises the set's failure.
  StringColl adaptersForHosts(const StringColl& hostNames) const;

  bool nameChangeFailed = false;
  bool listsIncomplete = false;
  bool adaptersHighlighted = false;

 private:
  void gatherAdapters();
  void gatherLogicalDisks();

  NetworkCanvas& iCanvas;
  bool iPlanMode;
  std::string iName;
  std::string iEnteredName;
  Network* iNetwork;
  bool iDefaultNetwork = false;
  std::string iDescription, iStatus, iState;
  bool iShown = false;
  StringColl iHostNames, iAdapterNames, iLogicalDiskNames;
};

}  // namespace kovra
