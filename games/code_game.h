// The code-breaking game: four different digits 1 to 9 to find; after each four-digit guess
// marks and tones tell how many digits stand in the right place and how many elsewhere.
// The result (seconds times guesses, lower is better) goes into a top-10 list kept in
// "score.dat".
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/pascal/le_int.h"

namespace games {

// One place of the top-10 list as "score.dat" holds it. Points 0 with an empty name is an
// empty place.
struct ScoreEntry {
  uint8_t nameLength;
  char name[15];  // code page 865; bytes after the length are not significant
  platform::LeInt<int16_t> points;
};
static_assert(sizeof(ScoreEntry) == 18);
static_assert(offsetof(ScoreEntry, nameLength) == 0);
static_assert(offsetof(ScoreEntry, name) == 1);
static_assert(offsetof(ScoreEntry, points) == 16);

inline constexpr int kScoreEntries = 13;  // 0..9 shown and saved, 10 pushed out, 11..12 spare
inline constexpr int kShownScores = 10;

extern std::array<int16_t, 4>& SecretCode;
extern std::array<int16_t, 4>& GuessDigits;
extern int16_t& RightPlace;
extern int16_t& WrongPlace;
extern int16_t& GuessCount;
extern int16_t& GuessRow;
extern std::string& PlayerName;
extern int16_t& NewPoints;
extern int16_t& NewEntryIndex;
extern std::array<ScoreEntry, kScoreEntries>& HighScores;

void ShowHighScores();
void ReadClock(uint16_t& hours, uint16_t& minutes, uint16_t& seconds, uint16_t& hundredths);
void InsertHighScore();
void LoadHighScores();
void SaveHighScores();
void Tone(uint16_t frequency);
void RisingSweep();
void FallingSweep();
void MakeSecretCode();
void WarnNotFourDigits();
void ReadGuess();
void ScoreGuess();
void ShowGuessScore(int16_t right, int16_t wrong);
// Seconds times guesses; a game over midnight has 86400 s added, and the points stay within
// 1..32767 so that a result never wraps into the best place.
int16_t GamePoints(int32_t seconds, int16_t guesses);
void CodeGameMain();

}  // namespace games
