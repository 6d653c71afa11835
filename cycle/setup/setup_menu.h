// The setup menu that Esc opens over the process screen (the configuration was read again
// from disk just before): log-in and log-out, the setup screens, the log-in history and the
// filter cleaning. Each screen edits a copy of its record and asks before it writes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace cycle {

// Item keys of the menu; the help topic of an item and of its screen is 300 + its key.
enum SetupMenuKey : uint16_t {
  KeyLogIn = 1,
  KeyLogOut = 2,
  KeyComponents = 11,
  KeyDisplay = 12,
  KeyCycleAndLogs = 13,
  KeyPlc = 14,
  KeyCardsAndInputs = 15,
  KeyAnalogOffsets = 16,
  KeyConfiguration = 17,
  KeySystemConstants = 20,
  KeyTolerances = 21,
  KeyServoParameters = 22,
  KeyMoulds = 23,
  KeyCounters = 24,
  KeyMultiPositionTable = 25,
  KeyBarcodeTexts = 26,
  KeyPlcDisplays = 27,
  KeyUsers = 28,
  KeyLogInHistory = 29,
  KeyFilterCleaning = 30,
};
inline constexpr uint16_t kSetupHelpTopicBase = 300;

// The menu, until Esc at its top level. On opening it asks for the filter cleaning when the
// newest one recorded is older than the interval of the tolerances (weeks).
void RunSetupMenu();
// True when the newest filter cleaning is older than the interval.
bool FilterCleaningDue();
// Asks the question on row 25 (the row comes back after it); Y, J or S answers true, any
// other key false.
bool AskYesNo(std::string_view question);
// Asks "Save changes (Y/N)?".
bool AskSaveChanges();
// Shows why a screen refuses a save or a key on row 25, with a tone; the row stays until the
// screen draws it again.
void ShowSetupRefusal(std::string_view message);
// Reads a user code of up to 8 characters, shown as '*', in a small window: Enter logs in
// with it, Esc goes back.
void LogInScreen();
// The log-in history, newest first, in a pick list.
void ShowLogInHistory();
// The three recorded cleanings, then the question of AskFilterCleaned.
void FilterCleaningScreen();
// AskFilterCleaned over the screen as it stands; once answered, the screen beneath its box
// is drawn again.
bool AskFilterCleanedOverScreen();
// One line of the log-in history: item 0 is the newest entry.
std::string LogInHistoryLine(uint16_t item);
// Entries in the log-in history.
uint16_t LogInHistoryCount();

}  // namespace cycle
