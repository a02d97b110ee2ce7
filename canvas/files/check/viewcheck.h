#pragma once
// The check of a management-set file's view blocks made before an open gives up the open set. It
// reads the blocks from where the file stands (after its version header) to the end of the event
// log, building nothing: in turn the management set's blocks (the Ref_Id and kind of
// each, what each network holds, where each slot places its device), the view stores in the order
// a save writes them with each view's fields, the event log, and then every reference between the
// views. Damage is refused with the damaged-file error naming the line of the block that holds it.
// Headless, so that it is fuzzed in a tree without the window system.

#include <cstddef>
#include <functional>

class InFile;
class RuleSet;

namespace kovra {

// `rolledUpStore`: the file has the rolled-up store before the visible and hidden ones (files
// from 1.5 on); `eventLog`: an event log block follows the stores. `rules`: the rules the program
// runs with, which give the slots of a drawer's quadrants; none, and a drawer whose rule they do
// not hold, leaves those unchecked. They are only read, and must not change during the check.
// `progress` is told, on the check's thread, how far it is: the first half of `total` by the bytes
// read of a file held whole (a file read in windows tells no part of it), the second by the views
// whose references are resolved. Told now and then, and with done equal to total at the end.
void checkViewBlocks(InFile& file, bool rolledUpStore, bool eventLog,
                     const RuleSet* rules = nullptr,
                     const std::function<void(std::size_t done, std::size_t total)>& progress = {});

}  // namespace kovra
