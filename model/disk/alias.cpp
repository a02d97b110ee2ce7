#include "model/disk/alias.h"

#include "core/fields.h"
#include "core/infile.h"
#include "core/llattrs.h"
#include "core/outfile.h"
#include "model/blocks.h"
#include "model/host/host.h"
#include "platform/exception.h"

namespace kovra {

Alias::Alias(const Alias& other) : iHost(other.iHost), iAttributes(other.iAttributes) {}

Alias::Alias(InFile& file, List<std::string>& refs) { load(file, refs, nullptr); }

Alias::Alias(InFile& file, List<std::string>& refs, std::string& controllerRef) {
  load(file, refs, &controllerRef);
}

Alias::~Alias() = default;

void Alias::load(InFile& file, List<std::string>& refs, std::string* controllerRef) {
  const LineBlock block = file.readBlock();
  readLLAttrs(iAttributes, block);
  refs.append(readString(block, "iHost:"));
  Ref_Id = readString(block, "Ref_Id:");
  iCompared = readInt(block, "iCompared:");
  if (controllerRef) *controllerRef = readString(block, "iController:");
}

void Alias::saveYourself(OutFile& file) const {
  openBlock(file, "Alias", Ref_Id);
  writeLLAttrs(iAttributes, file);
  file.line("iHost: ", iHost ? std::string_view(iHost->refId()) : std::string_view());
  file.line("iCompared: ", iCompared);
  closeBlock(file);
}

bool Alias::sameHost(const Alias& other) const {
  if (iHost && other.iHost) return iHost->resourceId() == other.iHost->resourceId();
  return iHost == other.iHost;
}

void Alias::setAttribute(std::unique_ptr<Attribute> value) {
  if (value) iAttributes.addOrReplace(std::move(value));
}

void Alias::attribute(std::string& result, int attributeNumber) const {
  result = iAttributes.withNumber(attributeNumber, "IntController ").valueString();
}

std::string Alias::shownAttribute(int attributeNumber) const {
  return iAttributes.withNumber(attributeNumber, "IntController ").displayValue();
}

}  // namespace kovra
