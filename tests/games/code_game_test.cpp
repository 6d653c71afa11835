/*
 * Plays the code game with scripted keys and checks the screen, the speaker's log, the game's
 * globals and the saved score list. Whole games go through Restart, which gets the key script and
 * often a start time, and then CodeGameMain; a script that runs out throws KeyScriptExhausted,
 * which leaves screen and globals at the point reached. The secret code is learned in a first run
 * and guessed in a second one with the same start time. Other tests call single functions, after
 * setting the globals or files these work on.
 */
#include "games/code_game.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "games/text_windows.h"
#include "platform/backend/backend.h"
#include "platform/dos/dos.h"
#include "platform/kit/crt.h"
#include "platform/pc/key_buffer.h"
#include "platform/pc/pc.h"
#include "platform/pc/speaker.h"
#include "tests/support/pc_test.h"
#include "tests/support/screen_text.h"

namespace {

namespace kit = platform::kit;

// A "score.dat" record written out by hand: length, 15 name bytes, points low byte first.
std::string Record(const std::string& name, int points, int length = -1) {
  // Starts as 18 zero bytes and keeps that size, as the name overwrites just as many bytes as it
  // has. A length of 0 or more is written in place of the real one, so that a record can claim 200
  // bytes for a name of 15.
  std::string r(18, '\0');
  r[0] = static_cast<char>(length < 0 ? name.size() : length);
  r.replace(1, name.size(), name);
  r[16] = static_cast<char>(points & 0xFF);
  r[17] = static_cast<char>((points >> 8) & 0xFF);
  return r;
}

class CodeGameTest : public testsupport::PcTest {
 protected:
  void SetUp() override {
    PcTest::SetUp();
    games::InitWindows();
  }
  // The code the game draws when started at that time: a first run stops at the first guess.
  std::string CodeAt(const std::string& start) {
    // The three keys lead up to the first guess, where the script ends. SecretCode is a global and
    // still holds the drawn digits after the exception. A later run draws the same code only when
    // it gets the same start time.
    Restart({{"START", start}, {"KEYS", "x x x"}});
    EXPECT_THROW(RunUntilHalt([] { games::CodeGameMain(); }), platform::KeyScriptExhausted);
    std::string code;
    for (int16_t d : games::SecretCode) code += static_cast<char>('0' + d);
    return code;
  }
  static std::string Guess(const std::string& digits) { return "\"" + digits + "\" Enter "; }
  // Moves the first digit to the end, 1234 to 2341: a wrong guess as long as the four digits are
  // not all alike.
  static std::string Rotated(const std::string& code) { return code.substr(1) + code[0]; }
  std::vector<int> Frequencies() {
    std::vector<int> out;
    for (const auto& t : Pc().speaker->Tones()) out.push_back(t.frequency);
    return out;
  }
};

TEST_F(CodeGameTest, AGameOfFiveMinutesAndSixGuesses) {
  const std::string start = "2026-03-02 20:00:00";
  const std::string code = CodeAt(start);
  std::string keys = "x x x ";
  for (int i = 0; i < 5; ++i) keys += Guess(Rotated(code));
  keys += "+297s " + Guess(code);
  // The result line, while the game asks for the name.
  Restart({{"START", start}, {"KEYS", keys}});
  // The script stops at the name prompt, so the result line can be read before later screens
  // replace it; the same game is then played again from the start with the name added.
  EXPECT_THROW(RunUntilHalt([] { games::CodeGameMain(); }), platform::KeyScriptExhausted);
  EXPECT_TRUE(testsupport::ScreenContains("antal forsoeg = 6  antal sekunder = 300"))
      << testsupport::ScreenDump();
  EXPECT_TRUE(testsupport::ScreenContains("indtast navn ... "));
  Restart({{"START", start}, {"KEYS", keys + "\"Anna\" Enter n"}});
  EXPECT_EQ(RunUntilHalt([] { games::CodeGameMain(); }), 0);
  EXPECT_TRUE(testsupport::ScreenContains(" De 10 bedste "));
  EXPECT_TRUE(testsupport::ScreenContains(" 1   Anna                 1800"));
  const std::string file = ReadFile("SCORE.DAT");
  // Ten records of 18 bytes, written even though only one is in use; the other nine, 162 bytes,
  // are zero.
  ASSERT_EQ(file.size(), 180u);
  // The literal is split because A is a hex digit: joined, the escape would take it in as \x04A.
  EXPECT_EQ(file.substr(0, 5),
            "\x04"
            "Anna");
  // 300 seconds times 6 guesses is 1800, or 0x0708, stored low byte first.
  EXPECT_EQ(file.substr(16, 2), "\x08\x07");  // 1800
  EXPECT_EQ(file.substr(18), std::string(162, '\0'));
}

// The game's own help text: its title stands on the first row inside the box.
TEST_F(CodeGameTest, TheHelpTextStartsInsideItsBox) {
  std::ifstream in(std::string(SOURCE_ROOT) + "/games/data/menu_hlp.txt", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  WriteFile("MENU.HLP", text.str());
  Restart({{"KEYS", ""}});
  EXPECT_THROW(RunUntilHalt([] { games::CodeGameMain(); }), platform::KeyScriptExhausted);
  EXPECT_EQ(testsupport::RowText(1, 1, 3), "\u250c\u2500\u2500");
  EXPECT_EQ(testsupport::RowText(2, 2, 10), "Spillemenu");
}

TEST_F(CodeGameTest, AnotherGameOnJ) {
  const std::string start = "2026-03-02 20:00:00";
  const std::string code = CodeAt(start);
  Restart({{"START", start}, {"KEYS", "x x x " + Guess(code) + "Enter x q J"}});
  // Running out of keys, not halting, shows that the program went on after J; GuessCount is back
  // at 0 although the finished game took one guess.
  EXPECT_THROW(RunUntilHalt([] { games::CodeGameMain(); }), platform::KeyScriptExhausted);
  EXPECT_TRUE(testsupport::ScreenContains("KODEGAETTE"));
  EXPECT_EQ(games::GuessCount, 0);
}

TEST_F(CodeGameTest, ScoreGuessCountsEveryDigitOnItsOwn) {
  struct Case {
    int guess, right, wrong;
  };
  // Against 1234, the guess 1111 has one digit in place and three out of place: a digit of the
  // code is not used up by the first match. In 1034 the 0 counts as neither.
  const Case cases[] = {{4321, 0, 4}, {1243, 2, 2}, {5678, 0, 0},
                        {1111, 1, 3}, {1034, 3, 0}, {1234, 4, 0}};
  games::SecretCode = {1, 2, 3, 4};
  for (const Case& c : cases) {
    games::GuessDigits = {
        static_cast<int16_t>(c.guess / 1000), static_cast<int16_t>(c.guess / 100 % 10),
        static_cast<int16_t>(c.guess / 10 % 10), static_cast<int16_t>(c.guess % 10)};
    games::ScoreGuess();
    EXPECT_EQ(games::RightPlace, c.right) << c.guess;
    EXPECT_EQ(games::WrongPlace, c.wrong) << c.guess;
  }
}

TEST_F(CodeGameTest, GuessesOutsideFourDigitsAreRefused) {
  for (const char* bad : {"999", "10000", "-1234", "abc", "", "99999999999"}) {
    // The script ends right after the refused entry, so the warning is still open when the screen
    // is checked. The list covers too few and too many digits, a sign, letters, no input and a
    // number beyond 32 bits.
    Restart({{"KEYS", Guess(bad)}});
    games::InitWindows();
    kit::Window(11, 5, 44, 20);
    EXPECT_THROW(games::ReadGuess(), platform::KeyScriptExhausted) << bad;
    EXPECT_TRUE(testsupport::ScreenContains("Tallet skal vaere 4 ciffret !!!!!!!")) << bad;
    EXPECT_TRUE(testsupport::ScreenContains(" advarsel ")) << bad;
    EXPECT_EQ(games::WindowLevel, 1);

    // Here x answers the warning and a valid guess follows. ReadGuess must then return with the
    // new digits, the zero included, and with the warning gone from the screen.
    Restart({{"KEYS", Guess(bad) + "x " + Guess("9087")}});
    games::InitWindows();
    kit::Window(11, 5, 44, 20);
    games::ReadGuess();
    EXPECT_EQ(games::GuessDigits, (std::array<int16_t, 4>{9, 0, 8, 7})) << bad;
    EXPECT_FALSE(testsupport::ScreenContains("advarsel")) << bad;
    EXPECT_EQ(kit::CursorShape(), 0x0106);
  }
}

TEST_F(CodeGameTest, PointsOfAGame) {
  struct Case {
    int32_t seconds;
    int16_t guesses, points;
  };
  // Points are seconds times guesses, kept within 1 to 32767. A negative time has passed midnight
  // and gets a day added: -86340 + 86400 is 60 seconds, times 2 guesses is 120.
  const Case cases[] = {
      {300, 6, 1800},    {1200, 28, 32767},  // 33600 would wrap
      {0, 3, 1},         {-86340, 2, 120},   // 23:59:30 to 00:00:30
      {86399, 1, 32767},
  };
  for (const Case& c : cases)
    EXPECT_EQ(games::GamePoints(c.seconds, c.guesses), c.points) << c.seconds;
}

TEST_F(CodeGameTest, AGameOverMidnight) {
  const std::string start = "2026-03-02 23:59:30";
  const std::string code = CodeAt(start);
  Restart({{"START", start}, {"KEYS", "x x x +60s " + Guess(code) + "\"Bo\" Enter n"}});
  EXPECT_EQ(RunUntilHalt([] { games::CodeGameMain(); }), 0);
  // 60 seconds and one guess make 60 points, 0x3C. The length 2 is given because the string would
  // otherwise end before its zero byte.
  EXPECT_EQ(ReadFile("SCORE.DAT").substr(16, 2), std::string("\x3C\x00", 2));
}

TEST_F(CodeGameTest, InsertHighScoreKeepsTheListInOrder) {
  auto Set = [](std::vector<int> points) {
    // The list is a global that outlives each case, so it is emptied before the new points go in
    // from the front.
    games::HighScores.fill(games::ScoreEntry{});
    for (std::size_t i = 0; i < points.size(); ++i)
      games::HighScores[i].points = static_cast<int16_t>(points[i]);
  };
  struct Case {
    std::vector<int> before;
    int points, index;
  };
  // Fewer points are better, so the list rises from index 0, and entries with 0 points are free
  // places. With ten entries in use, 11 points land at index 10, past the ten that are saved.
  const Case cases[] = {
      {{}, 500, 0},
      {{100, 200, 300}, 200, 1},  // above the older entry of equal points
      {{100, 200, 300}, 900, 3},
      {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 10, 9},
      {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 11, 10},  // neither shown nor saved
  };
  for (const Case& c : cases) {
    Set(c.before);
    games::PlayerName = "Per";
    games::NewPoints = static_cast<int16_t>(c.points);
    games::InsertHighScore();
    EXPECT_EQ(games::NewEntryIndex, c.index) << c.points;
    EXPECT_EQ(int16_t(games::HighScores[c.index].points), c.points);
    EXPECT_EQ(std::string(games::HighScores[c.index].name, games::HighScores[c.index].nameLength),
              "Per");
    // The entries from the insertion point on must have moved down by one: with 200 put at index
    // 1, the old 200 and 300 are now at 2 and 3.
    for (int i = c.index + 1; i <= static_cast<int>(c.before.size()); ++i)
      EXPECT_EQ(int16_t(games::HighScores[i].points), c.before[i - 1]);
  }
}

TEST_F(CodeGameTest, ScoreFilesAreReadSafely) {
  std::string twenty;
  for (int i = 1; i <= 20; ++i) twenty += Record("p" + std::to_string(i), i * 10);
  struct Case {
    std::string file;
    std::vector<int> points;  // entries 0..12 from the front
    std::string firstName;
  };
  // Twenty records show that more than ten are kept in memory. The claimed length of 200 is cut to
  // the 15 bytes of the name field, and records with zero or negative points are dropped, which
  // brings Ida to the front.
  const Case cases[] = {
      {Record("Ole", 50) + Record("Eva", 70) + Record("Kim", 90), {50, 70, 90, 0}, "Ole"},
      {twenty, {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120, 130}, "p1"},
      {Record("AAAAAAAAAAAAAAA", 40, 200), {40, 0}, "AAAAAAAAAAAAAAA"},
      {Record("Neg", -5) + Record("Nul", 0) + Record("Ida", 30), {30, 0}, "Ida"},
  };
  for (const Case& c : cases) {
    WriteFile("score.dat", c.file);
    // Loading has to clear what the previous case left: the third file has one record, and the
    // entry after it must read 0 although twenty were loaded before.
    games::LoadHighScores();
    for (std::size_t i = 0; i < c.points.size(); ++i)
      EXPECT_EQ(int16_t(games::HighScores[i].points), c.points[i]) << i;
    EXPECT_EQ(std::string(games::HighScores[0].name, games::HighScores[0].nameLength), c.firstName);
  }
  // Saved back: ten records, the best first.
  WriteFile("score.dat", twenty);
  games::LoadHighScores();
  games::SaveHighScores();
  EXPECT_EQ(ReadFile("score.dat"), twenty.substr(0, 180));  // the name stays as it was
}

TEST_F(CodeGameTest, MissingScoreFileAndAFailedSave) {
  Restart({{"KEYS", "x"}});
  games::InitWindows();
  games::LoadHighScores();
  EXPECT_TRUE(testsupport::ScreenContains("ingen score fil"));
  EXPECT_EQ(int16_t(games::HighScores[0].points), 0);

  // A save that fails at any step keeps the old list whole; one killed at any step leaves
  // the old list or the new one, whole.
  namespace dos = platform::dos;
  const std::string old = Record("Ole", 50) + Record("Eva", 70);
  // Ny comes first, as 10 is fewer than 50 and 70; seven empty records fill the file up to ten.
  const std::string saved = Record("Ny", 10) + old + std::string(7 * 18, '\0');
  const struct {
    dos::DosOp op;
    int nth, code;
  } steps[] = {{dos::DosOp::Write, 2, dos::kDiskFull},       {dos::DosOp::Sync, 1, dos::kDiskFull},
               {dos::DosOp::Replace, 1, dos::kAccessDenied}, {dos::DosOp::Write, 2, dos::kKilled},
               {dos::DosOp::Replace, 1, dos::kKilled},       {dos::DosOp::Erase, 1, dos::kKilled},
               {dos::DosOp::Rename, 1, dos::kKilled}};
  for (const auto& step : steps) {
    SCOPED_TRACE(testing::Message() << int(step.op) << " " << step.code);
    WriteFile("score.dat", old);
    // The x is meant for the message of a failed save, which waits for a key; the check further
    // down that no key is left shows that the message took it.
    Restart({{"KEYS", "x"}});
    games::LoadHighScores();
    games::PlayerName = "Ny";
    games::NewPoints = 10;
    games::InsertHighScore();
    // Clears the screen so that a message found later can only come from the save.
    kit::ClrScr();
    // Set just before the save, after the file has been prepared and loaded. Failing the second
    // write lets the first one through, so the save breaks off halfway.
    dos::FailNth(step.op, step.nth, step.code);
    if (step.code == dos::kKilled) {
      try {
        games::SaveHighScores();
      } catch (const dos::Killed&) {
      }
      const std::string now = ReadFile("score.dat");
      // Either content is right, depending on the step at which the kill struck; a mixed or
      // shortened file is not.
      EXPECT_TRUE(now == old || now == saved);
      continue;
    }
    games::SaveHighScores();
    EXPECT_TRUE(testsupport::ScreenContains("ingen score fil"));
    EXPECT_TRUE(Pc().keyboard->Waiting().empty());
    EXPECT_EQ(int16_t(games::HighScores[0].points), 10);  // the list stays in memory
    EXPECT_EQ(ReadFile("score.dat"), old);
  }
}

TEST_F(CodeGameTest, TonesOfTheMarksAndTheSweeps) {
  kit::Window(11, 5, 44, 20);
  games::GuessRow = 3;
  games::ShowGuessScore(2, 1);
  // The two digits in the right place sound first at 450, then the misplaced one at 900.
  EXPECT_EQ(Frequencies(), (std::vector<int>{450, 450, 900}));
  for (const auto& t : Pc().speaker->Tones()) EXPECT_NEAR(t.durationNs, 100000000, 10000);
  // Row 3 of a window whose top is screen row 5 is screen row 7.
  EXPECT_EQ(testsupport::RowBytes(7, 29, 9), "\xF5\xF5  .\xF5   ");
  EXPECT_EQ(games::GuessRow, 4);

  // The log keeps growing, so it is emptied before each sweep to count that sweep's tones alone.
  Pc().speaker->ClearLog();
  games::RisingSweep();
  std::vector<int> f = Frequencies();
  // 700 to 1000 with both ends is 301 tones in steps of one. ASSERT stops here on a wrong count,
  // before front and back could be called on an empty vector.
  ASSERT_EQ(f.size(), 301u);
  EXPECT_EQ(f.front(), 700);
  EXPECT_EQ(f.back(), 1000);
  EXPECT_FALSE(Pc().speaker->IsOn());
  Pc().speaker->ClearLog();
  games::FallingSweep();
  f = Frequencies();
  ASSERT_EQ(f.size(), 301u);
  EXPECT_EQ(f.front(), 1000);
  EXPECT_EQ(f.back(), 700);
}

}  // namespace
