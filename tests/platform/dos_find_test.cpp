// Directory search: DOS wildcards, attributes, order and the DosError numbers.
#include <filesystem>

#include "platform/dos/dos.h"
#include "tests/support/pc_test.h"

namespace dos = platform::dos;
namespace fs = std::filesystem;

namespace {

// Checks name matching on its own with a table, then runs searches over files made in a work
// folder. Search drives FindFirst and FindNext and gathers the records, so a test compares a whole
// listing at once. Results come back through the shared DosError, so it has to be read before the
// next search call sets it again.
TEST(DosWildcards, MatchLikeDos) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {
      {"*.*", "ABC", true},
      {"*.*", "abc.dat", true},
      {"*", "ABC", true},
      {"*", "ABC.DAT", false},
      {"*.LO5", "20261218.LO5", true},
      {"*.LO5", "20261218.LO", false},
      {"AB?.*", "AB.X", true},  // '?' takes none at the end of a part
      {"A?B", "AB", false},
      {"?.CTL", "10.CTL", false},
      {"*X.DAT", "ABC.DAT", true},  // '*' ends the part; what follows it does not count
      {"Backup*.rbb", "BACKUP17.RBB", true},
      {"10.CTL", "10.ctl", true},
      {"*.*", "LONGFILENAME.TXT", false},
  };
  // All cases fail on this one line, so the pattern and name are streamed to tell which one it
  // was.
  for (const auto& c : cases)
    EXPECT_EQ(dos::WildcardMatch(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

class DosFind : public testsupport::PcTest {
 protected:
  struct Found {
    std::string name;
    int attr;
    int32_t size;
    bool operator==(const Found&) const = default;
  };
  std::vector<Found> Search(const std::string& pattern, uint8_t attr) {
    std::vector<Found> all;
    dos::SearchRec s;
    dos::FindFirst(pattern, attr, s);
    // DosError is tested before the record is taken, so a failed FindFirst gives an empty list.
    while (dos::DosError == 0) {
      all.push_back({s.name, s.attr, s.size});
      dos::FindNext(s);
    }
    // A search must end with 18; a bad path (3) would otherwise pass as an empty listing.
    EXPECT_EQ(dos::DosError, 18);
    return all;
  }
};

TEST_F(DosFind, NamesAttributesAndOrder) {
  WriteFile("b.dat", "12");
  WriteFile("A.DAT", "1");
  WriteFile("C.DAT", "123");
  // Twelve characters before the dot do not fit a DOS name, so no listing below contains this
  // file.
  WriteFile("longfilename.txt", "x");
  WriteFile("NOEXT", "");
  fs::create_directories(workDir() / "sub");
  WriteFile("sub/x.lo5", "12345");
  fs::permissions(workDir() / "C.DAT", fs::perms::owner_read);
  const int A = dos::kArchive, R = dos::kReadOnly, D = dos::kDirectory;
  // Attribute 0 still returns the read-only C.DAT but leaves out the directory SUB.
  EXPECT_EQ(
      Search("*.*", 0),
      (std::vector<Found>{{"A.DAT", A, 1}, {"B.DAT", A, 2}, {"C.DAT", A | R, 3}, {"NOEXT", A, 0}}));
  EXPECT_EQ(
      Search("*.*", dos::kAnyFile),
      (std::vector<Found>{
          {"A.DAT", A, 1}, {"B.DAT", A, 2}, {"C.DAT", A | R, 3}, {"NOEXT", A, 0}, {"SUB", D, 0}}));
  EXPECT_EQ(Search("SUB\\*.*", dos::kAnyFile),
            (std::vector<Found>{{".", D, 0}, {"..", D, 0}, {"X.LO5", A, 5}}));
  EXPECT_EQ(Search("sub/*.LO5", dos::kAnyFile), (std::vector<Found>{{"X.LO5", A, 5}}));
}

TEST_F(DosFind, ErrorNumbers) {
  WriteFile("LOG", "a file, not a directory");
  dos::SearchRec s;
  dos::FindFirst("LOG\\*.LO5", dos::kAnyFile, s);
  EXPECT_EQ(dos::DosError, 3);
  dos::FindFirst("NOWHERE\\*.*", dos::kAnyFile, s);
  EXPECT_EQ(dos::DosError, 3);
  // A wildcard without a match gives 18, while a plain name that is missing gives 2.
  dos::FindFirst("*.CTL", dos::kAnyFile, s);
  EXPECT_EQ(dos::DosError, 18);
  dos::FindFirst("TROVALD.EXE", dos::kAnyFile, s);
  EXPECT_EQ(dos::DosError, 2);
  dos::FindFirst("*.*", dos::kVolumeId, s);
  EXPECT_EQ(dos::DosError, 18);
  dos::FindFirst("log", dos::kAnyFile, s);
  EXPECT_EQ(dos::DosError, 0);
  EXPECT_EQ(s.name, "LOG");
}

}  // namespace
