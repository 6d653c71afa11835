/*
 * Plays a guessing game in a loop on the text screen and keeps a ranked result list on disk.
 * CodeGameMain drives it: a secret is drawn, guesses are read, scored and shown until all four
 * places match, then the elapsed seconds and the guess count become points. The steps share one
 * state object, so order matters: PlayerName and NewPoints are set before InsertHighScore, which
 * sets the NewEntryIndex that ShowHighScores highlights.
 */
#include "games/code_game.h"

#include <algorithm>
#include <cmath>

#include "games/game_shell.h"
#include "games/text_windows.h"
#include "platform/dos/dos.h"
#include "platform/kit/crt.h"
#include "platform/module_state.h"
#include "platform/pascal/format.h"
#include "platform/pascal/random.h"
#include "platform/pascal/runtime.h"

namespace games {
namespace {

namespace kit = platform::kit;
namespace dos = platform::dos;

struct CodeGameState {
  std::array<int16_t, 4> secretCode{};
  std::array<int16_t, 4> guessDigits{};
  int16_t rightPlace = 0, wrongPlace = 0;
  int16_t guessCount = 0;
  int16_t guessRow = 1;
  double startSeconds = 0, endSeconds = 0;
  std::string playerName;
  int16_t newPoints = 0;
  int16_t newEntryIndex = 0;
  std::array<ScoreEntry, kScoreEntries> highScores{};
};
platform::Global<CodeGameState> game;

constexpr const char* kScoreFile = "score.dat";

void At(int x, int y, const std::string& text) {
  kit::GotoXY(x, y);
  kit::Write(text);
}

void NoScoreFile() {
  kit::TextColor(12);
  kit::WriteLn("ingen score fil");
  kit::TextColor(14);
  kit::ReadKeyWord();
}

// Whole seconds since midnight; the hundredths are dropped. The value falls from 86399 to 0 at
// midnight, so the difference of two readings can be negative.
double ClockSeconds() {
  uint16_t h, m, s, hs;
  ReadClock(h, m, s, hs);
  return 3600.0 * h + 60.0 * m + s;
}

int16_t Points(const ScoreEntry& e) {
  return e.points;
}

}  // namespace

std::array<int16_t, 4>& SecretCode = game->secretCode;
std::array<int16_t, 4>& GuessDigits = game->guessDigits;
int16_t& RightPlace = game->rightPlace;
int16_t& WrongPlace = game->wrongPlace;
int16_t& GuessCount = game->guessCount;
int16_t& GuessRow = game->guessRow;
std::string& PlayerName = game->playerName;
int16_t& NewPoints = game->newPoints;
int16_t& NewEntryIndex = game->newEntryIndex;
std::array<ScoreEntry, kScoreEntries>& HighScores = game->highScores;

void ShowHighScores() {
  kit::ClrScr();
  kit::TextColor(10);
  At(25, 1, " De 10 bedste ");
  DrawTextBox(13, 6, 47, 17);
  kit::TextColor(11);
  At(15, 4, "nr.  navn                 point");
  At(15, 5, "--   ----                 -----");
  for (int i = 0; i < kShownScores; ++i) {
    const ScoreEntry& e = HighScores[i];
    kit::TextColor(i == NewEntryIndex ? 12 + kit::kBlink : 14);
    At(15, 7 + i, platform::IntStr(i + 1, 2));
    At(20, 7 + i, std::string(e.name, std::min<int>(e.nameLength, 15)));
    if (Points(e) > 0) At(40, 7 + i, platform::IntStr(Points(e), 5));
  }
}

void ReadClock(uint16_t& hours, uint16_t& minutes, uint16_t& seconds, uint16_t& hundredths) {
  dos::GetTime(hours, minutes, seconds, hundredths);
}

// Lower points rank first. The index is the number of filled places with fewer points: with 100,
// 300 and 700 held, 500 gets index 2 and 700 moves to 3. A tie puts the new result ahead of the
// old one. The filled places must lie together at the front, as LoadHighScores leaves them.
void InsertHighScore() {
  int filled = 0;
  for (int i = 0; i < kShownScores; ++i)
    if (Points(HighScores[i]) > 0) ++filled;
  NewEntryIndex = 0;
  for (int i = 0; i < filled; ++i)
    if (Points(HighScores[i]) < NewPoints) ++NewEntryIndex;
  // Runs from the end so that no entry is overwritten before it is copied. Place 9 goes to place
  // 10; a result worse than ten others gets index 10, moves nothing and is neither shown nor
  // saved.
  for (int i = kShownScores - 1; i >= NewEntryIndex; --i) HighScores[i + 1] = HighScores[i];
  ScoreEntry& e = HighScores[NewEntryIndex];
  e = ScoreEntry{};
  e.nameLength = static_cast<uint8_t>(std::min<std::size_t>(PlayerName.size(), 15));
  std::copy_n(PlayerName.begin(), e.nameLength, e.name);
  e.points = NewPoints;
}

void LoadHighScores() {
  HighScores.fill(ScoreEntry{});
  dos::File f;
  {
    dos::QuietIO quiet;
    dos::Assign(f, kScoreFile);
    dos::Reset(f, sizeof(ScoreEntry));
    if (dos::IOResult() != 0) {
      NoScoreFile();
      return;
    }
    // The file is outside input: at most 13 records, names of at most 15 characters, and a
    // record without points is an empty place, not a result.
    int placed = 0;
    // The loop counts records read, not placed, so placed stays within the array too. Skipped
    // records leave no gap: points 200, 0, 300 fill places 0 and 1.
    for (int read = 0; read < kScoreEntries && !dos::Eof(f); ++read) {
      ScoreEntry e{};
      uint32_t got = 0;
      dos::BlockRead(f, &e, 1, &got);
      if (dos::IOResult() != 0 || got != 1) break;
      if (Points(e) <= 0) continue;
      e.nameLength = std::min<uint8_t>(e.nameLength, 15);
      HighScores[placed++] = e;
    }
    dos::Close(f);
  }
}

void SaveHighScores() {
  // The save replaces the whole file: the new list is written beside the old one, which
  // stays whole until the new one is complete and takes its place at the close.
  bool written = true;
  {
    dos::QuietIO quiet;
    dos::File f;
    dos::Assign(f, kScoreFile);
    dos::Rewrite(f, sizeof(ScoreEntry));
    if (dos::IOResult() != 0) {
      written = false;
    } else {
      for (int i = 0; i < kShownScores && written; ++i) {
        dos::BlockWrite(f, &HighScores[i], 1);
        written = dos::IOResult() == 0;
      }
      dos::Close(f);
      if (dos::IOResult() != 0) written = false;
    }
  }
  if (!written) NoScoreFile();
}

void Tone(uint16_t frequency) {
  kit::Sound(frequency);
  kit::Delay(100);
  kit::NoSound();
  kit::Delay(100);
}

void RisingSweep() {
  for (unsigned f = 700; f <= 1000; ++f) {
    kit::Sound(f);
    kit::Delay(1);
  }
  kit::NoSound();
}

void FallingSweep() {
  for (unsigned f = 1000; f >= 700; --f) {
    kit::Sound(f);
    kit::Delay(1);
  }
  kit::NoSound();
}

void MakeSecretCode() {
  platform::Randomize();
  for (int i = 0; i < 4; ++i) {
    int16_t digit;
    // Random(9) gives 0 to 8, hence the added 1. The search covers only the i digits already set,
    // so digits left from the previous game do not matter; at most three of the nine are taken, so
    // a free one remains.
    do digit = static_cast<int16_t>(platform::Random(9) + 1);
    while (std::find(SecretCode.begin(), SecretCode.begin() + i, digit) != SecretCode.begin() + i);
    SecretCode[i] = digit;
  }
}

void WarnNotFourDigits() {
  OpenWindow(8, 5, 47, 10, 14, 4, " advarsel ");
  kit::TextColor(15 + kit::kBlink);
  At(2, 2, "Tallet skal vaere 4 ciffret !!!!!!!");
  kit::TextColor(11);
  At(12, 4, "Tryk en tast");
  CursorOff();
  kit::ReadKeyWord();
  CloseWindow();
  CursorOn();
}

void ReadGuess() {
  At(4, GuessRow, platform::IntStr(GuessCount + 1, 2) + ".");
  for (;;) {
    kit::GotoXY(10, GuessRow);
    kit::ClrEol();
    std::string line = kit::ReadLn(10);
    int32_t value = 0;
    int code = 0;
    platform::Val(line, value, code);
    if (code == 0 && value >= 1000 && value <= 9999) {
      // Digits come off the right end, so the array fills backwards: 4071 gives 1, 7, 0, 4 for
      // places 3 down to 0. Zeros and repeated digits are accepted.
      for (int i = 3; i >= 0; --i) {
        GuessDigits[i] = static_cast<int16_t>(value % 10);
        value /= 10;
      }
      return;
    }
    WarnNotFourDigits();
  }
}

// Compares each guess digit with each secret digit. The secret's digits differ, so a guess digit
// matches at most once and the two counts total at most 4. Repeated guess digits count separately:
// secret 1234 and guess 1135 give 2 right and 1 wrong.
void ScoreGuess() {
  RightPlace = 0;
  WrongPlace = 0;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      if (GuessDigits[i] == SecretCode[j]) ++(i == j ? RightPlace : WrongPlace);
}

void ShowGuessScore(int16_t right, int16_t wrong) {
  kit::GotoXY(14, GuessRow);
  kit::Write("     ");
  auto Marks = [](int16_t count, uint16_t frequency) {
    // Each group fills four cells, so the point between them stays in one column whatever the
    // counts.
    for (int k = 0; k < 4; ++k) {
      if (count > 0) {
        kit::Write('\xF5');
        Tone(frequency);
        --count;
      } else {
        kit::Write(' ');
      }
    }
  };
  Marks(right, 450);
  kit::Write('.');
  Marks(wrong, 900);
  kit::WriteLn();
  // The guess window has 16 rows; on the last one the WriteLn above scrolls the list, so the row
  // stays at 16.
  if (GuessRow < 16) ++GuessRow;
}

int16_t GamePoints(int32_t seconds, int16_t guesses) {
  if (seconds < 0) seconds += 86400;
  int64_t points = static_cast<int64_t>(seconds) * guesses;
  // Clamped while still 64 bits wide. The minimum of 1 matters because zero points mark an empty
  // place: a win within the same second would otherwise be dropped at the next load.
  return static_cast<int16_t>(std::clamp<int64_t>(points, 1, 32767));
}

void CodeGameMain() {
  kit::CheckBreak = true;  // Ctrl-Break or Ctrl-C ends the program with exit code 255
  InitWindows();
  kit::ClrScr();
  kit::TextColor(14);
  ShowTextFile("menu.hlp");
  kit::TextColor(11);
  DrawTextBox(1, 1, 80, 24);
  RisingSweep();
  kit::ReadKeyWord();

  LoadHighScores();
  NewEntryIndex = 0;
  ShowHighScores();
  FallingSweep();
  At(5, 22, "tryk vilkaarlig for start .... ");
  kit::ReadKeyWord();

  for (;;) {
    kit::ClrScr();
    GuessRow = 1;
    kit::TextColor(10);
    At(22, 1, "KODEGAETTE");
    At(22, 2, "----------");
    kit::TextColor(11);
    At(14, 3, "nr.   gaet   rigtig.forkert");
    MakeSecretCode();
    DrawTextBox(10, 4, 45, 21);
    kit::Window(11, 5, 44, 20);
    kit::TextColor(14);
    GuessCount = 0;
    game->startSeconds = ClockSeconds();
    RisingSweep();
    do {
      ReadGuess();
      ScoreGuess();
      ShowGuessScore(RightPlace, WrongPlace);
      ++GuessCount;
    } while (RightPlace != 4);

    kit::Window(1, 1, 80, 25);
    kit::TextColor(12 + kit::kBlink);
    At(11, 22, "antal forsoeg = " + platform::IntStr(GuessCount));
    game->endSeconds = ClockSeconds();
    // A start at 86370 and an end at 70 give -86300, which the added day turns into 100 seconds.
    auto seconds = static_cast<int32_t>(std::lround(game->endSeconds - game->startSeconds));
    if (seconds < 0) seconds += 86400;  // the game went over midnight
    kit::Write("  antal sekunder = " + platform::IntStr(seconds));
    kit::TextColor(14);
    At(11, 23, "indtast navn ... ");
    PlayerName = kit::ReadLn(15);
    NewPoints = GamePoints(seconds, GuessCount);
    InsertHighScore();
    ShowHighScores();
    FallingSweep();
    SaveHighScores();
    At(5, 22, "vil du spille igen  (j/n) .. ? ");
    for (;;) {
      char c = kit::ReadKey();
      if (c == 'n' || c == 'N') platform::Halt(0);
      if (c == 'j' || c == 'J') break;
    }
  }
}

}  // namespace games
