#include "canvas/annot/annotif.h"

#include "platform/trace.h"

namespace kovra {
namespace {

// The entry and exit lines of a traced operation.
class FunctionTrace {
 public:
  explicit FunctionTrace(const char* signature) : iSignature(signature) {
    ITrace::write(std::string("+") + iSignature);
  }
  ~FunctionTrace() { ITrace::write(std::string("-") + iSignature); }
  FunctionTrace(const FunctionTrace&) = delete;
  FunctionTrace& operator=(const FunctionTrace&) = delete;

 private:
  const char* iSignature;
};

// What two kinds of group share: the common value is the first member's when every member has
// it, else empty (mixed); the common master likewise, else none.
template <class Member, class Read>
void gather(const std::vector<Member*>& members, Read read, std::string& common, bool& mixed,
            part*& commonMaster, bool traceAdding) {
  bool first = true;
  for (Member* member : members) {
    const std::string value = read(*member);
    if (traceAdding) ITrace::write("  Adding: " + value);
    if (first) {
      common = value;
      commonMaster = member->master();
      first = false;
      continue;
    }
    if (value != common) {
      common.clear();
      mixed = true;
    }
    if (member->master() != commonMaster) commonMaster = nullptr;
  }
}

}  // namespace

TextGroup::TextGroup(const std::vector<TextPropertiesInterface*>& members) {
  FunctionTrace trace("TextGroup::TextGroup(const PartCollection&)");
  iMembers.reserve(100);
  iMembers = members;
  gather(
      iMembers, [](const TextPropertiesInterface& m) { return m.text(); }, iCommonText, iMixed,
      iCommonMaster, true);
}

std::string TextGroup::text() const {
  FunctionTrace trace("TextGroup::text() const");
  return iCommonText;
}

TextGroup& TextGroup::setText(const std::string& text) {
  FunctionTrace trace("TextGroup::setText(const IString&)");
  // An empty text over members that differ means "leave each as it is".
  if (iMixed && text.empty()) return *this;
  for (TextPropertiesInterface* member : iMembers) member->setText(text);
  return *this;
}

BoxGroup::BoxGroup(const std::vector<BoxPropertiesInterface*>& members) {
  FunctionTrace trace("BoxGroup::BoxGroup(const PartCollection&)");
  iMembers.reserve(100);
  iMembers = members;
  gather(
      iMembers, [](const BoxPropertiesInterface& m) { return m.color(); }, iCommonColor, iMixed,
      iCommonMaster, false);
}

std::string BoxGroup::color() const {
  FunctionTrace trace("BoxGroup::color() const");
  return iCommonColor;
}

BoxGroup& BoxGroup::setColor(std::string name) {
  FunctionTrace trace("BoxGroup::setColor(IString)");
  if (iMixed && name.empty()) return *this;
  for (BoxPropertiesInterface* member : iMembers) member->setColor(name);
  return *this;
}

}  // namespace kovra
