// The sample working directory of the simulated plant: a configuration and a few moulds for a
// dosing machine with two heads, written into an empty working directory with the collector's own
// writers, so that the collector starts on its process screen rather than on a row of
// missing-data messages.
//
// Setting SAMPLE_DATA (PC_SAMPLE_DATA): 1 (default) fills a working directory that holds none
// of the collector's data files; 0 leaves every working directory as it is. A plant's data
// are never overwritten: a directory that lacks only "Config.dat" is left to the collector's
// missing-configuration message.
#pragma once

namespace apps {

// True when SAMPLE_DATA is not 0 and the working directory holds none of the collector's data
// files (configuration, users, mould files, counters, consumption, machine constants, the
// tables of the separately loaded units, "FILTER.DAT", "ErrText.dat", and no file in "LOG\"
// or "CTRLLOG\").
bool SampleWorkDirWanted();

// Writes every data file that the configuration load reads: "Config.dat", "Bruger.dat",
// the twenty mould files (moulds 1 to 4 at positions 1 to 4), "Forvalg.dat", "Toleranc.dat",
// "System.dat", "Forbrug.dat", "PLCELAST.DAT", "DbInds.dat", "SideConf.dat", "StregK.dat",
// "IULog.dat", "FlerPlas.dat", "Servo.dat", the error texts "ErrText.dat" (in the
// program's language), both help files, the editor's notes "TEXTF7.TXT" to "TEXTF10.TXT",
// and for the viewer and the service program the shift file "skifteh.dat", the search
// criteria "NormalP.dat" and the service parameters "TrovAL.dat" (the notes and these three
// only where they are missing),
// with the PLC on COM1 and the day log and the control log on; and makes their folders "LOG"
// and "CTRLLOG". Existing files are overwritten, so it is called only when
// SampleWorkDirWanted says so. The collector's tables are zero again afterwards; its
// configuration load reads them from the files. Every write is checked: when one fails (a
// disk too small), the files it made are erased again, one line on the screen names the
// file and why, and the program ends with exit code 255, so that the next start on a disk
// with room gets the whole sample.
void FillSampleWorkDir();

}  // namespace apps
