#pragma once
// The objects a get-attributes reply becomes: ResourceAttrs (one resource and its attribute
// objects), GetAttrResultDrawer (an enclosure, MajorType 15, which also decodes its
// enclosure-services status block into attributes, bay records and resiliency states) and
// ResourceAttrsColl (all of one reply, in reply order).
//
// Ownership: a ResourceAttrsColl owns its elements, each element owns its attribute objects.
// Code that keeps an attribute takes it out of the collection (AttributeColl::take) and hands it
// to the model; clone() copies the attributes. Built and used by one thread at a time.

#include <cstdint>
#include <memory>
#include <vector>

#include "core/attrcoll.h"
#include "core/llwire.h"
#include "core/resid.h"

namespace kovra {

class ResourceAttrs {
 public:
  ResourceAttrs() = default;
  // Decodes every attribute of the list in order; a failure of the decoding leaves the
  // constructor.
  ResourceAttrs(const ll_attr_list& attributes, const ResourceId& resource);
  virtual ~ResourceAttrs();

  virtual std::unique_ptr<ResourceAttrs> clone() const;

  // Decodes one attribute (wireattr.h) and adds the object, if any, to the attributes; an
  // attribute whose name is held already keeps its first object.
  void addAttribute(AttributeId id, const ll_attr_value_list& values);

  const ResourceId& resourceId() const { return iResourceId; }
  AttributeColl& attributes() { return iAttributes; }
  const AttributeColl& attributes() const { return iAttributes; }

 protected:
  ResourceAttrs(const ResourceAttrs&) = default;
  void setResourceId(const ResourceId& id) { iResourceId = id; }

 private:
  AttributeColl iAttributes;
  ResourceId iResourceId;
};

// One bay of an enclosure's status block, as the block gives it.
struct BayRecord {
  std::int32_t iContents = 0;
  std::int32_t iSwap = 0;
  std::int32_t iFault = 0;
  std::int32_t iRemove = 0;
  std::int32_t iIdentify = 0;
  std::int32_t iPredictedFailure = 0;
  std::int32_t iCableTypeA = 0;
  std::int32_t iCableTypeB = 0;

  friend bool operator==(const BayRecord&, const BayRecord&) = default;
};

// The state (1 or 0) of the resiliency element an enclosure keeps for a pair of bypass cards,
// found by the smaller of the two slot numbers the pair connects to.
struct ResiliencyState {
  std::int32_t iState = 0;
  std::int32_t iSlot = 0;

  friend bool operator==(const ResiliencyState&, const ResiliencyState&) = default;
};

class GetAttrResultDrawer : public ResourceAttrs {
 public:
  GetAttrResultDrawer() = default;
  // Decodes every attribute in order. When decoding one fails with an IException it traces
  // "Exception on GetAttrResultDrawer ctor" and keeps what it had decoded before.
  GetAttrResultDrawer(const ll_attr_list& attributes, const ResourceId& resource);
  ~GetAttrResultDrawer() override;

  std::unique_ptr<ResourceAttrs> clone() const override;

  // RDE_SESSummaryInfo is dropped; RDE_SESFullInfo with a status-block value is decoded by
  // addSesInfo (a value of another kind is decoded as any attribute); the rest as in the base.
  void addAttribute(AttributeId id, const ll_attr_value_list& values);

  // Turns the status block into attributes (SDE_*, RDE_VPD, RDE_SerialNumber, RDE_RealState and
  // the failure summary SDE_FAILURESUMMARY), bay records and resiliency states. Element counts
  // beyond the block's arrays are read as the array sizes.
  void addSesInfo(const ll_ses_info& block);

  const std::vector<BayRecord>& bays() const { return iBays; }
  const std::vector<ResiliencyState>& resilStates() const { return iResilStates; }

 private:
  GetAttrResultDrawer(const GetAttrResultDrawer&) = default;

  std::vector<BayRecord> iBays;
  std::vector<ResiliencyState> iResilStates;
};

// The results of one get-attributes reply, or of several appended with copyFrom.
class ResourceAttrsColl {
 public:
  ResourceAttrsColl() = default;
  ResourceAttrsColl(const ResourceAttrsColl&) = delete;
  ResourceAttrsColl& operator=(const ResourceAttrsColl&) = delete;

  void add(std::unique_ptr<ResourceAttrs> element) { iElements.push_back(std::move(element)); }
  // Appends a clone of every element the other collection holds when the call begins (so
  // copying a collection into itself doubles it once).
  void copyFrom(const ResourceAttrsColl& other);
  // Appends the other collection's elements themselves, leaving it empty.
  void takeFrom(ResourceAttrsColl& other);
  void removeAll() { iElements.clear(); }

  // The first element for the resource; INotContainsKeyException when there is none.
  ResourceAttrs& elementWithKey(const ResourceId& resource) const;

  std::size_t numberOfElements() const { return iElements.size(); }
  bool isEmpty() const { return iElements.empty(); }
  ResourceAttrs& elementAt(std::size_t index) const { return *iElements.at(index); }
  auto begin() const { return iElements.begin(); }
  auto end() const { return iElements.end(); }

 private:
  std::vector<std::unique_ptr<ResourceAttrs>> iElements;
};

// Empties `results` and fills it from a reply: one element per entry that carries identifier
// bytes, a GetAttrResultDrawer for MajorType 15 and a ResourceAttrs otherwise, in reply order.
// A failure of the decoding leaves the function (the collection then holds the entries before).
void buildAttrResults(ResourceAttrsColl& results, const ll_resource_attrs_list& reply);

}  // namespace kovra
