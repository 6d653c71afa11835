// The start-up and graphics skeleton of the graphics games: the exit procedure that closes
// graphics mode, the lister of a game's help text, the single-line text box (also around the
// menu's key labels and the code game's top-10 list), the graphics start with its error
// exits, and the integer-to-text conversion.
#pragma once

#include <cstdint>
#include <string>

namespace games {

void GameExitProc();
// Lists the text file (name cut to 15 characters) from the cursor on, lines cut to 80
// characters; "ingen help fil" and a wait for Enter when there is none.
void ShowHelpFile(const std::string& name);
// Lists the text file as ShowHelpFile; "ingen saadan fil" and no wait when there is none.
void ShowTextFile(const std::string& name);
void DrawTextBox(int x1, int y1, int x2, int y2);
[[noreturn]] void AbortGraphics(const std::string& name);
void InitGraphics();
std::string IntToStr(int32_t n);
// The board games' coordinate prompt: reads one key, writes it at (x, y) in the current
// drawing colour and gives its digit when it is 1..highest, else 0.
int ReadPromptDigit(int x, int y, int highest);
// The board games' winner box in the winner's colour, outlined in the other's, and the
// Enter prompt below it; the prompt strip of the given height at the bottom is cleared.
void ShowWinnerBox(int winnerColour, int otherColour, const char* winner, int promptStrip);
// The start of every graphics game up to graphics mode: the exit procedure, the help text in
// its box, Enter, InitGraphics. The grid game puts the cursor at (2, 23) before the wait.
void StartGraphicsGame(const std::string& helpFile, bool cursorToPromptRow);

}  // namespace games
