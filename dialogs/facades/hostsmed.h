#pragma once
// The bookkeeping of the hosts window, without controls: which hosts the user added and deleted
// in one run of the window, so that the opener can discover the added ones (OK) or put the set
// back (Cancel). Hosts are added at once through a HostsOwner; a host the set held at opening is
// only marked for deletion, and leaves the set (with its devices' records of it) when the opener
// applies the deletions after OK. GUI thread only.

#include <functional>
#include <string>

#include "model/fwd.h"

namespace kovra {

class NetworkImages;

// What the hosts window changes the set through (the main window, in the program).
class HostsOwner {
 public:
  virtual ~HostsOwner() = default;
  // The check of a typed host name as a job for any thread, which holds all it needs: it answers
  // the name the typed one stands for, or raises IAccessError when the host's agent says no.
  virtual std::function<std::string()> hostCheck(const std::string& name) = 0;
  // False, and nothing changed, when the set holds that name already.
  virtual bool addHost(const std::string& name) = 0;
  // Raises what the set raises (a host that is not an orphan, in live mode).
  virtual void removeHost(const std::string& name) = 0;
  virtual bool isPlanMode() const = 0;
  virtual StringColl domains() const = 0;
};

// A HostsOwner straight over a management set.
class SetHostsOwner : public HostsOwner {
 public:
  explicit SetHostsOwner(NetworkImages& set) : iSet(set) {}
  std::function<std::string()> hostCheck(const std::string& name) override;
  bool addHost(const std::string& name) override;
  void removeHost(const std::string& name) override;
  bool isPlanMode() const override;
  StringColl domains() const override;

 private:
  NetworkImages& iSet;
};

class MSHostsMediator {
 public:
  explicit MSHostsMediator(HostsOwner& owner) : iOwner(owner) {}

  // The set's host names, kept by reference; copied as the hosts present at opening by
  // initMediator.
  void setHosts(const StringColl& hosts) { iHosts = &hosts; }
  // The orphan hosts (the only ones a live set lets go), kept by reference while the window
  // lives.
  void setOrphans(const StringColl& orphans) { iOrphans = &orphans; }
  void initMediator();

  // The set's host names without those marked for deletion.
  StringColl hosts() const;
  const StringColl& addedHosts() const { return iAddedHosts; }
  // The hosts marked for deletion, still in the set.
  const StringColl& deletedHosts() const { return iDeletedHosts; }

  // The typed name, qualified with the chosen domain when it has none (empty: no domain),
  // validated and added (a host marked for deletion is kept instead). Answers the name added;
  // raises the validation's failure, or IInvalidRequest when the set holds the name already.
  std::string addHost(std::string typed, const std::string& domain);
  // addHost in two steps, for a validation that runs elsewhere: the name to validate
  // (IInvalidParameter when none is typed), and the adding of the name the validation answered.
  static std::string nameToCheck(const std::string& typed, const std::string& domain);
  std::string addChecked(const std::string& name);
  // Marks a host held at opening for deletion; one added in this run leaves at once through the
  // owner, whose failure is raised on.
  void deleteHost(const std::string& name);
  // After OK: the marked hosts leave the set through the owner, each failure traced and skipped.
  void applyDeletions();
  // Whether the host may be deleted: any host in plan mode, an orphan in live mode.
  bool canDelete(const std::string& name) const;

  // The domain of the list that a host name ends in (compared as whole names, without regard to
  // case); empty when none.
  static std::string domainOf(const std::string& hostName, const StringColl& domains);
  // The name with ".domain" appended unless it has a domain already or the domain is empty.
  static std::string qualify(const std::string& name, const std::string& domain);

 private:
  HostsOwner& iOwner;
  const StringColl* iHosts = nullptr;
  const StringColl* iOrphans = nullptr;
  StringColl iAtOpening;
  StringColl iAddedHosts;
  StringColl iDeletedHosts;
};

// Cancel of the hosts window: removes the added hosts, tracing and skipping a failure of one
// host. The hosts marked for deletion never left the set.
void rollBackHosts(NetworkImages& set, const StringColl& added);

}  // namespace kovra
