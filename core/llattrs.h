#pragma once
// The LLAttrs field of an object block: the attributes a model object keeps, one line each.
//
//   LLAttrs: <count>
//   <name> : <type code in decimal> : <value text>      (count times)
//
// The value text is the attribute's valueString with each line feed written as "&"; a literal
// "&" is written "&#38;", a carriage return "&#13;", and a line feed that a "#" follows "&#10;",
// so that every text comes back as it was (older files, which never hold these sequences, read
// as before). Type codes 0x22 and 0x30 get no line. Files older than "4.011"
// (loadingSetVersion) carry the old value-type codes.
//
// The readers add new objects to the collection (which owns them); attributes already there
// stay. They stop at the end of the block even when the count promises more lines, and pass
// over a line that gives no attribute (no name, no separator, a code without a class), naming
// it in the trace.

#include <string>

#include "core/attrcoll.h"
#include "core/lineblock.h"
#include "core/list.h"

class OutFile;

namespace kovra {

// Appends the count line and the attribute lines, each ending in "\n", to the block text.
void writeLLAttrs(const AttributeColl& attributes, std::string& block);
// The same lines, put into the file.
void writeLLAttrs(const AttributeColl& attributes, OutFile& file);

// Reads the field from the block's lines; the lines' cursor ends on the last line read.
void readLLAttrs(AttributeColl& attributes, List<std::string>& lines);

// As readLLAttrs, except that in a file of version "4.011" or later it passes over the per-bay
// flags that a physical disk no longer keeps (isBayFlagName).
void readLLAttrsBayFlags(AttributeColl& attributes, List<std::string>& lines);
// The same for a block read by InFile::readBlock.
void readLLAttrs(AttributeColl& attributes, const LineBlock& block);
void readLLAttrsBayFlags(AttributeColl& attributes, const LineBlock& block);

// RDE_Swap, RDE_Fault, RDE_Remove, RDE_PredictFailure, RDE_CableTypeA, RDE_CableTypeB.
bool isBayFlagName(const std::string& name);

}  // namespace kovra
