// The terminal backend (ncursesw): shows the 80x25 text screen in the terminal (the screen's
// code page, 437 or 865, as Unicode, the 16 text colours, blink, the cursor), redrawing only
// changed cells and at most about 50 times a second, and reads the terminal's bytes raw,
// decoding them into BIOS key words. While graphics mode is on it shows the picture instead,
// coarsely, in upper half blocks (two blocks of 8 pixels across a cell). Ctrl-C typed is a
// key like any other (a program that turns the kit's break check on ends on it). The
// terminal is restored on every way out through the program's exit list (Shutdown, the
// destructor, exit, std::terminate, a crash signal), and the last screen's text is then written to
// it, as the DOS screen stayed visible after a program ended; not so with SCREEN_DUMP given empty,
// as a program of the system started by another gets it, whose screen then takes the terminal back.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <memory>

#include "platform/backend/backend.h"
#include "platform/backend/key_decoder.h"
#include "platform/host/exit_list.h"
#include "platform/pc/clock.h"
#include "platform/pc/video_memory.h"

struct screen;

namespace platform {

class TerminalBackend : public Backend {
 public:
  // nullptr when standard input and output are no terminal, or it has no description or
  // one without cursor addressing.
  static std::unique_ptr<TerminalBackend> Open(Pc& thePc);
  ~TerminalBackend() override;

  void PollKeys() override;
  void Refresh() override;
  void Shutdown(int exitCode) override;
  bool HandOverTerminal() override;
  void TakeBackTerminal() override;

  // Puts the terminal back as it was and writes the last screen's text (once).
  void Restore();

 private:
  explicit TerminalBackend(Pc& thePc);
  bool Start();
  // A resize of the terminal window came: the curses screen takes the new size and is
  // cleared (true), else false.
  bool TakeResize();
  void Draw();
  void DrawPicture();
  void ReadInput();

  ::screen* term_ = nullptr;
  bool open_ = false;
  bool leavesText_ = true;  // the last screen's text is written at the end
  int colours_ = 0;         // 16, 8, or 0 (monochrome: reverse and bold)

  std::array<uint8_t, kVideoBytes> shown_{};
  bool shownValid_ = false;
  uint64_t drawnChanges_ = 0;
  int drawnRow_ = -1, drawnColumn_ = -1;
  bool drawnHidden_ = false;
  int cursorMode_ = -1;  // what curs_set was last given
  int64_t lastDrawNs_ = 0, lastCompareNs_ = 0;
  int quietRefreshes_ = 0;  // refreshes with nothing counted since the host's time was read

  // While graphics mode is on the terminal shows the picture coarsely in half cells.
  bool pictureShown_ = false;
  uint64_t drawnPictureChanges_ = 0;
  int picturePairs_ = -1;  // first colour pair of the 16 x 16 picture pairs; 0: none

  KeyDecoder decoder_;
  std::deque<uint16_t> typed_;  // decoded keys the full BIOS buffer has no room for yet
  int64_t lastReadNs_ = 0;
  int64_t lastReadPcNs_ = -kNsPerMs;  // PC time the host's time was last read for it
  bool inputClosed_ = false;
  SyncListener listener_;
  host::ExitStep exitStep_;  // the terminal's restore on the program's exit list
};

}  // namespace platform
