// Text files: line ends, the last line without one, Ctrl-Z, and writing lines.
#include "platform/dos/dos.h"
#include "tests/support/pc_test.h"

namespace dos = platform::dos;

namespace {

// Reads and writes text files through dos::TextFile and compares the result with raw bytes on the
// host. ReadLines writes the bytes, reads them back line by line until Eof and returns the lines.
// The other tests keep one file variable and check the I/O status after reading or writing in the
// wrong mode.
class DosText : public testsupport::PcTest {
 protected:
  std::vector<std::string> ReadLines(const std::string& bytes) {
    WriteFile("ERRTEXT.DAT", bytes);
    dos::TextFile t;
    dos::Assign(t, "ErrText.dat");
    dos::Reset(t);
    std::vector<std::string> lines;
    // Eof is asked before each read, so an empty file or a lone Ctrl-Z gives no lines, not one
    // empty line.
    while (!dos::Eof(t)) {
      std::string line;
      dos::ReadLn(t, line);
      lines.push_back(line);
    }
    dos::Close(t);
    EXPECT_EQ(dos::IOResult(), 0);
    return lines;
  }
};

TEST_F(DosText, LineEnds) {
  using L = std::vector<std::string>;
  // The Ctrl-Z case splits its literal because c is a hex digit and would otherwise join the \x1a
  // escape.
  struct Case {
    std::string bytes;
    L lines;
  } cases[] = {
      {"1 one\r\n2 two\r\n", {"1 one", "2 two"}},
      {"1 one\r\n5 last", {"1 one", "5 last"}},
      {"a\nb\n", {"a", "b"}},
      {"a\r\n\r\nb", {"a", "", "b"}},
      {"a\r\nb\x1a"
       "c\r\n",
       {"a", "b"}},
      {"\x1a", {}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(ReadLines(c.bytes), c.lines) << c.bytes;
}

TEST_F(DosText, CharactersAndLineTests) {
  WriteFile("T.TXT", "ab\r\n");
  dos::TextFile t;
  dos::Assign(t, "t.txt");
  dos::Reset(t);
  char c;
  dos::Read(t, c);
  EXPECT_EQ(c, 'a');
  EXPECT_FALSE(dos::Eoln(t));
  dos::Read(t, c);
  EXPECT_TRUE(dos::Eoln(t));
  // Eoln only looks at the line end; this ReadLn moves past the CR LF, and only then is Eof true.
  dos::ReadLn(t);
  EXPECT_TRUE(dos::Eof(t));
  dos::Read(t, c);
  EXPECT_EQ(c, '\x1a');
  dos::WriteLn(t, "no");
  EXPECT_EQ(dos::IOResult(), 105);
  dos::Close(t);
}

TEST_F(DosText, WritesCrLfLinesAndAppendsBeforeCtrlZ) {
  dos::TextFile t;
  dos::Assign(t, "out.txt");
  dos::Rewrite(t);
  dos::WriteLn(t, "first");
  dos::Write(t, "se");
  dos::WriteLn(t, "cond");
  std::string line;
  // The file is open for writing, so reading gives 104, and the bytes checked below stay
  // unchanged.
  dos::ReadLn(t, line);
  EXPECT_EQ(dos::IOResult(), 104);
  dos::Close(t);
  EXPECT_EQ(ReadFile("OUT.TXT"), "first\r\nsecond\r\n");

  WriteFile("Z.TXT", "old\r\n\x1a");
  dos::Assign(t, "Z.TXT");
  dos::Append(t);
  dos::WriteLn(t, "new");
  dos::Close(t);
  EXPECT_EQ(dos::IOResult(), 0);
  EXPECT_EQ(ReadFile("Z.TXT"), "old\r\nnew\r\n");

  dos::Assign(t, "NONE.TXT");
  dos::Reset(t);
  EXPECT_EQ(dos::IOResult(), 2);
}

}  // namespace
