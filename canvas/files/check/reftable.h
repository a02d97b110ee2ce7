#pragma once
// Values by Ref_Id text, for the reading of one file. The Ref_Ids a file holds are numbers counted
// from 1 when it was saved, so those are kept in a vector by number (a look-up hashes no text);
// any other text, and a number too large to be worth its place, goes to a hash map. Two texts are
// the same key exactly when they are equal. The first value put under a text stays; V{} stands
// for none. Text is std::string, or std::string_view when the texts outlive the table.

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kovra {

inline constexpr std::size_t kNoRefNumber = static_cast<std::size_t>(-1);

// The number a Ref_Id text writes in the one way it is written (digits, no leading zero), or
// kNoRefNumber. At most six digits: a table never grows past a million places, whatever number a
// file holds. Two texts that give a number are equal exactly when their numbers are.
inline std::size_t refNumber(std::string_view text) {
  if (text.empty() || text.size() > 6 || (text.front() == '0' && text.size() > 1)) {
    return kNoRefNumber;
  }
  std::size_t number = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return kNoRefNumber;
    number = number * 10 + static_cast<std::size_t>(c - '0');
  }
  return number;
}

template <class V, class Text = std::string>
class RefTable {
 public:
  void insert(std::string_view ref, V value) {
    const std::size_t number = refNumber(ref);
    if (number == kNoRefNumber) {
      iOthers.emplace(Text(ref), value);
      return;
    }
    if (number >= iNumbers.size()) iNumbers.resize(std::max(number + 1, iNumbers.size() * 2));
    if (iNumbers[number] == V{}) iNumbers[number] = value;
  }
  V find(std::string_view ref) const {
    const std::size_t number = refNumber(ref);
    if (number == kNoRefNumber) {
      if (iOthers.empty()) return V{};
      const auto it = iOthers.find(Text(ref));
      return it == iOthers.end() ? V{} : it->second;
    }
    return number < iNumbers.size() ? V(iNumbers[number]) : V{};
  }
  bool contains(std::string_view ref) const { return find(ref) != V{}; }

 private:
  std::vector<V> iNumbers;
  std::unordered_map<Text, V> iOthers;
};

}  // namespace kovra
