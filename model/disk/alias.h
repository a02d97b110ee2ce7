#pragma once
// Alias: a device's record for one host: which host it is, and the attribute values as that
// host's agent reported them. Owned by its device; owns its attribute values, not its host.

#include <string>

#include "core/attrcoll.h"
#include "core/list.h"
#include "model/fwd.h"

class InFile;
class OutFile;

namespace kovra {

class Alias {
 public:
  Alias() = default;
  // The same host and a copy of every value; Ref_Id and iCompared are not copied.
  Alias(const Alias& other);
  Alias& operator=(const Alias&) = delete;
  // Reads the next "Alias" block; the host's Ref_Id text is appended to refs for the loader.
  Alias(InFile& file, List<std::string>& refs);
  // The same, also giving the block's "iController:" text (empty when absent).
  Alias(InFile& file, List<std::string>& refs, std::string& controllerRef);
  ~Alias();

  void saveYourself(OutFile& file) const;

  // Both hosts present: equal resource ids (all four parts); otherwise both absent.
  bool sameHost(const Alias& other) const;
  // Stores the value, replacing the value of the same name.
  void setAttribute(std::unique_ptr<Attribute> value);
  // The value text of the attribute with that number; IException when the record lacks it.
  void attribute(std::string& result, int attributeNumber) const;
  // The same value as users read it (a state by its name); IException as attribute.
  std::string shownAttribute(int attributeNumber) const;

  AttributeColl& attributes() { return iAttributes; }
  const AttributeColl& attributes() const { return iAttributes; }
  const std::string& refId() const { return Ref_Id; }

  Host* iHost = nullptr;
  std::string Ref_Id;
  int iCompared = 0;

 private:
  void load(InFile& file, List<std::string>& refs, std::string* controllerRef);

  AttributeColl iAttributes;
};

}  // namespace kovra
