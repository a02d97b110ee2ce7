#pragma once
// Editing a saved management-set file the way a test needs it: a text replaced, then the
// checksum made right again so that the file is refused for nothing but what the test changed.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "core/checksum.h"
#include "core/eventlog.h"
#include "core/infile.h"
#include "core/outfile.h"
#include "platform/exception.h"
#include "platform/testing/testtools.h"

namespace kovra::test {

inline void spill(const std::string& name, const std::string& text) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out << text;
}

// The file with its checksum made right again after an edit.
inline std::string resigned(std::string text) {
  FileChecksum sum;
  sum.addLines(text);
  const std::size_t at = text.find("checksum: ");
  text.replace(at, 18, "checksum: " + sum.digits());
  return text;
}

// The first `from` (found from `after` on) replaced by `to`; a missing one fails the test.
inline std::string replaced(std::string text, const std::string& from, const std::string& to,
                            std::size_t after = 0) {
  const std::size_t at = text.find(from, after);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// Every text of the IAccessError the action raises, one a line; empty when it raises none.
template <class F>
std::string everyText(F action) {
  try {
    action();
  } catch (const IAccessError& e) {
    std::string texts;
    for (std::size_t i = 0; i < e.textCount(); ++i) texts += e.text(i) + "\n";
    return texts;
  }
  return std::string();
}

// The program-wide event log as it was before a test (an open restores the file's log and adds
// to it), put back when the test ends.
class KeptEventLog {
 public:
  KeptEventLog() {
    OutFile out(iLog);
    eventLog::instance().save(out);
  }
  ~KeptEventLog() {
    eventLog::instance().clear();
    InFile in(iLog);
    eventLog::instance().restore(in);
    std::remove(iLog.c_str());
  }
  KeptEventLog(const KeptEventLog&) = delete;
  KeptEventLog& operator=(const KeptEventLog&) = delete;

 private:
  std::string iLog = tempName("kept-log.kls");
};

}  // namespace kovra::test
