#include "core/checksum.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/filetexts.h"
#include "core/infile.h"
#include "core/outfile.h"
#include "platform/exception.h"
#include "platform/restext.h"
#include "platform/strings.h"
#include "platform/testing/smallfiles.h"
#include "testfiles.h"

namespace {

// A small management set: checksum block, a header, two blocks, the stanza count.
void writeSet(OutFile& out, const std::string& name = "net one") {
  std::string first(kChecksumBlock);
  first += "{\nobject_type: VersionInfo\niOSType: WIN95\n}\n";
  out.endLine(first);
  StanzaCounter::reset();
  out.endLine("{\nobject_type: Network\nRef_Id: " + std::to_string(StanzaCounter::next()) +
              "\niName: " + name + "\n}\n");
  out.endLine("{\nobject_type: Host\nRef_Id: " + std::to_string(StanzaCounter::next()) +
              "\niName: host\n}\n");
  out.endLine("STANZA_COUNT: " + std::to_string(StanzaCounter::count()));
}

void saveSet(const std::string& target, const std::string& name = "net one") {
  AtomicSave save(target);
  {
    OutFile out(save.tempName());
    writeSet(out, name);
  }
  save.commit();
}

std::string verifyText(const std::string& fileName) {
  try {
    verifyChecksum(fileName);
  } catch (const IAccessError& e) {
    return e.text();
  }
  return "ok";
}

std::string replaceOnce(std::string s, const std::string& from, const std::string& to) {
  auto at = s.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return at == std::string::npos ? s : s.replace(at, from.size(), to);
}

}  // namespace

TEST(StanzaCounter, HandsOutNumbersFromOneAfterReset) {
  StanzaCounter::reset();
  EXPECT_EQ(StanzaCounter::count(), 1);
  EXPECT_EQ(StanzaCounter::next(), 1);
  EXPECT_EQ(StanzaCounter::next(), 2);
  EXPECT_EQ(StanzaCounter::count(), 3);
  StanzaCounter::reset();
  EXPECT_EQ(StanzaCounter::next(), 1);
}

TEST(FileChecksum, CutsLinesIntoBlankFilledPiecesOfFour) {
  FileChecksum whole, pieces;
  whole.addLine("abcde");
  pieces.addLine("abcd");
  pieces.addLine("e   ");
  EXPECT_EQ(whole.value(), pieces.value());
  EXPECT_EQ(whole.value().size(), 4u);
  FileChecksum other;
  other.addLine("abcdf");
  EXPECT_NE(other.value(), whole.value());
  EXPECT_EQ(whole.digits().size(), 8u);
  EXPECT_EQ(whole.digits().find_first_not_of("0123456789ABCDEF"), std::string::npos);
}

TEST(AtomicSave, WritesTheChecksumInPlaceWithoutChangingTheLength) {
  TempFolder dir;
  std::string target = dir.file("set.kls");
  std::size_t unsignedLength = 0;
  {
    AtomicSave save(target);
    {
      OutFile out(save.tempName());
      writeSet(out);
    }
    unsignedLength = readBytes(save.tempName()).size();
    save.commit();
  }
  std::string bytes = readBytes(target);
  EXPECT_EQ(bytes.size(), unsignedLength);
  EXPECT_EQ(bytes.substr(0, 5), std::string("\r\n{\r\n"));
  EXPECT_EQ(bytes.substr(5, 10), "checksum: ");
  EXPECT_EQ(bytes.substr(15, 8).find_first_not_of("0123456789ABCDEF"), std::string::npos);
  EXPECT_EQ(bytes.substr(23, 7), "\r\n}\r\n\r\n");
  EXPECT_EQ(verifyText(target), "ok");
  EXPECT_EQ(readStanzaCount(target), 3);
  EXPECT_EQ(dir.entryCount(), 1u) << "no temporary file stays behind";

  std::string first = bytes;
  saveSet(target);
  EXPECT_EQ(readBytes(target), first) << "saving the same set gives the same bytes";
}

TEST(AtomicSave, VerificationCatchesChangesButNotLineEndsOrBlankLines) {
  TempFolder dir;
  std::string target = dir.file("set.kls");
  saveSet(target);
  const std::string good = readBytes(target);
  const std::string mismatch = kovra::resourceText(kovra::kTextChecksumMismatch);
  std::string lfOnly = good;
  for (auto at = lfOnly.find("\r\n"); at != std::string::npos; at = lfOnly.find("\r\n", at))
    lfOnly.erase(at, 1);
  std::string checksum = good.substr(15, 8);
  std::string otherDigits = checksum;
  otherDigits[7] = otherDigits[7] == '0' ? '1' : '0';

  struct Case {
    const char* what;
    std::string bytes;
    std::string expected;
  } cases[] = {
      {"unchanged", good, "ok"},
      {"one character of a field", replaceOnce(good, "net one", "net onf"), mismatch},
      {"blank lines added", replaceOnce(good, "}\r\n\r\n{", "}\r\n\r\n   \r\n\r\n{"), "ok"},
      {"line feeds alone", lfOnly, "ok"},
      {"digits changed", replaceOnce(good, checksum, otherDigits), mismatch},
      {"checksum never written", replaceOnce(good, "checksum: " + checksum, std::string(18, ' ')),
       kovra::kSetCorrupted},
  };
  for (const auto& c : cases) {
    writeBytes(target, c.bytes);
    EXPECT_EQ(verifyText(target), c.expected) << c.what;
  }
}

TEST(AtomicSave, AValueMentioningTheChecksumLabelIsStillProtected) {
  TempFolder dir;
  std::string target = dir.file("set.kls");
  saveSet(target, "checksum: of the loop");
  std::string changed = replaceOnce(readBytes(target), "of the loop", "of the lOop");
  writeBytes(target, changed);
  EXPECT_EQ(verifyText(target), kovra::resourceText(kovra::kTextChecksumMismatch));
}

TEST(AtomicSave, AFileWithoutStanzaCountFailsWithTheCorruptionText) {
  TempFolder dir;
  std::string target = dir.file("set.kls");
  saveSet(target);
  writeBytes(target, replaceOnce(readBytes(target), "STANZA_COUNT: 3", "STANZA: 3"));
  try {
    readStanzaCount(target);
    FAIL() << "no exception";
  } catch (const IAccessError& e) {
    EXPECT_EQ(e.text(), kovra::kSetCorrupted);
  }
}

TEST(AtomicSave, AFailedSaveLeavesTheOldFileAsItWas) {
  TempFolder dir;
  std::string target = dir.file("set.kls");
  saveSet(target);
  const std::string old = readBytes(target);

  // The writer fails half-way.
  try {
    AtomicSave save(target);
    OutFile out(save.tempName());
    out.endLine(std::string(kChecksumBlock));
    throw IAccessError("Failure in writing file.");
  } catch (const IAccessError&) {
  }
  EXPECT_EQ(readBytes(target), old);
  EXPECT_EQ(dir.entryCount(), 1u);

  // The disk fills up.
  struct rlimit limit {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &limit), 0);
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = limit;
  small.rlim_cur = 100;
  bool failed = false;
  try {
    AtomicSave save(target);
    OutFile out(save.tempName());
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    writeSet(out, std::string(300, 'n'));
  } catch (const IAccessError& e) {
    failed = e.text() == "Failure in writing file.";
  }
  ::setrlimit(RLIMIT_FSIZE, &limit);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_TRUE(failed);
  EXPECT_EQ(readBytes(target), old);
  EXPECT_EQ(dir.entryCount(), 1u);

  // The content does not begin with the checksum block.
  try {
    AtomicSave save(target);
    {
      OutFile out(save.tempName());
      out.endLine("{\nobject_type: Network\n}\n");
    }
    save.commit();
    ADD_FAILURE() << "committed a file without checksum block";
  } catch (const IAccessError& e) {
    EXPECT_EQ(e.text(), "Failure in writing file.");
  }
  EXPECT_EQ(readBytes(target), old);
  EXPECT_EQ(dir.entryCount(), 1u);
}

TEST(AtomicSave, AFolderThatCannotTakeTheFileFailsBeforeAnythingIsWritten) {
  TempFolder dir;
  try {
    AtomicSave save(dir.file("missing/set.kls"));
    FAIL() << "no exception";
  } catch (const IAccessError& e) {
    EXPECT_EQ(e.text(), "Cannot open file.");
  }
  // A folder in the target's place: everything is written, then the rename is refused.
  std::filesystem::create_directory(dir.file("taken.kls"));
  std::filesystem::create_directory(dir.file("taken.kls/inside"));
  try {
    saveSet(dir.file("taken.kls"));
    FAIL() << "no exception";
  } catch (const IAccessError& e) {
    EXPECT_EQ(e.text(), "Failure in writing file.");
    EXPECT_NE(e.text(1).find("taken.kls"), std::string::npos);
  }
  EXPECT_EQ(dir.entryCount(), 1u);
}

TEST(AtomicSave, KeepsThePermissionsAndTheLinkOfTheOldFile) {
  TempFolder dir;
  std::string real = dir.file("real.kls");
  saveSet(real);
  ASSERT_EQ(::chmod(real.c_str(), 0640), 0);
  std::filesystem::create_symlink(real, dir.file("link.kls"));
  saveSet(dir.file("link.kls"), "renamed");
  EXPECT_TRUE(std::filesystem::is_symlink(dir.file("link.kls")));
  EXPECT_NE(readBytes(real).find("renamed"), std::string::npos);
  struct stat info {};
  ASSERT_EQ(::stat(real.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
}

TEST(InFile, ComputeChecksumKeepsTheReadPosition) {
  TempFolder dir;
  std::string target = dir.file("set.kls");
  saveSet(target);
  InFile in(target);
  in.readObject();
  std::string sum = in.computeChecksum();
  auto header = in.readObject();
  EXPECT_TRUE(std::string(*header->current()).empty());
  header->next();
  header->next();
  EXPECT_EQ(*header->current(), "object_type: VersionInfo");
  InFile fresh(target);
  EXPECT_EQ(fresh.computeChecksum(), sum);
}

using kovra::test::SmallFiles;

TEST(AtomicSave, TheBufferedWriterGivesTheSameBytesWithoutReadingTheFileBack) {
  TempFolder dir;
  const std::string byHand = dir.file("by-hand.kls");
  const std::string buffered = dir.file("buffered.kls");
  // Lines of every kind the sum treats apart: blank ones, one mentioning the checksum label,
  // a carriage return of the text's own, and a line much longer than four characters.
  const std::string name = "checksum: a\rb  \n   \n" + std::string(5000, 'x');
  saveSet(byHand, name);
  {
    AtomicSave save(buffered);
    writeSet(save.out(), name);
    // Before the commit the temporary file holds nothing the sum would have to read.
    save.commit();
  }
  EXPECT_EQ(readBytes(buffered), readBytes(byHand));
  EXPECT_EQ(verifyText(buffered), "ok");
  EXPECT_EQ(dir.entryCount(), 2u) << "no temporary file stays behind";
}

TEST(AtomicSave, ABufferedSaveThatFailsLeavesTheOldFileAsItWas) {
  TempFolder dir;
  std::string target = dir.file("set.kls");
  saveSet(target);
  const std::string old = readBytes(target);

  // Not committed: the temporary file goes.
  {
    AtomicSave save(target);
    writeSet(save.out(), "never committed");
  }
  EXPECT_EQ(readBytes(target), old);
  EXPECT_EQ(dir.entryCount(), 1u);

  // The disk fills up: the failure reaches the caller from the commit at the latest.
  std::string failure;
  try {
    AtomicSave save(target);
    SmallFiles full(100);
    writeSet(save.out(), std::string(300, 'n'));
    save.commit();
  } catch (const IAccessError& e) {
    failure = e.text();
  }
  EXPECT_EQ(failure, "Failure in writing file.");
  EXPECT_EQ(readBytes(target), old);
  EXPECT_EQ(dir.entryCount(), 1u);
}

TEST(InFile, AnOpenFileGivesItsStanzaCountAndChecksumWithoutMoving) {
  TempFolder dir;
  std::string target = dir.file("set.kls");
  saveSet(target);
  InFile in(target);
  in.readObject();
  const std::size_t line = in.lineNumber();
  EXPECT_EQ(readStanzaCount(in), 3);
  EXPECT_NO_THROW(verifyChecksum(in));
  EXPECT_EQ(in.lineNumber(), line);
  auto header = in.readObject();
  header->next();
  header->next();
  EXPECT_EQ(*header->current(), "object_type: VersionInfo");

  writeBytes(target, replaceOnce(readBytes(target), "net one", "net onf"));
  InFile changed(target);
  try {
    verifyChecksum(changed);
    ADD_FAILURE() << "a changed file passed";
  } catch (const IAccessError& e) {
    EXPECT_EQ(e.text(), kovra::resourceText(kovra::kTextChecksumMismatch));
  }
}

namespace {

// Lines of 1 to 41 capitals (which lack the bit a blank has, so that a last piece filled wrongly
// shows), each once more after a blank and after a "c".
std::vector<std::string> capitalsOfEveryLength() {
  std::vector<std::string> lines;
  for (std::size_t length = 1; length <= 41; ++length) {
    std::string text;
    for (std::size_t i = 0; i < length; ++i) text += static_cast<char>('A' + (i * 5 + length) % 26);
    lines.push_back(text);
    lines.push_back(" " + text);
    lines.push_back("c" + text);
  }
  return lines;
}

}  // namespace

TEST(OutFile, TheSumKeptWhileWritingIsTheSumAReaderComputes) {
  TempFolder dir;
  const std::vector<std::vector<std::string>> cases = {
      {"{\nobject_type: Network\niName: net\n}\n", "STANZA_COUNT: 3"},
      {"", "", "x"},
      {"   \n \n  \n", "\t\n", "  a"},
      {"checksum: 12345678\n  checksum: 00000000\ncheck\nc", "checksums"},
      {"own line end\r\nmid\rdle\r", "a\r", "\r", "\r\r\n"},
      {std::string(5000, 'x') + "\n" + std::string(4097, 'y')},
      capitalsOfEveryLength(),
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const std::string name = dir.file("sum" + std::to_string(i));
    OutFile out(name, OutFile::Mode::replace, OutFile::Buffering::blocks);
    out.endLine("");  // every set file opens with a line end, which the reader's sum skips
    for (const std::string& text : cases[i]) out.endLine(text);
    out.flush();
    InFile in(name);
    EXPECT_EQ(out.checksum().digits(), kovra::toHex(in.computeChecksum())) << "case " << i;
  }
}

namespace {

// The sum as the file format defines it, one character at a time: every counted line cut into
// pieces of four from its start, the last filled up with blanks, each folded in by exclusive or.
std::string plainSum(const std::vector<std::string>& lines) {
  std::string sum = "KoVr";
  for (std::string line : lines) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::size_t start = line.find_first_not_of(' ');
    if (start == std::string::npos || line.compare(start, 10, "checksum: ") == 0) continue;
    while (line.size() % 4 != 0) line += ' ';
    for (std::size_t at = 0; at < line.size(); ++at) sum[at % 4] ^= line[at];
  }
  return sum;
}

}  // namespace

TEST(InFile, TheChecksumOfAFileIsTheSumOfItsLinesCutIntoPiecesOfFour) {
  // Every length around the eight bytes the reader takes at once, each kind of line the sum
  // treats apart, both line ends, and a last line with and without its line feed (the last
  // bytes of a file are where a wide read would run past the end).
  std::vector<std::string> lines;
  for (std::size_t length = 0; length <= 41; ++length) {
    std::string text;
    for (std::size_t i = 0; i < length; ++i) text += static_cast<char>('a' + (i * 7 + length) % 26);
    lines.push_back(text);
    lines.push_back(text + "\r");
    lines.push_back(" " + text);
    lines.push_back("c" + text);
    lines.push_back(std::string(length, ' '));
    lines.push_back("checksum: " + text);
    lines.push_back("  checksum:" + text);
    lines.push_back(text + "\n" + text);  // a line feed inside: two lines
    // Capitals lack the bit a blank has: a blank mixed into a character's place shows in the sum.
    std::string capitals = text;
    for (char& c : capitals) c = static_cast<char>(c - 'a' + 'A');
    lines.push_back(capitals + (length % 2 == 0 ? "\r" : ""));
  }
  TempFolder dir;
  for (std::size_t last = 0; last < 20; ++last) {
    for (const bool feedAtEnd : {true, false}) {
      std::vector<std::string> file(lines.begin(), lines.end());
      file.push_back(std::string(last, 'z'));
      std::string bytes = "\n";  // the line end every set file opens with, which the sum skips
      std::vector<std::string> counted;
      for (std::size_t i = 0; i < file.size(); ++i) {
        bytes += file[i];
        if (i + 1 < file.size() || feedAtEnd) bytes += "\n";
        for (std::size_t from = 0;;) {
          const std::size_t feed = file[i].find('\n', from);
          counted.push_back(file[i].substr(from, feed - from));
          if (feed == std::string::npos) break;
          from = feed + 1;
        }
      }
      const std::string name = dir.file("sum" + std::to_string(last) + (feedAtEnd ? "f" : "n"));
      writeBytes(name, bytes);
      InFile in(name);
      EXPECT_EQ(kovra::toHex(in.computeChecksum()), kovra::toHex(plainSum(counted)))
          << "last line of " << last << (feedAtEnd ? " with" : " without") << " its line feed";
      // A window smaller than the file reads it the other way; the sum is the same.
      InFile windowed(name, 64);
      EXPECT_EQ(kovra::toHex(windowed.computeChecksum()), kovra::toHex(plainSum(counted)));
    }
  }
}

// The sum of a buffer's lines is found with its line feeds looked for 64 bytes at a time and the
// last piece of a line read as a whole word where eight bytes can be read: lines of 0 to 150
// characters (longer than the 64 bytes, so that some hold no line feed at all), starting at every
// place among them, of every kind the sum treats apart, and buffers ending at each of the last 20
// bytes of their last line, with and without its line feed, give the plain sum.
TEST(FileChecksum, TheSumOfABuffersLinesIsTheirPlainSumWhereverTheyStartAndEnd) {
  std::vector<std::string> lines;
  for (std::size_t length = 0; length <= 150; length += 1 + length / 40) {
    std::string text;
    for (std::size_t i = 0; i < length; ++i) text += "Ab9_ z{~"[(i * 5 + length) % 8];
    lines.push_back(text);
    lines.push_back(text + "\r");
    lines.push_back("c" + text);
    lines.push_back(" " + text);
    lines.push_back(std::string(length % 7, ' '));
    lines.push_back("checksum: " + text);
    lines.push_back(std::string(length % 5, 'Q') + "\r\r");
  }
  for (std::size_t shift = 0; shift < 8; ++shift) {
    for (std::size_t last = 0; last < 20; ++last) {
      for (const bool feedAtEnd : {true, false}) {
        std::string bytes;
        std::vector<std::string> counted;
        for (std::size_t i = shift; i < lines.size(); i += 1 + shift % 3) {
          bytes += lines[i] + "\n";
          counted.push_back(lines[i]);
        }
        const std::string lastLine = std::string(last, 'Z') + (last % 3 == 1 ? "\r" : "");
        bytes += lastLine + (feedAtEnd ? "\n" : "");
        counted.push_back(lastLine);
        FileChecksum sum;
        sum.addLines(bytes);
        EXPECT_EQ(sum.digits(), kovra::toHex(plainSum(counted)))
            << "shift " << shift << " last " << last << (feedAtEnd ? " with" : " without");
        // The same bytes at the end of a buffer of exactly their size (nothing to read past).
        const std::unique_ptr<char[]> exact(new char[bytes.size()]);
        std::copy(bytes.begin(), bytes.end(), exact.get());
        FileChecksum again;
        again.addLines(std::string_view(exact.get(), bytes.size()));
        EXPECT_EQ(again.digits(), sum.digits());
      }
    }
  }
}

// The opening sum of a file held whole is cut at line feeds into parts that helper threads share:
// made of short lines of the kinds the sum treats apart, every place where a part may end lies
// beside one of them. With any number of helpers, the checksum is the one the file's own sum
// gives, whatever the file holds (stanza count lines where a part may end, lines that only look
// like one, a file that does not open with a line end). Sums left unfinished are given up without
// waiting for any part not begun.
TEST(OpeningScans, APartedSumOnHelpersGivesTheWholeFilesChecksum) {
  const std::vector<std::string> kinds = {"",
                                          "\r",
                                          "   ",
                                          "checksum: 0A1B",
                                          "cx\r",
                                          "Ab9_ z{~Q",
                                          "}",
                                          "{",
                                          "object_type: Disk",
                                          "iName: disk seven",
                                          "xSTANZA_COUNT: 1",
                                          "STANZA_COUNTS: 2"};
  std::string body;
  for (std::size_t i = 0; body.size() < 2'300'000; ++i) {
    body += kinds[(i * 7 + i / 13) % kinds.size()] + "\n";
  }
  // Lines put in after the line feed nearest a share of the body.
  const auto withLines = [&](double share, const std::string& line, const std::string& later) {
    const std::size_t at = body.find('\n', std::size_t(double(body.size()) * share)) + 1;
    return body.substr(0, at) + line + "\n" + body.substr(at) + later;
  };
  struct Case {
    std::string what;
    std::string bytes;
  };
  const std::vector<Case> cases = {
      {"no stanza count", "\n" + body},
      {"two in a late part", "\n" + withLines(0.9, "STANZA_COUNT: 41\nSTANZA_COUNT: 42", "")},
      {"one in each of two parts", "\n" + withLines(0.4, "STANZA_COUNT: 46", "STANZA_COUNT: 47")},
      {"after blanks, at the end", "\n" + body + "  STANZA_COUNT: 43"},
      {"no line end first", "STANZA_COUNT: 44\r\n" + body},
      {"small", "\n{\nchecksum: 1\n}\nSTANZA_COUNT: 45\n"},
  };
  TempFolder dir;
  const std::string name = dir.file("scanned.kls");
  for (const Case& c : cases) {
    writeBytes(name, c.bytes);
    InFile in(name);
    ASSERT_TRUE(in.holdsWholeFile());
    const std::string sum = in.computeChecksum();
    for (const unsigned helpers : {0u, 1u, 2u, 5u}) {
      OpeningScans scans(in.heldBytes(), helpers);
      scans.finish();
      EXPECT_EQ(scans.checksum(), sum) << c.what << ", " << helpers << " helpers";
      OpeningScans givenUp(in.heldBytes(), helpers);
    }
  }
}
