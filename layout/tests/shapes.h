#pragma once
// One planned network for each pattern of the table, in table order: the cabling of a network
// of that shape, with strings of one to three disks.

#include <functional>
#include <string>
#include <vector>

#include "layout/tests/plainviews.h"

namespace kovra::test {

struct Shape {
  std::string pattern;
  int adapters;
  std::function<void(Cabling&)> cable;
};

inline const std::vector<Shape>& shapes() {
  static const std::vector<Shape> all = {
      {"Single Adapter #1", 1, [](Cabling& c) { c.link(0, 1, 3, 0, 2).link(0, 3, 2, 0, 4); }},
      {"Single Adapter #2", 1,
       [](Cabling& c) { c.link(0, 1, 3, 0, 2).open(0, 3, 2).open(0, 4, 1); }},
      {"Single Adapter #3", 1, [](Cabling& c) { c.open(0, 1, 2).open(0, 2, 1); }},
      {"Single Adapter #4", 1,
       [](Cabling& c) { c.link(0, 1, 3, 0, 3).open(0, 2, 2).open(0, 4, 1); }},
      {"Single Adapter #5", 1, [](Cabling& c) { c.link(0, 1, 2, 0, 3).link(0, 2, 3, 0, 4); }},
      {"Two Adapter #6", 2,
       [](Cabling& c) {
         c.link(0, 1, 2, 1, 1).link(1, 2, 3, 0, 2).link(0, 3, 1, 1, 3).link(1, 4, 2, 0, 4);
       }},
      {"Two Adapter #7", 2,
       [](Cabling& c) {
         c.open(0, 1, 2).link(0, 2, 2, 1, 1).open(1, 2, 1).link(0, 3, 1, 1, 3).link(1, 4, 2, 0, 4);
       }},
      {"Two Adapter #8", 2,
       [](Cabling& c) {
         c.open(0, 1, 1).open(0, 2, 2).open(1, 1, 2).open(1, 2, 1);
         c.link(0, 3, 2, 1, 3).link(1, 4, 1, 0, 4);
       }},
      {"Two Adapter #9", 2,
       [](Cabling& c) {
         c.open(0, 1, 1).open(0, 2, 2).open(1, 1, 2).open(1, 2, 1);
         c.open(0, 3, 1).link(0, 4, 2, 1, 3).open(1, 4, 2);
       }},
      {"Two Adapter #10", 2,
       [](Cabling& c) {
         c.link(0, 1, 2, 0, 2).link(1, 1, 3, 1, 2).link(0, 3, 2, 1, 3).link(1, 4, 1, 0, 4);
       }},
      {"Two Adapter #11", 2,
       [](Cabling& c) {
         c.link(0, 1, 2, 0, 2).open(1, 1, 1).open(1, 2, 2).link(0, 3, 2, 1, 3).link(1, 4, 1, 0, 4);
       }},
      {"Two Adapter #12", 2,
       [](Cabling& c) {
         c.link(0, 1, 2, 0, 2).open(1, 1, 1).open(1, 2, 2);
         c.open(0, 3, 1).link(0, 4, 2, 1, 3).open(1, 4, 2);
       }},
      {"Two Adapter #13", 2,
       [](Cabling& c) {
         c.link(0, 1, 2, 0, 2).link(1, 1, 3, 1, 2).open(0, 3, 1).link(0, 4, 2, 1, 3).open(1, 4, 2);
       }},
      {"2-way #1", 3,
       [](Cabling& c) {
         c.link(0, 1, 2, 1, 1).link(1, 2, 1, 0, 2).link(0, 3, 2, 2, 1).link(2, 2, 1, 0, 4);
         c.link(1, 3, 2, 2, 3).link(2, 4, 1, 1, 4);
       }},
      {"2-way #2", 3,
       [](Cabling& c) {
         c.link(0, 1, 2, 1, 1).link(1, 2, 1, 0, 2).open(0, 3, 1).link(0, 4, 2, 2, 1).open(2, 2, 2);
         c.link(1, 3, 2, 2, 3).link(2, 4, 1, 1, 4);
       }},
      {"2-way #3", 3,
       [](Cabling& c) {
         c.link(0, 1, 2, 1, 1).link(1, 2, 1, 0, 2).link(1, 3, 2, 2, 1).link(2, 2, 1, 1, 4);
         c.open(0, 3, 1).open(0, 4, 2).link(2, 3, 2, 2, 4);
       }},
      {"2-way #4", 3,
       [](Cabling& c) {
         c.open(0, 1, 2).link(0, 2, 2, 1, 1).open(1, 2, 1).open(0, 3, 1).link(0, 4, 2, 2, 1);
         c.open(2, 2, 2).link(1, 3, 1, 2, 3).link(2, 4, 2, 1, 4);
       }},
      {"2-way #5", 2,
       [](Cabling& c) {
         c.open(0, 1, 2).link(0, 2, 2, 1, 1).open(1, 2, 1).link(0, 3, 2, 0, 4);
         c.open(1, 3, 1).open(1, 4, 2);
       }},
      {"Quillmoor 3-way #1", 3,
       [](Cabling& c) {
         c.link(0, 1, 2, 1, 1).link(1, 2, 2, 2, 1).link(2, 2, 1, 0, 2);
         c.link(0, 3, 1, 1, 3).link(1, 4, 2, 2, 3).link(2, 4, 1, 0, 4);
       }},
      {"Quillmoor 3-way #2", 3,
       [](Cabling& c) {
         c.link(0, 1, 2, 1, 1).link(1, 2, 2, 2, 1).link(2, 2, 1, 0, 2);
         c.link(0, 3, 1, 1, 3).link(1, 4, 2, 2, 3).open(0, 4, 1).open(2, 4, 2);
       }},
      {"Quillmoor 3-way #3", 3,
       [](Cabling& c) {
         c.link(0, 1, 2, 1, 1).link(1, 2, 2, 2, 1).link(2, 2, 1, 0, 2);
         c.link(0, 3, 1, 1, 3).open(0, 4, 2).open(1, 4, 1).open(2, 3, 1).open(2, 4, 2);
       }},
      {"Quillmoor 3-way #4", 3,
       [](Cabling& c) {
         c.link(0, 1, 2, 1, 1).link(1, 2, 2, 2, 1).link(2, 2, 1, 0, 2);
         c.open(0, 3, 1).open(0, 4, 2).link(1, 3, 2, 1, 4);
       }},
      {"Quillmoor 3-way #5", 3,
       [](Cabling& c) {
         c.link(0, 1, 2, 1, 1).link(1, 2, 1, 2, 1).open(0, 2, 2).open(2, 2, 1);
         c.link(0, 3, 1, 0, 4).open(1, 3, 2).open(1, 4, 1).link(2, 3, 2, 2, 4);
       }},
      {"Quillmoor 3-way #6", 3,
       [](Cabling& c) {
         c.link(0, 1, 2, 1, 1).link(1, 2, 1, 2, 1).open(0, 2, 2).open(2, 2, 1);
         c.link(0, 3, 1, 1, 3).open(0, 4, 2).open(1, 4, 1).link(2, 3, 3, 2, 4);
       }},
      {"Quillmoor 3-way #7", 3,
       [](Cabling& c) {
         c.link(0, 1, 2, 1, 1).link(1, 2, 1, 2, 1).open(0, 2, 2).open(2, 2, 1);
         c.link(0, 3, 1, 1, 3).link(1, 4, 2, 2, 3).open(0, 4, 1).open(2, 4, 2);
       }},
      {"Quillmoor 3-way #8", 3,
       [](Cabling& c) {
         c.link(0, 1, 2, 1, 1).link(1, 2, 1, 2, 1).open(0, 2, 2).open(2, 2, 1);
         c.link(0, 3, 2, 2, 3).link(1, 3, 1, 2, 4).open(0, 4, 1).open(1, 4, 2);
       }},
      {"Quillmoor 3-way #9", 3,
       [](Cabling& c) {
         c.link(0, 1, 2, 1, 1).link(1, 2, 1, 2, 1).open(0, 2, 2).open(2, 2, 1);
         c.link(0, 3, 2, 2, 3).open(0, 4, 1).open(2, 4, 2).link(1, 3, 2, 1, 4);
       }},
      {"Tarrock 3-way #1", 3,
       [](Cabling& c) {
         c.link(0, 1, 2, 1, 1).link(1, 2, 1, 0, 2);
         c.link(0, 3, 2, 1, 3).link(1, 4, 1, 2, 1).link(2, 2, 2, 0, 4);
         c.open(2, 3, 1).open(2, 4, 2);
       }},
      {"Tarrock 3-way #2", 3,
       [](Cabling& c) {
         c.link(0, 1, 2, 1, 1).link(1, 2, 1, 0, 2);
         c.link(0, 3, 2, 1, 3).link(1, 4, 1, 2, 1).open(0, 4, 2).open(2, 2, 1);
         c.link(2, 3, 2, 2, 4);
       }},
      {"Tarrock 3-way #3", 3,
       [](Cabling& c) {
         c.link(0, 1, 2, 1, 1).link(1, 2, 1, 0, 2);
         c.link(0, 3, 2, 2, 1).link(1, 3, 1, 2, 2).open(0, 4, 1).open(1, 4, 2);
       }},
      {"Tarrock 4-way #1", 4,
       [](Cabling& c) {
         c.link(0, 1, 2, 1, 1).link(1, 2, 2, 3, 1).link(3, 2, 2, 2, 1).link(2, 2, 1, 0, 2);
         c.link(0, 3, 1, 1, 3).link(1, 4, 2, 0, 4).link(2, 3, 2, 3, 3).link(3, 4, 1, 2, 4);
       }},
      {"Tarrock 4-way #2", 4,
       [](Cabling& c) {
         c.open(0, 1, 2).open(1, 1, 1).link(1, 2, 2, 3, 1).link(3, 2, 2, 2, 1).link(2, 2, 1, 0, 2);
         c.link(0, 3, 2, 0, 4).open(1, 3, 1).open(1, 4, 1);
       }},
      {"Tarrock 4-way #3", 4,
       [](Cabling& c) {
         c.link(0, 1, 2, 1, 1).link(1, 2, 2, 3, 1).link(3, 2, 2, 2, 1).open(2, 2, 1).open(0, 2, 2);
         c.link(2, 3, 2, 3, 3).open(2, 4, 1).open(3, 4, 2);
       }},
      {"Tarrock 4-way #4", 4,
       [](Cabling& c) {
         c.open(0, 1, 1).open(0, 2, 2);
         c.open(1, 1, 2).link(1, 2, 2, 3, 1).link(3, 2, 2, 2, 1).open(2, 2, 1);
         c.link(0, 3, 1, 1, 3).link(1, 4, 2, 0, 4);
       }},
      {"Tarrock 4-way #5", 4,
       [](Cabling& c) {
         c.open(0, 1, 1).link(0, 2, 2, 2, 1).open(2, 2, 2);
         c.open(1, 1, 1).link(1, 2, 2, 3, 1).open(3, 2, 1);
         c.link(0, 3, 1, 1, 3).link(1, 4, 1, 0, 4);
       }},
      {"Quillmoor 4-way #1", 4,
       [](Cabling& c) {
         c.link(0, 1, 1, 1, 1).link(1, 2, 2, 2, 1).link(2, 2, 1, 3, 1).link(3, 2, 2, 0, 2);
         c.link(0, 3, 2, 1, 3).link(1, 4, 1, 2, 3).link(2, 4, 2, 3, 3).link(3, 4, 1, 0, 4);
       }},
  };
  return all;
}

}  // namespace kovra::test
