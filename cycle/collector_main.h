// The collector's entry: the module initialisations in their fixed order, the start-up of
// the main procedure (command line, interrupt hook, heap blocks, start-up lines, the
// configuration load, outputs and cycle variables), and the only regular way out, the 'q'
// key in the idle loop.
#pragma once

#include <cstdint>

#include "platform/pc/interrupts.h"

namespace cycle {

// Vector 0Ah as it was before the collector's interrupt procedure went in; nil when it was
// not installed.
extern platform::FarPointer& SavedInt0AVector;
// Interrupts served by IoCardInterrupt (read by nothing else).
extern uint32_t& IoCardIrqCount;

// Program entry: module initialisations, CollectorMain, end with exit code 0.
[[noreturn]] void MainBlock();
// Start-up, then the machine cycle without end.
[[noreturn]] void CollectorMain();
// Reads the first command-line word into the flags of cycle/command_line.h.
void ReadCommandLine();
// Interrupt procedure on vector 0Ah (IRQ2): output bit 6 of both I/O cards on, counts.
void IoCardInterrupt();
// Exit procedure: the saved exit procedure and vector 0Ah go back.
void RestoreIoCardInterrupt();
// The 'q' test of every idle pass, after the key dispatcher took the key that waited: a
// further waiting key 'q' ends the collector after Enter; any other key is dropped.
void TestQuitKey();

}  // namespace cycle
