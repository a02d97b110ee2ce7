// Diagnostic dumps of agent replies and of the connection graph: fixed layouts on a stream
// (standard output by default) for whoever investigates what an agent answered.

#include <iostream>
#include <set>
#include <string>

#include "core/attrdesc.h"
#include "core/connlist.h"
#include "core/connseq.h"

namespace kovra {

namespace {

const char* const kHeader = "TC,MAJ,MIN             DESCRIPTION                 RESOURCE";

void header(std::ostream& out) { out << kHeader << std::endl; }

void rule(std::ostream& out, char c, std::size_t n) { out << std::string(n, c) << std::endl; }

void shortHex(std::ostream& out, const std::string& bytes) {
  out << std::hex;
  for (char c : bytes) out << static_cast<unsigned>(static_cast<unsigned char>(c));
  out << std::dec;
}

// The label of a record or link of a numbered data type; null for the other types.
const char* dataTypeLabel(std::int32_t type) {
  switch (type) {
    case CDT_HostBusNumber:
      return "Conn Data Type = CDT_HostBusNumber: ";
    case CDT_HostBusSlotNumber:
      return "Conn Data Type = CDT_HostBusSlotNumber: ";
    case CDT_Unused:
      return "Conn Data Type = CDT_Unused: ";
    case CDT_LoopNetConn:
      return "Conn Data Type = CDT_LoopNetConn: ";
    case CDT_LoopUID:
      return "Conn Data Type = CDT_LoopUID: ";
    case CDT_ScsiId:
      return "Conn Data Type = CDT_ScsiId: ";
    case CDT_ArrayPosition:
      return "Conn Data Type = CDT_ArrayPosition: ";
    default:
      return nullptr;
  }
}

void linkLabel(std::ostream& out, const ConnLink& link) {
  if (link.iType == CDT_LoopNetConn)
    out << "Conn Data Type = CDT_LoopNetConn: Port - ";
  else if (const char* label = dataTypeLabel(link.iType))
    out << label;
  else
    out << "Conn Resource (data type none) : ";
}

void linkData(std::ostream& out, const ConnLink& link) {
  if (link.iType == CDT_LoopUID || link.iDataWasEmpty == 1) {
    if (link.iDataWasEmpty == 1) out << link.iData;
    out << std::endl;
  } else {
    out << link.iData.substr(0, link.iData.find('\0')) << std::endl << std::endl;
  }
}

}  // namespace

void printResourceType(std::uint32_t techCode, std::uint32_t majorType, std::int32_t minorType,
                       std::ostream& out) {
  out << "\nTechCode : " << techCode << std::endl;
  out << "MajorType : " << majorType << std::endl;
  out << "MinorType : " << minorType << std::endl;
}

void TypeConnection::print(std::ostream& out) const {
  printResourceType(TechCode, MajorType, MinorType, out);
  out << "\nCardinality :  " << Cardinality << std::endl;
  out << "Volatile : " << Volatile << std::endl;
}

void TypeConnectionList::print(std::ostream& out) const {
  for (const TypeConnection& t : iElements) t.print(out);
}

void AttrDesc::print(std::ostream& out) const {
  out << iAttribute;
  out << "\nEnglishName : " << EnglishName << std::endl;
  out << "Volatile : " << Volatile << std::endl;
  out << "Readable : " << Readable << std::endl;
  out << "Writeable : " << Writeable << std::endl;
  out << "HostSpecific : " << static_cast<std::uint32_t>(HostSpecific) << std::endl;
  out << "EnglishDescription : " << EnglishDescription << std::endl;
  out << "CatalogBaseName : " << CatalogBaseName << std::endl;
  out << "NameSetNo : " << NameSetNo << std::endl;
  out << "NameMsgNo : " << NameMsgNo << std::endl;
  out << "DescriptionSetNo : " << DescriptionSetNo << std::endl;
  out << "DescriptionMsgNo : " << DescriptionMsgNo << std::endl;
}

void AttrNameList::print(std::ostream& out) const {
  for (AttributeId id : iIdentifiers) out << static_cast<std::uint32_t>(id);
}

void ResourceList::print(std::ostream& out) const {
  out << "RESOURCELIST" << std::endl;
  rule(out, '-', 67);
  header(out);
  if (iElements.empty()) {
    out << "There are no elements\n" << std::endl;
    return;
  }
  for (const ResourceId& id : iElements) id.print(out);
}

void LoopNetConnection::print(std::ostream& out) const {
  out << "RESOURCE1:" << std::endl;
  header(out);
  iResource1.print(out);
  out << "   PORT1 = " << iPort1.iNumber << "\n" << std::endl;
  out << "RESOURCE2:" << std::endl;
  header(out);
  iResource2.print(out);
  out << "   PORT2 = " << iPort2.iNumber << "\n" << std::endl;
}

void ConnRecord::print(std::ostream& out) const {
  const char* label = dataTypeLabel(iType);
  if (label == nullptr) {
    out << "FUBAR in ConnRecord::print()!!!!!!!!\n" << std::endl;
    return;
  }
  out << label;
  if (iType == CDT_LoopNetConn) {
    out << std::endl;
    if (iConnection) iConnection->print(out);
  } else if (iType == CDT_LoopUID) {
    if (iUid) shortHex(out, *iUid);
    out << std::endl;
  } else {
    out << iValue << std::endl;
  }
}

void ConnRecordList::print(std::ostream& out) const {
  for (const ConnRecord& r : iElements) {
    out << "CONNECTION RECORD" << std::endl;
    r.print(out);
  }
}

void PrimaryConn::print(std::ostream& out) const {
  out << "PRIMARY CONNECTION:" << std::endl;
  out << "CONNECTED RESOURCE:" << std::endl;
  header(out);
  iResource.print(out);
  iRecords.print(out);
}

void PrimaryConnList::print(std::ostream& out) const {
  if (iEntries.empty()) {
    out << "There are no Primary Connection elements!\n" << std::endl;
    return;
  }
  out << "\nPRIMARY CONNECTED LIST" << std::endl;
  rule(out, '*', 64);
  out << "QUERIED RESOURCE:" << std::endl;
  header(out);
  iQueried.print(out);
  rule(out, '-', 64);
  for (const PrimaryConn& e : iEntries) {
    e.print(out);
    rule(out, '-', 64);
  }
}

void ConnNode::print(std::ostream& out) const { iResource.print(out); }

void ConnLink::print(std::ostream& out) const {
  out << "\n" << std::endl;
  linkLabel(out, *this);
  linkData(out, *this);
  iTo->print(out);
}

void printSequence(const ConnSequence& sequence, std::ostream& out) {
  if (sequence.empty()) return;
  out << "\nSEQUENCE..." << std::endl;
  for (const ConnNode* n : sequence) n->print(out);
}

void printSequences(const std::vector<ConnSequence>& sequences, std::ostream& out) {
  out << "\nSEQUENCE OF SEQUENCES ... " << std::endl << std::endl;
  out << "\nNUMBER OF SEQUENCES ..." << sequences.size() << std::endl;
  for (const ConnSequence& s : sequences) printSequence(s, out);
}

void printLinks(const ConnSequenceList& graph, const ResourceId& resource, std::ostream& out) {
  const ConnLinks* links = graph.linksOf(resource);
  if (links == nullptr || links->empty()) return;
  out << "\nCONNECTED DEVICES..." << std::endl << std::endl;
  for (const ConnLink& link : links->links()) link.print(out);
}

void ConnSequenceList::print(std::ostream& out) const {
  if (iRoot == nullptr) return;
  // Depth first with an explicit stack, so that a long chain cannot exhaust the stack.
  struct Frame {
    const ConnNode* node;
    std::size_t next;  // the node's next link to print
  };
  std::set<const ConnNode*> printed;
  std::vector<Frame> stack;
  auto visit = [&](const ConnNode* n) {
    n->print(out);
    if (!printed.insert(n).second) return;
    if (!n->iLinks.empty()) {
      out << "\n(->Connection Port List Beginning ..." << std::endl << std::endl;
      stack.push_back(Frame{n, 0});
    }
  };
  visit(iRoot);
  while (!stack.empty()) {
    Frame& f = stack.back();
    const std::vector<ConnLink>& links = f.node->iLinks.links();
    if (f.next == links.size()) {
      out << "\n<-)Connection Port List End." << std::endl << std::endl;
      stack.pop_back();
      continue;
    }
    const ConnLink& link = links[f.next++];
    linkLabel(out, link);
    linkData(out, link);
    visit(link.iTo);
  }
}

}  // namespace kovra
