// The window backend (SDL2): beside the terminal or the headless backend it opens a window
// that shows the graphics frame buffer while graphics mode is on (640x350 stretched to the
// 4:3 of 640x480), gives the keys typed in it as BIOS key words of the US keyboard (Ctrl and
// Pause is Ctrl-Break, 0000h), writes the picture as a PNG file on Print Screen, and, when
// closed, ends the program as SIGTERM does. It is polled from the clock's sync steps: no
// thread of its own. Keys of the inner backend (the terminal, a headless key script) keep
// coming, and the inner backend shows the text screen as before.
//
// As the display itself (PC_DISPLAY=window) the window also shows the text screen while
// graphics mode is off: 80x25 cells of 8x16 glyphs of the screen's code page (from the host's
// unifont file, text_glyphs.h) in the 16 text colours, blink and the cursor, stretched to
// 640x480; the inner backend is then a headless one whose key script, if any, still types,
// and the screen dump is written only when SCREEN_DUMP names a file.
//
// While a started program runs (HandOverTerminal .. TakeBackTerminal) the window is hidden.
//
// Settings (PC_ in the environment of a program):
//   GRAPH_WINDOW  1: open the window, 0: none; default 1 when a display is present
//                 (DISPLAY or WAYLAND_DISPLAY set), else 0
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "platform/backend/backend.h"
#include "platform/pc/clock.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace platform {

class WindowBackend : public Backend {
 public:
  // The window over the given backend; the inner backend itself when the setting asks for
  // no window or no window can be opened (said on standard error).
  static std::unique_ptr<Backend> Wrap(Pc& thePc, std::unique_ptr<Backend> inner);
  // The window as the display, text screen and graphics, over a headless backend; a window
  // that cannot be opened is a SettingError of DISPLAY.
  static std::unique_ptr<Backend> ShowTextScreen(Pc& thePc, std::unique_ptr<Backend> inner);
  ~WindowBackend() override;

  void PollKeys() override;
  void KeyStarved() override;
  void Refresh() override;
  void Shutdown(int exitCode) override;
  // A started program takes over: the window hides (true when the inner backend handed its
  // terminal over, or the window is the display: the program opens a window of its own).
  bool HandOverTerminal() override;
  // The started program has ended: the window comes back; keys typed into it meanwhile go.
  void TakeBackTerminal() override;

  Backend& Inner() { return *inner_; }
  // Whether the window is on the screen (graphics mode on, or the text screen shown).
  bool Shown() const { return shown_; }
  bool ShowsTextScreen() const { return textScreen_; }

  // The text screen's picture as last shown: 640x400 pixels, 0xAARRGGBB, row by row.
  static constexpr int kTextWidth = 640, kTextHeight = 400;
  const std::vector<uint32_t>& TextPicture() const { return textPicture_; }

 private:
  WindowBackend(Pc& thePc, std::unique_ptr<Backend> inner);
  bool Open();
  void Close();
  void HandleEvents();
  void Present();
  void PresentGraphics();
  void PresentText();
  // Whether the next picture may be shown now (and the time of showing it kept).
  bool DueForPicture(bool shownBefore);

  std::unique_ptr<Backend> inner_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  int textureHeight_ = 0;
  SDL_Texture* textTexture_ = nullptr;
  bool shown_ = false;
  bool textScreen_ = false;       // the window is the display
  bool innerHandedOver_ = false;  // a started program has the inner backend's terminal
  bool programRunning_ = false;   // a started program runs: the window stays hidden
  std::vector<uint32_t> textPicture_;
  uint64_t drawnTextChanges_ = ~uint64_t{0};
  int drawnCursor_ = -1, drawnBlinkPhase_ = -1;
  uint64_t presentedChanges_ = ~uint64_t{0};
  int64_t lastPresentNs_ = 0, lastEventsNs_ = 0;
  std::deque<uint16_t> typed_;  // keys the full BIOS buffer has no room for yet
  SyncListener listener_;       // the screen is shown from every clock step while open
};

// The key word of a key pressed in the window: the SDL scan code (the key's place on the
// keyboard) and SDL's modifier bits, read as the US keyboard. Digits of the main row give
// scan codes 02h..0Ah; the keypad gives its own scan codes with the digit under Num Lock and
// its editing keys without. 0 for a key that gives none (a modifier alone, Print Screen).
uint16_t WindowKeyWord(int sdlScancode, unsigned sdlModifiers);

}  // namespace platform
