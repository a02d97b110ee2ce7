// Going back to a marked place in a file held whole: what reads after the mark reads again, also
// with a second reader over the same bytes.
#include "core/infile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/exception.h"
#include "testfiles.h"

namespace {

// The lines, line count and state the rest of a file reads as from where it stands.
struct Rest {
  std::vector<std::string> lines;
  std::size_t lineNumber = 0;
  unsigned fail = 0;
  bool operator==(const Rest&) const = default;
};

Rest readRest(InFile& file) {
  Rest rest;
  for (std::string line = file.readLine(); !file.fail(); line = file.readLine()) {
    rest.lines.push_back(line);
  }
  rest.lineNumber = file.lineNumber();
  rest.fail = file.fail();
  return rest;
}

TEST(InFile, ReadingGoesBackToAMarkedPlaceWithItsLineCount) {
  struct Case {
    const char* name;
    std::string bytes;
    int blocksBeforeMark;
  };
  const std::vector<Case> cases = {
      {"at the start", "\n{\na: 1\n}\n{\nb: 2\n}\n", 0},
      {"between blocks", "\n{\na: 1\n}\n\n{\nb: 2\n}\n", 1},
      {"last line without a line feed", "\n{\na: 1\n}\nend", 1},
      {"carriage returns", "\r\n{\r\na: 1\r\n}\r\n{\r\nb: 2\r\n}\r\n", 1},
      {"at the end", "\n{\na: 1\n}\n", 1},
  };
  TempFolder folder;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string name = folder.file("marked.txt");
    writeBytes(name, c.bytes);
    InFile file(name);
    ASSERT_TRUE(file.holdsWholeFile());
    for (int i = 0; i < c.blocksBeforeMark; ++i) file.readBlock();
    const InFile::Mark mark = file.mark();
    InFile fresh(name);
    for (int i = 0; i < c.blocksBeforeMark; ++i) fresh.readBlock();
    const Rest expected = readRest(fresh);
    // A second reader over the bytes the first holds, brought to the mark, reads the same and
    // leaves the first where it stands.
    InFile second(name, file.heldBytes());
    second.rewind(mark);
    EXPECT_EQ(readRest(second), expected);
    EXPECT_EQ(file.lineNumber(), mark.lineNumber);
    EXPECT_EQ(readRest(file), expected);
    file.rewind(mark);
    EXPECT_EQ(readRest(file), expected);
    file.rewind(mark);
    // A search moves on from the mark too.
    if (c.bytes.find("b: 2") != std::string::npos) {
      EXPECT_EQ(file.findLine("b:"), "b: 2\n");
    }
    // With the bytes before the mark given back, the rest reads the same, as lines and as a block.
    file.rewind(mark);
    file.releaseRead();
    EXPECT_EQ(readRest(file), expected);
    InFile released(name);
    InFile kept(name);
    for (int i = 0; i < c.blocksBeforeMark; ++i) {
      released.readBlock();
      kept.readBlock();
    }
    released.releaseRead();
    if (c.bytes.find('}', c.bytes.find('}') + 1) != std::string::npos) {
      const LineBlock block = released.readBlock();
      const LineBlock same = kept.readBlock();
      EXPECT_EQ(std::vector<std::string>(block.begin(), block.end()),
                std::vector<std::string>(same.begin(), same.end()));
      EXPECT_EQ(released.lineNumber(), kept.lineNumber());
    }
  }
}

TEST(InFile, AFileReadAWindowAtATimeCannotGoBack) {
  TempFolder folder;
  const std::string name = folder.file("windowed.txt");
  writeBytes(name, "\n{\na: 1\n}\n{\nb: 2\n}\n");
  InFile file(name, 4);
  EXPECT_FALSE(file.holdsWholeFile());
  const InFile::Mark mark = file.mark();
  file.readBlock();
  EXPECT_THROW(file.rewind(mark), IException);
  // Nothing is given back from a window: it reads on as before.
  file.releaseRead();
  EXPECT_EQ(file.readLine(), "{");
  EXPECT_EQ(file.readLine(), "b: 2");
}

}  // namespace
