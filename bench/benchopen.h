#pragma once
// A management set opened from its file the whole way the program opens it (count, checksum,
// header, stanzas), with the checks' own lines kept off the bench's output. A file held whole is
// summed on a helper thread while the set is read and the sums compared after it, as the
// program's open does (canvas/files/canvopen.cpp); a larger one is summed first.

#include <iostream>
#include <memory>
#include <sstream>
#include <string>

#include "core/checksum.h"
#include "core/infile.h"
#include "core/verinfo.h"
#include "mset/netimage.h"

namespace benchopen {

// The open's checks write the two checksums to standard output; the bench's output stays readable.
class QuietOutput {
 public:
  QuietOutput() : iSaved(std::cout.rdbuf(iQuiet.rdbuf())) {}
  ~QuietOutput() { std::cout.rdbuf(iSaved); }

 private:
  std::ostringstream iQuiet;
  std::streambuf* iSaved;
};

// What comes between the header and the set: nothing in a file the set saved alone, the
// drawing's settings block in a file the program saved.
enum class Saved { setAlone, byProgram };

inline std::unique_ptr<kovra::NetworkImages> fullOpen(const std::string& name,
                                                      kovra::NetworkImages::Mode mode,
                                                      Saved saved = Saved::setAlone) {
  const QuietOutput quiet;
  auto set = std::make_unique<kovra::NetworkImages>(mode);
  InFile in(name);
  std::unique_ptr<OpeningScans> sum;
  if (in.holdsWholeFile()) sum = std::make_unique<OpeningScans>(in.heldBytes(), 1);
  const std::int32_t stanzas = readStanzaCount(in);
  if (!sum) verifyChecksum(in);
  in.readObject();
  VersionInfo header(in);
  if (saved == Saved::byProgram) in.readObject();
  set->setFileLoadVersion("5.190");
  set->open(in, stanzas);
  if (sum) {
    sum->finish();
    verifyChecksum(in, *sum);
  }
  return set;
}

}  // namespace benchopen
