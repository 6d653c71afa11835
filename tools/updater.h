// The install and update tool: prepares and repairs the collector's working directory in one
// pass without a question to the operator. It makes the twenty mould files full size, keeps
// exactly one hundred control-log files of the current record size in "CTRLLOG" (the ones
// the collector recorded among them), and makes the directories "LOG" and "ROBOT". Every change is
// one plain line at the cursor; a file that is already right is left alone, so a second run says
// "Nothing to update !!!! ".
//
// A step that fails (a directory that cannot be made, a file that cannot be erased, created
// or written) writes an "ERROR !!!! " line in attribute CFh naming what and the file; the
// other checks still run and the tool ends with exit code 1 instead of 0.
#pragma once

#include <cstdint>

namespace tools {

inline constexpr uint32_t kFormDataFileSize = 39000;  // one mould page of 100 moulds
inline constexpr uint32_t kCtrlLogFileSize = 21672;   // one control-log record
inline constexpr int kCtrlLogFileCount = 100;
inline constexpr uint8_t kErrorAttr = 0xCF;

// Changes made in this run: a mould file made or completed, an erasure of old control-log
// files, a new set of control-log files. Making "LOG" or "ROBOT" does not count.
extern uint16_t& UpdateCount;
// An error line was written in this run (the exit code becomes 1).
extern bool& UpdateFailed;

[[noreturn]] void UpdaterMain();
void CheckAllFormDataFiles();
void CheckFormDataFile(uint8_t n, uint32_t size);
void EraseOldCtrlLogFiles();
// With other than 100 files: keeps the whole ones of the hundred numbers ending at the
// highest whole number (1 to 100 while that is lower), makes the missing numbers of that
// window empty and erases every other entry.
void CheckCtrlLogFiles();
void CheckLogDirectory();
void CheckRobotDirectory();

}  // namespace tools
