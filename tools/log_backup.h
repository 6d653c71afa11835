// The menu's "Logdata backup": copies the day files of "LOG" into the folder "LOG" of a drive
// the operator names (A: unless another letter is typed). A file of the same name and size
// already there is not copied again; before each copy the room on the drive is checked, and
// a full drive ends the backup. At the end the operator sees how many files were copied.
// The drives are folders of the host (settings PC_DRIVE_A ...), so no disk is formatted.
#pragma once

#include <cstdint>

namespace tools {

void LogBackupInit();
void BackupLogData();
// The backup of the day files to the drive (1 = A, 2 = B, ...): the files copied, or -1 when
// the drive does not exist or its "LOG" folder cannot be made. Full tells whether the drive
// ran out of room before the last file.
int BackupDayFiles(uint8_t drive, bool& full);

}  // namespace tools
