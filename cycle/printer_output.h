// Printer output of the collector on LPT1. Every line goes through PrintLine, which checks
// the printer through the BIOS, indents the line by 8 blanks, tries a failed write once
// more, lets the operator abort with Esc and counts the lines on the sheet. Two printed
// blocks share a sheet: the first half is filled with empty lines to line 36, and the sheet
// is ended with a form feed after the second. In print mode "After closing MK" the screens
// saved after each shot are printed at the end of the cycle.
//
// Every routine returns true when everything was printed. A failure (printer not ready, a
// line that fails twice, Esc) is shown in an error box and ends the routine with false.
#pragma once

#include <cstdint>
#include <string_view>

namespace cycle {

// Lines printed on the current sheet: 0 at start, 1 after a form feed.
extern uint8_t& PrintLineCount;
// Set at every failure of PrintLine; nothing here clears it.
extern uint8_t& PrintFailure;
// Key words that were already waiting when the printing began: the abort test looks only
// at the first key typed behind them, so a key meant for the key dispatcher (an Esc that a
// system error put back) neither aborts the print nor is taken.
extern uint8_t& KeysBeforePrint;

// KeysBeforePrint := the number of key words waiting now.
void NoteKeysBeforePrint();

bool PrintLine(std::string_view Text);
// A line holding a form feed; the next line is line 1 of a new sheet.
bool PrintFormFeed();
// Completes the sheet after a printed block.
bool FinishPage();
// The printer's set-up sequence (ESC ":").
bool PrintInitSequence();
// The screen rectangle row by row; hidden cells (foreground = background) print as blanks.
bool PrintScreenArea(uint8_t Col1, uint8_t Row1, uint8_t Col2, uint8_t Row2);
// "Printed at dd/mm/yyyy      hh:mm:ss".
bool PrintTimestamp();
bool PrintBlankLine();
// Rows 1 to 23 of "D:1.SCR" and, for shots 2 and 3 of the cycle, of "D:2.SCR" and
// "D:3.SCR"; nothing (false) when the configuration has no multi-shot option. The screen is
// left showing the last file loaded.
bool PrintSavedScreens();

}  // namespace cycle
