#pragma once
// Icon labels of disk and adapter views: the label types offered and proposed for each mode, the
// preference list that applies, and the value a label type shows. Label types are stored and
// compared by their display text. A value source answers the empty text for what the model
// cannot give; the empty text then becomes the type's fallback text or an empty line.

#include <cstdint>
#include <initializer_list>
#include <string>

#include "model/fwd.h"
#include "platform/restext.h"

namespace kovra {

// The texts of the label types, in the order given.
StringColl labelTypeTexts(std::initializer_list<std::uint32_t> ids);

// The list of the open set's mode for disk and adapter views.
const StringColl& diskLabelPreferences(bool live);
const StringColl& adapterLabelPreferences(bool live);

// The value, or the fallback text when it is empty.
inline std::string orFallback(std::string value, std::uint32_t fallback) {
  return value.empty() ? resourceText(fallback) : value;
}

// What line `entry` of a disk view shows; `hostName` is the host the host-relative types refer
// to. Source answers uniqueId, externalLabel, type, capacity, name(host), logicalDiskName(host).
template <class Source>
std::string diskLabelValue(Source& disk, const std::string& entry, const std::string& hostName) {
  if (entry == resourceText(15581)) return orFallback(disk.uniqueId(), 15564);
  if (entry == resourceText(15582)) return orFallback(disk.externalLabel(), 15568);
  if (entry == resourceText(15584)) return orFallback(disk.type(), 15565);
  if (entry == resourceText(15585)) return orFallback(disk.capacity(), 15569);
  if (entry == resourceText(15583)) return disk.name(hostName);
  if (entry == resourceText(15586)) return disk.logicalDiskName(hostName);
  return {};
}

// What line `entry` of an adapter view shows. Source answers host, uniqueId, name(host), type.
template <class Source>
std::string adapterLabelValue(Source& adapter, const std::string& entry) {
  if (entry == resourceText(15574)) {
    const std::string host = adapter.host();
    const std::string id = orFallback(adapter.uniqueId(), 15564);
    return host.empty() ? id : host + ":" + id;
  }
  if (entry == resourceText(15576)) return orFallback(adapter.type(), 15565);
  if (entry == resourceText(15575)) {
    std::string host = adapter.host();
    std::string name = adapter.name(host);  // asked before the host's fallback
    host = orFallback(host, 15566);
    name = orFallback(name, 15567);
    if (host == resourceText(15566) && name == resourceText(15567)) return name;
    return host + ":" + name;
  }
  return {};
}

}  // namespace kovra
