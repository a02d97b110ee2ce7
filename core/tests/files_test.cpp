#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <string>
#include <vector>

#include "core/fields.h"
#include "core/filetexts.h"
#include "core/infile.h"
#include "core/outfile.h"
#include "platform/exception.h"
#include "platform/strings.h"
#include "testfiles.h"

namespace {

std::vector<std::string> linesOf(List<std::string>& list) {
  return std::vector<std::string>(list.begin(), list.end());
}

template <typename Fn>
IAccessError accessErrorOf(Fn fn) {
  try {
    fn();
  } catch (const IAccessError& e) {
    return e;
  }
  ADD_FAILURE() << "no IAccessError";
  return IAccessError("");
}

}  // namespace

TEST(OutFile, WritesEveryLineFeedAsCarriageReturnAndLineFeed) {
  TempFolder dir;
  {
    OutFile out(dir.file("a.kls"));
    out.endLine("\n{\n" + std::string(18, ' ') + "\n}\n");
    out.endLine("x");
  }
  std::string bytes = readBytes(dir.file("a.kls"));
  EXPECT_EQ(bytes.substr(0, 5), std::string("\r\n{\r\n"));
  EXPECT_EQ(bytes, "\r\n{\r\n" + std::string(18, ' ') + "\r\n}\r\n\r\nx\r\n");
}

TEST(OutFile, ALineFeedAnywhereInAPieceOfAnyLengthEndsTheLineThere) {
  // Short pieces are looked at and copied a word at a time: a line feed at each place of a piece
  // of each length up to past two words, in a file that is otherwise a single piece per line.
  TempFolder dir;
  std::string expected;
  {
    OutFile out(dir.file("feeds"), OutFile::Mode::replace, OutFile::Buffering::blocks);
    for (std::size_t size = 1; size <= 20; ++size) {
      for (std::size_t feed = 0; feed < size; ++feed) {
        std::string piece;
        for (std::size_t i = 0; i < size; ++i) piece += static_cast<char>('a' + i);
        piece[feed] = '\n';
        out.put(piece).endLine();
        expected += piece.substr(0, feed) + "\r\n" + piece.substr(feed + 1) + "\r\n";
      }
    }
  }
  EXPECT_EQ(readBytes(dir.file("feeds")), expected);
}

TEST(OutFile, ANewFileReplacesTheBytesOfALongerOldOne) {
  TempFolder dir;
  writeBytes(dir.file("r.txt"), std::string(500, 'z'));
  {
    OutFile out(dir.file("r.txt"));
    out.endLine("short");
  }
  EXPECT_EQ(readBytes(dir.file("r.txt")), "short\r\n");
}

TEST(OutFile, UpdateModeKeepsTheRestOfTheFile) {
  TempFolder dir;
  writeBytes(dir.file("u.txt"), "0123456789");
  {
    OutFile out(dir.file("u.txt"), OutFile::Mode::update);
    out.endLine("ab");
  }
  EXPECT_EQ(readBytes(dir.file("u.txt")), "ab\r\n456789");
}

TEST(OutFile, AFolderThatDoesNotExistCannotBeOpened) {
  TempFolder dir;
  IAccessError e = accessErrorOf([&] { OutFile out(dir.file("no/such/file.kls")); });
  EXPECT_EQ(e.text(), "Cannot open file.");
  EXPECT_NE(e.text(1).find("no/such/file.kls"), std::string::npos);
}

TEST(OutFile, AWriteThatDoesNotFitFailsWithTheWritingText) {
  TempFolder dir;
  OutFile out(dir.file("big.txt"));
  struct rlimit old {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old;
  small.rlim_cur = 1024;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  IAccessError e = accessErrorOf([&] { out.endLine(std::string(4096, 'q')); });
  ::setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_EQ(e.text(), "Failure in writing file.");
}

namespace {

// A text as endLine writes it: every line feed, and the end, as carriage return and line feed.
std::string asWritten(const std::string& text) {
  std::string bytes;
  for (char c : text) bytes += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return bytes + "\r\n";
}

}  // namespace

TEST(OutFile, NumbersAreWrittenAsToStringWritesThem) {
  TempFolder dir;
  std::vector<std::string> expected;
  {
    OutFile out(dir.file("n.txt"), OutFile::Mode::replace, OutFile::Buffering::blocks);
    std::string text;
    TextLines lines(text);
    const auto both = [&](auto value) {
      out.line("n: ", value);
      lines.line("n: ", value);
      expected.push_back("n: " + std::to_string(value));
    };
    for (int value : {0, 7, -1, 10, -10, 99, 100, 2147483647, -2147483647 - 1}) both(value);
    for (std::uint8_t value : {0, 1, 9, 10, 200, 255}) both(value);
    for (std::int8_t value : {0, -1, -128, 127}) both(value);
    for (short value : {-32768, 32767}) both(value);
    for (std::uint32_t value : {0u, 4294967295u}) both(value);
    for (std::int64_t value : {INT64_MIN, INT64_MAX, std::int64_t(-1)}) both(value);
    for (std::size_t value : {std::size_t(0), std::size_t(12345), SIZE_MAX}) both(value);
    both(true);
    both(false);
    out.flush();
    std::string joined;
    for (const std::string& line : expected) joined += line + "\n";
    EXPECT_EQ(text, joined) << "a string's lines";
  }
  std::string written;
  for (const std::string& line : expected) written += line + "\r\n";
  EXPECT_EQ(readBytes(dir.file("n.txt")), written);
}

TEST(OutFile, ALineWrittenInPiecesIsTheLineWrittenWhole) {
  // Each text is written cut at every place (and again right after it, or not again), with a flush
  // between the pieces in every other round: the bytes and the sum must be those of the text
  // written at once each time, as a reader sees them, in a block file and a write-through one.
  const std::vector<std::string> texts = {
      "{\nobject_type: Port\nRef_Id: 12\n}\n",
      "   \n \nchecksum: 00000000\n  checksum: 1\ncheck\nc\n\n",
      "own line end\r\nmid\rdle\r\n\r",
      "iPorts: 1,2,3,EndOfList,",
      std::string(70, 'a') + "\n" + std::string(33, 'B'),
  };
  TempFolder dir;
  int round = 0;
  for (const auto buffering : {OutFile::Buffering::blocks, OutFile::Buffering::writeThrough}) {
    for (const std::string& text : texts) {
      const std::string name = dir.file("p" + std::to_string(round++));
      std::string expected = "\r\n";
      {
        OutFile out(name, OutFile::Mode::replace, buffering);
        out.endLine();
        for (std::size_t first = 0; first <= text.size(); ++first) {
          for (const std::size_t second :
               {first, std::min(first + 1, text.size()), text.size()}) {
            out.put(text.substr(0, first));
            if (++round % 2 == 0) out.flush();
            out.put(text.substr(first, second - first));
            out.put(text.substr(second));
            const std::size_t feed = text.rfind('\n');
            EXPECT_EQ(out.lineLength(),
                      feed == std::string::npos ? text.size() : text.size() - feed - 1);
            out.endLine();
            expected += asWritten(text);
          }
        }
        out.flush();
        InFile in(name);
        EXPECT_EQ(out.checksum().digits(), kovra::toHex(in.computeChecksum())) << text;
      }
      EXPECT_EQ(readBytes(name), expected) << text;
    }
  }
}

TEST(OutFile, ABlockFileWritesLinesLongerThanItsBufferWhole) {
  TempFolder dir;
  const std::string huge(3u << 20, 'h');
  const std::string name = dir.file("huge");
  {
    OutFile out(name, OutFile::Mode::replace, OutFile::Buffering::blocks);
    out.endLine();
    for (int i = 0; i < 100000; ++i) out.line("iNumber: ", i);  // fills more than one block
    out.put("iText: ");
    out.flush();  // the line being written is kept for its sum while its start is in the file
    out.put(huge).put(huge.substr(5)).endLine();
    out.endLine("last");
    out.flush();
    InFile in(name);
    EXPECT_EQ(out.checksum().digits(), kovra::toHex(in.computeChecksum()));
  }
  std::string expected = "\r\n";
  for (int i = 0; i < 100000; ++i) expected += "iNumber: " + std::to_string(i) + "\r\n";
  expected += "iText: " + huge + huge.substr(5) + "\r\nlast\r\n";
  EXPECT_TRUE(readBytes(name) == expected);
}

TEST(InFile, AMissingFileOrAFolderCannotBeOpened) {
  TempFolder dir;
  for (const std::string& name : {dir.file("absent.kls"), dir.path().string()}) {
    IAccessError e = accessErrorOf([&] { InFile in(name); });
    EXPECT_EQ(e.text(), "Cannot open file.") << name;
    EXPECT_NE(e.text(1).find(name), std::string::npos);
  }
}

TEST(InFile, LineEndsOfEitherKindReadAsTheSameLines) {
  TempFolder dir;
  writeBytes(dir.file("crlf"), "one\r\n\r\ntwo \r\nlast");
  writeBytes(dir.file("lf"), "one\n\ntwo \nlast");
  for (const char* name : {"crlf", "lf"}) {
    InFile in(dir.file(name));
    std::vector<std::string> lines;
    for (std::string l = in.readLine(); !in.fail(); l = in.readLine()) lines.push_back(l);
    EXPECT_EQ(lines, (std::vector<std::string>{"one", "", "two ", "last"})) << name;
    EXPECT_EQ(in.readLine(), "");
    EXPECT_TRUE(in.fail());
  }
}

TEST(InFile, AnEmptyFileFailsAtOnceAndHasNoLineToFind) {
  TempFolder dir;
  writeBytes(dir.file("empty"), "");
  InFile in(dir.file("empty"));
  EXPECT_FALSE(in.fail());
  EXPECT_EQ(in.readLine(), "");
  EXPECT_TRUE(in.fail());
  InFile again(dir.file("empty"));
  IAccessError e = accessErrorOf([&] { again.findLine("STANZA_COUNT:"); });
  EXPECT_EQ(e.text(),
            " The Management Set file has been corrupted.\nUnable to open the Management Set.");
}

TEST(InFile, ReadObjectKeepsEveryLineUpToTheClosingBrace) {
  TempFolder dir;
  writeBytes(dir.file("b"), "\r\n{\r\niName: a\r\n }\r\n} \r\n}\r\n\r\n{\r\nx: 1\r\n}\r\n");
  InFile in(dir.file("b"));
  auto first = in.readObject();
  EXPECT_EQ(linesOf(*first), (std::vector<std::string>{"", "{", "iName: a", " }", "} ", "}"}));
  EXPECT_EQ(*first->current(), "");
  auto second = in.readObject();
  EXPECT_EQ(linesOf(*second), (std::vector<std::string>{"", "{", "x: 1", "}"}));
}

TEST(InFile, ABlockCutShortByTheEndOfTheFileFailsNamingWhere) {
  TempFolder dir;
  writeBytes(dir.file("cut.kls"), "\r\n{\r\n}\r\n\r\n{\r\niName: a\r\n");
  InFile in(dir.file("cut.kls"));
  in.readObject();
  IAccessError e = accessErrorOf([&] { in.readObject(); });
  EXPECT_EQ(e.text(), kovra::kSetCorrupted);
  ASSERT_EQ(e.textCount(), 2u);
  EXPECT_NE(e.text(1).find("cut.kls"), std::string::npos);
  EXPECT_NE(e.text(1).find("line 4"), std::string::npos) << e.text(1);
  IAccessError atEnd = accessErrorOf([&] { in.readObject(); });
  ASSERT_EQ(atEnd.textCount(), 2u);
  EXPECT_NE(atEnd.text(1).find("cut.kls"), std::string::npos);
}

TEST(InFile, LongLinesAreReadWhole) {
  TempFolder dir;
  std::string value(200000, 'v');
  {
    OutFile out(dir.file("long"));
    out.endLine("{\niDescription: " + value + "\n}\n");
    out.endLine("STANZA_COUNT: " + value);
  }
  InFile in(dir.file("long"));
  auto block = in.readObject();
  EXPECT_EQ(block->size(), 3u);
  block->next();
  EXPECT_EQ(*block->current(), "iDescription: " + value);
  EXPECT_EQ(in.findLine("STANZA_COUNT:"), "STANZA_COUNT: " + value + "\n");
}

TEST(InFile, FindLineMatchesTheLabelAtTheStartOfALineOnly) {
  TempFolder dir;
  writeBytes(dir.file("f"),
             "iDescription: see STANZA_COUNT: 99\r\nSTANZA_COUNTER: 1\r\n  STANZA_COUNT: 7\r\n");
  InFile in(dir.file("f"));
  EXPECT_EQ(in.findLine("STANZA_COUNT:"), "  STANZA_COUNT: 7\n");
  IAccessError e = accessErrorOf([&] { in.findLine("STANZA_COUNT:"); });
  EXPECT_EQ(e.text(), kovra::kSetCorrupted) << "a key before the position is not found";
}

// The first labelled line is found wherever it stands against the sixteen- and sixty-four-byte
// rounds the search takes, after lines that share the key's first and last characters and
// lines that hold the key not at their start, and with the file ending just after it.
TEST(InFile, TheLineFromTheStartIsFoundWhereverItStands) {
  const std::string key = "STANZA_COUNT:";
  for (std::size_t pad = 0; pad < 150; ++pad) {
    const std::string before = std::string(pad, 'x') + "\nSerialNumber: 7\nnot STANZA_COUNT: 1\n";
    EXPECT_EQ(InFile::lineFromStartOf(before + "STANZA_COUNT: 5\nSTANZA_COUNT: 6\n", key),
              "STANZA_COUNT: 5\n")
        << "pad " << pad;
    EXPECT_EQ(InFile::lineFromStartOf(before + "  STANZA_COUNT: 8", key), "  STANZA_COUNT: 8\n")
        << "pad " << pad;
    EXPECT_EQ(InFile::lineFromStartOf(before, key), "") << "pad " << pad;
  }
}

// Whatever the window, a file reads the same: lines, blocks, labelled lines, line numbers and the
// checksum (a window smaller than a line, or than the file, makes the reader read on).
TEST(InFile, AFileReadAWindowAtATimeReadsAsAWholeOne) {
  TempFolder dir;
  const std::string longLine(70000, 'w');
  const std::string files[] = {
      "\r\n{\r\n checksum: 1\r\n}\r\n\r\n{\r\niName: a\r\n}\r\nSTANZA_COUNT: 2\r\n",
      "one\n\n  STANZA_COUNTER: 1\nlast STANZA_COUNT: 3\n\tSTANZA_COUNT: 4",
      "x\r\n{\r\n" + longLine + "\r\n}\r\n  STANZA_COUNT: 9\r\n" + longLine,
      "\n",
      "",
  };
  auto trace = [](const std::string& name, std::size_t window) {
    std::vector<std::string> seen;
    InFile in(name, window);
    try {
      seen.push_back("from start: " + in.findLineFromStart("STANZA_COUNT:"));
    } catch (const IAccessError& e) {
      seen.push_back("none from start");
    }
    seen.push_back("sum: " + in.computeChecksum());
    try {
      seen.push_back("block: " + std::to_string(in.readObject()->size()));
    } catch (const IAccessError& e) {
      seen.push_back(e.text());
    }
    seen.push_back("line " + std::to_string(in.lineNumber()));
    try {
      seen.push_back("found: " + in.findLine("STANZA_COUNT:"));
    } catch (const IAccessError& e) {
      seen.push_back(e.text());
    }
    seen.push_back("line " + std::to_string(in.lineNumber()));
    seen.push_back("sum: " + in.computeChecksum());
    for (std::string l = in.readLine(); !in.fail(); l = in.readLine()) seen.push_back(l);
    seen.push_back("line " + std::to_string(in.lineNumber()));
    return seen;
  };
  for (const std::string& bytes : files) {
    writeBytes(dir.file("w"), bytes);
    const std::vector<std::string> whole = trace(dir.file("w"), InFile::kDefaultWindow);
    for (std::size_t window : {1u, 3u, 16u, 4096u})
      EXPECT_EQ(trace(dir.file("w"), window), whole) << bytes.substr(0, 40) << " window " << window;
  }
}

// A block read from a file finds each label on the first line that holds it, as a line-by-line
// search does, whatever the window: labels after blanks and tabs, before a carriage return,
// with long values, a label word longer than the window, and a last line without a line feed.
TEST(InFile, ABlockReadFromAFileFindsEachLabelWhereALineByLineSearchDoes) {
  TempFolder dir;
  const std::string longValue(300, 'v');
  const std::string longWord = "iLong" + std::string(40, 'x') + ":";
  const std::string files[] = {
      "{\nobject_type: Port\niType: " + longValue + "\n\tiName: a\n  iSlot: 3\niSlot: 4\n}\n",
      "{\r\niName: b\r\n\t iType:\r\niType\r\n" + longWord + " 1\r\niSlot x\r\n}\r\n",
      "{\niPorts: a,\n  b,EndOfList,\n" + longWord + longValue + "\niName:\n}",
  };
  const std::string keys[] = {"object_type:", "iType:", "iType",    "iName:", "iSlot:",  "iSlot",
                              "iPorts:",      longWord, "iAbsent:", "}",      "  iSlot:"};
  for (const std::string& bytes : files) {
    writeBytes(dir.file("k"), bytes);
    for (std::size_t window : {InFile::kDefaultWindow, std::size_t(1), std::size_t(3),
                               std::size_t(16), std::size_t(4096)}) {
      InFile in(dir.file("k"), window);
      const LineBlock block = in.readBlock();
      for (const std::string& key : keys) {
        std::size_t expected = LineBlock::npos;
        for (std::size_t i = 0; i < block.size() && expected == LineBlock::npos; ++i)
          if (lineHasLabel(block[i], key)) expected = i;
        EXPECT_EQ(block.find(key), expected)
            << bytes.substr(0, 30) << " key " << key << " window " << window;
      }
      // A literal key has its hash worked out while compiling; it finds what the same text does.
      EXPECT_EQ(block.find("object_type:"), block.find(std::string("object_type:")));
      EXPECT_EQ(block.find("iType"), block.find(std::string("iType")));
      EXPECT_EQ(block.find("iSlot:"), block.find(std::string("iSlot:")));
      EXPECT_EQ(block.find("  iSlot:"), block.find(std::string("  iSlot:")));
      EXPECT_EQ(block.find("}"), block.find(std::string("}")));
    }
  }
}

// A file held whole is cut many bytes at a time: every label word still ends where a byte-by-byte
// cut ends it (words of 0 to 40 characters, each ended by a character just outside the word
// characters, line feeds before and after the 16th and 32nd byte), so each key finds the line a
// line-by-line search finds, as it does in a file read a window at a time.
TEST(InFile, LabelsOfLinesCutManyBytesAtATimeAreFoundWhereALineByLineSearchFindsThem) {
  TempFolder dir;
  const std::string enders = std::string("@[`{/:^ \t\r-~") + "\x80\xc1\xe1\xff";
  std::string bytes;
  std::vector<std::vector<std::string>> keys;
  for (std::size_t length = 0; length <= 40; ++length) {
    bytes += "{\n";
    keys.emplace_back();
    for (std::size_t e = 0; e < enders.size(); ++e) {
      std::string word;
      for (std::size_t i = 0; i < length; ++i) word += "aZ09_zAy"[(i + e) % 8];
      bytes += word + enders[e] + std::string((length + e) % 9 * 4, 'v') + "\n";
      keys.back().push_back(word);
      keys.back().push_back(word + enders[e]);
    }
    bytes += "}\n";
  }
  bytes += std::string(100, 'x') + "\n";
  writeBytes(dir.file("k"), bytes);
  for (std::size_t window : {InFile::kDefaultWindow, std::size_t(16)}) {
    InFile in(dir.file("k"), window);
    for (const std::vector<std::string>& blockKeys : keys) {
      const LineBlock block = in.readBlock();
      ASSERT_EQ(block.size(), enders.size() + 2);
      for (const std::string& key : blockKeys) {
        std::size_t expected = LineBlock::npos;
        for (std::size_t i = 0; i < block.size() && expected == LineBlock::npos; ++i)
          if (lineHasLabel(block[i], key)) expected = i;
        EXPECT_EQ(block.find(key), expected) << "key " << key << " window " << window;
      }
    }
  }
}

// The whole file is cut from the marks of 64 bytes at a time: label words of 0 to 70 characters
// starting at every place among those 64 bytes (so that some run to their end or past it), lines
// ending just before, at and after it, blocks of 1 to 60 lines (a block keeps up to 48 inside
// itself), and keys at every line; each finds the line a line-by-line search finds.
TEST(InFile, LabelsOfLinesAtEveryPlaceOfTheBytesCutTogetherAreFoundWhereALineByLineSearchDoes) {
  TempFolder dir;
  std::string bytes;
  std::vector<std::vector<std::string>> keys;
  for (std::size_t lines = 1; lines <= 60; ++lines) {
    bytes += "{\n";
    keys.emplace_back();
    for (std::size_t n = 0; n < lines; ++n) {
      const std::size_t length = (n * 13 + lines * 7) % 71;
      std::string word;
      for (std::size_t i = 0; i < length; ++i) word += "iA9_zQ"[(i + n) % 6];
      // Every third line repeats an earlier one's word: the first line holding it is found.
      if (n % 3 == 2) word = keys.back()[keys.back().size() - 4];
      const std::string ender = n % 4 == 0 ? ":" : n % 4 == 1 ? " " : n % 4 == 2 ? "\r" : "";
      bytes += word + ender + std::string((n * 5 + lines) % 67, 'v') + "\n";
      keys.back().push_back(word);
      keys.back().push_back(word + ":");
    }
    bytes += "}\n";
  }
  bytes += std::string(10, 'x') + "\n";
  writeBytes(dir.file("k"), bytes);
  for (std::size_t window : {InFile::kDefaultWindow, std::size_t(16)}) {
    InFile in(dir.file("k"), window);
    for (std::size_t b = 0; b < keys.size(); ++b) {
      const LineBlock block = in.readBlock();
      ASSERT_EQ(block.size(), b + 3);
      for (const std::string& key : keys[b]) {
        for (std::size_t from : {std::size_t(0), std::size_t(1), b / 2, b + 2, b + 3}) {
          std::size_t expected = LineBlock::npos;
          for (std::size_t i = from; i < block.size() && expected == LineBlock::npos; ++i)
            if (lineHasLabel(block[i], key)) expected = i;
          EXPECT_EQ(block.find(key, from), expected)
              << "block of " << b + 1 << " key " << key << " from " << from << " window " << window;
        }
      }
    }
  }
}

// A file held whole is cut 64 bytes at a time, a file read a window at a time line by line: lines
// shorter and longer than 64 bytes ending at every place of those bytes, lines beginning with
// blanks or tabs, carriage returns, empty lines, closing braces with and without a carriage
// return, and files ending in a block not closed, a line without a line feed or a closing brace
// without one, all read as the same blocks, line numbers, errors and labels found.
TEST(InFile, BlocksCutFromAWholeFileAreTheBlocksCutLineByLine) {
  TempFolder dir;
  const std::string starts[] = {"", " ", "\t", "  \t"};
  const std::string enders[] = {":", " ", "", "-", ":"};
  std::string body;
  for (std::size_t n = 0; n < 500; ++n) {
    const std::string feed = n % 5 == 0 ? "\r\n" : "\n";
    if (n % 9 == 8) {
      body += (n % 2 ? "}" : "}\r") + feed + (n % 4 == 1 ? feed : "");
      continue;
    }
    std::string line =
        starts[n % 4 == 3 ? n % 3 : 0] + "i" + std::string(n % 11, "aZ_9"[n % 4]) + enders[n % 5];
    line += std::string((n * 37) % 150 / (n % 3 + 1), 'v');
    body += line + feed;
  }
  const std::string files[] = {
      body + "}\n",
      body + "}",
      body + "}\r",
      body + "}\n{\niNotClosed: 1\n",
      body + "}\n{\n" + std::string(100, 'x'),
      body.substr(0, body.size() / 3),
  };
  auto read = [](const std::string& name, std::size_t window) {
    std::vector<std::string> seen;
    InFile in(name, window);
    for (;;) {
      try {
        const LineBlock block = in.readBlock();
        seen.push_back("block ending on line " + std::to_string(in.lineNumber()));
        for (std::size_t i = 0; i < block.size(); ++i) {
          const std::string_view line = block[i];
          const std::size_t start = line.find_first_not_of(" \t");
          const std::string key(
              line.substr(std::min(start, line.size()), line.find_first_of(": -", start) - start));
          seen.push_back(std::string(line) + " | " + key + " found on " +
                         std::to_string(block.find(key)) + ", " +
                         std::to_string(block.find(key + ":")));
        }
      } catch (const IAccessError& e) {
        seen.push_back(e.text(e.textCount() - 1));
        break;
      }
    }
    return seen;
  };
  for (const std::string& bytes : files) {
    writeBytes(dir.file("c"), bytes);
    const std::vector<std::string> whole = read(dir.file("c"), InFile::kDefaultWindow);
    ASSERT_GT(whole.size(), 100u);
    EXPECT_EQ(read(dir.file("c"), 16), whole) << bytes.substr(bytes.size() - 20);
  }
}

// A block moved into another takes the place of all the other held: none of its lines is found.
TEST(InFile, ABlockMovedIntoALongerOneHoldsOnlyItsOwnLines) {
  TempFolder dir;
  std::string bytes = "{\n";
  for (int i = 0; i < 30; ++i) bytes += "iField" + std::to_string(i) + ": " + std::to_string(i) + "\n";
  bytes += "}\n{\niName: short\n}\n";
  writeBytes(dir.file("m"), bytes);
  for (std::size_t window : {InFile::kDefaultWindow, std::size_t(16)}) {
    InFile in(dir.file("m"), window);
    LineBlock block = in.readBlock();
    ASSERT_EQ(readInt(block, "iField20:"), 20);
    block = in.readBlock();
    EXPECT_EQ(block.size(), 3u);
    EXPECT_EQ(readString(block, "iName:"), "short");
    for (int i = 0; i < 30; ++i) {
      const std::string key = "iField" + std::to_string(i) + ":";
      EXPECT_EQ(block.find(key), LineBlock::npos) << key << " window " << window;
    }
  }
}

// Blocks read as views hold the lines readObject gives, with the same line numbers and the same
// error for a block the file ends in, whatever the window; a block keeps its lines while later
// ones are read (a file read a window at a time moves its bytes as it goes).
TEST(InFile, ABlockOfViewsHoldsTheLinesOfTheObjectAndOutlivesLaterReads) {
  TempFolder dir;
  const std::string longLine(70000, 'w');
  const std::string files[] = {
      "\r\n{\r\n checksum: 1\r\n}\r\n\r\n{\r\niName: a\r\n }\r\n} \r\n}\r\n{\r\nx: 1\r\n}",
      "{\nLLAttrs: 1\n\n" + longLine + "\n}\n{\n\r\n}\n{\nno end",
      "x\r\n{\r\n" + longLine + "\r\n}\r\n  STANZA_COUNT: 9\r\n" + longLine,
      "}\n}\n}\n",
      "",
  };
  auto asObjects = [](const std::string& name, std::size_t window) {
    std::vector<std::string> seen;
    InFile in(name, window);
    for (;;) {
      try {
        seen.push_back("block");
        for (const std::string& line : linesOf(*in.readObject())) seen.push_back(line);
      } catch (const IAccessError& e) {
        seen.push_back(e.text(e.textCount() - 1));
        break;
      }
      seen.push_back("line " + std::to_string(in.lineNumber()));
    }
    return seen;
  };
  auto asBlocks = [](const std::string& name, std::size_t window) {
    std::vector<std::string> seen;
    std::vector<LineBlock> blocks;
    std::vector<std::string> numbers;
    InFile in(name, window);
    for (;;) {
      try {
        blocks.push_back(in.readBlock());
      } catch (const IAccessError& e) {
        numbers.push_back(e.text(e.textCount() - 1));
        break;
      }
      numbers.push_back("line " + std::to_string(in.lineNumber()));
    }
    // Only now, after every later read, are the blocks' lines looked at.
    for (std::size_t b = 0; b < numbers.size(); ++b) {
      seen.push_back("block");
      if (b < blocks.size())
        for (std::string_view line : blocks[b]) seen.emplace_back(line);
      seen.push_back(numbers[b]);
    }
    return seen;
  };
  for (const std::string& bytes : files) {
    writeBytes(dir.file("v"), bytes);
    const std::vector<std::string> expected = asObjects(dir.file("v"), InFile::kDefaultWindow);
    for (std::size_t window : {InFile::kDefaultWindow, std::size_t(1), std::size_t(3),
                               std::size_t(16), std::size_t(4096)}) {
      EXPECT_EQ(asBlocks(dir.file("v"), window), expected)
          << bytes.substr(0, 30) << " window " << window;
      EXPECT_EQ(asObjects(dir.file("v"), window), expected) << " window " << window;
    }
  }
}
