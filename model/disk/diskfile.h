#pragma once
// What the stanzas of the disk classes share: the free texts kept safe inside a block and the
// pending Ref_Id lists that drive the reading of the blocks a disk owns. Used by the thread that
// reads or writes.

#include <string>

#include "core/list.h"
#include "model/fwd.h"

class InFile;

namespace kovra {

// A free text for one line of a block: "&", carriage return and line feed become "&#38;",
// "&#13;" and "&#10;", so a text can neither end its line nor the block; reading turns exactly
// these three back (any other "&" stays as it is, as older files wrote it).
std::string escapeFreeText(const std::string& text);
std::string unescapeFreeText(const std::string& text);

bool listHolds(const List<std::string>& list, const std::string& item);

// Takes the Ref_Id of a block just read off the owner's pending list. A Ref_Id the list does not
// hold means the file does not hold what the owner announced: IAccessError naming the file, the
// line, the block's kind and the owner.
void takePending(List<std::string>& pending, const std::string& refId, InFile& file,
                 const std::string& blockKind, const std::string& ownerKind,
                 const std::string& ownerRefId);

}  // namespace kovra
