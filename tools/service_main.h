// The service and test program. It runs in the collector's working directory and offers a
// menu of five service functions: the search in the day logs, the profile print, the shift
// times, the day-log backup and the disk status; Ctrl-T in the menu shows an overview of the
// program and the machine. Started with any command-line word (the collector starts it so)
// it draws its menu over the caller's screen; started alone it first frames the screen.
#pragma once

#include <cstdint>

#include "platform/kit/menus.h"
#include "viewer/search_form.h"

namespace tools {

// True when the program was started without a command-line word.
extern bool& Standalone;
// The search parameters of the units, kept in "TrovAL.dat": the viewer's search record, with
// byte 18 the output target and bytes 51..56 the chosen log columns.
extern viewer::SearchCriteriaRecord& ServiceParameters;
// Files counted on the hard disk by the disk status (0 until it ran).
extern uint16_t& HardDiskFileCount;

inline constexpr const char* kServiceParameterFile = "TrovAL.dat";

// Item keys of the main menu, and the command Ctrl-T ends a choice with.
inline constexpr uint16_t kKeySearch = 22, kKeyShifts = 23, kKeyBackup = 24, kKeyDiskStatus = 25,
                          kKeyProfilePrint = 26;
inline constexpr uint8_t ServiceOverviewCommand = 15;

// The program: start, menu loop and end.
void ServiceMainBody();
void BuildServiceMenu(platform::kit::MenuPtr& m);
void ShowServiceOverview();
// "TrovAL.dat" into ServiceParameters: a failed read gives the zero record, its message and
// the wait for Enter.
void ReadServiceParameters();
// ServiceParameters into "TrovAL.dat"; a failed write is not reported.
void WriteServiceParameters();

}  // namespace tools
