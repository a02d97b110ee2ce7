#include "canvas/device/vpdtext.h"

#include <algorithm>

#include "core/attrcoll.h"
#include "core/attrvocab.h"
#include "model/network/device.h"
#include "model/host/host.h"
#include "platform/restext.h"

namespace kovra {

namespace {

std::string attributeLine(const Attribute& a, std::size_t width) {
  std::string name = a.displayName();
  if (name.size() < width) name.append(width - name.size(), ' ');
  return "\r\n" + name + ": " + a.displayValue();
}

std::size_t widestName(const AttributeColl& attributes) {
  std::size_t widest = 0;
  for (const Attribute& a : attributes) widest = std::max(widest, a.displayName().size());
  return widest;
}

}  // namespace

std::string shownForHost(Device& device, int attributeId, const std::string& host,
                         const std::string& owner) {
  for (Host* h : device.aliasHosts()) {
    if (h && h->getAttribute(RDE_Name) == host)
      return device.attrs(*h).withNumber(attributeId, owner).displayValue();
  }
  return std::string();
}

bool showsLabelType(const StringColl& labelTypes, std::uint32_t labelType) {
  return std::find(labelTypes.begin(), labelTypes.end(), resourceText(labelType)) !=
         labelTypes.end();
}

std::string attributeListing(Device& device) {
  const AttributeColl& general = device.attributes();
  const HostRefColl hosts = device.aliasHosts();
  bool any = !general.isEmpty();
  std::size_t widest = widestName(general);
  for (Host* host : hosts) {
    const AttributeColl& own = device.attrs(*host);
    any = any || !own.isEmpty();
    widest = std::max(widest, widestName(own));
  }
  const std::size_t width = any ? widest + 2 : 0;

  std::string text;
  if (general.isEmpty()) {
    text += resourceText(15561);
  } else {
    text += resourceText(15560);
    for (const Attribute& a : general) text += attributeLine(a, width);
  }
  for (Host* host : hosts) {
    const AttributeColl& own = device.attrs(*host);
    const std::string name = host->nameOr("");
    if (own.isEmpty()) {
      text += resourceText(15563) + name + ".";
      continue;
    }
    text += resourceText(15562) + name + ":";
    for (const Attribute& a : own) text += attributeLine(a, width);
  }
  return text;
}

}  // namespace kovra
