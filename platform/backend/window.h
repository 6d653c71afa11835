// The window backend (SDL2): beside the terminal or the headless backend it opens a window
// that shows the graphics frame buffer while graphics mode is on (640x350 stretched to the
// 4:3 of 640x480), gives the keys typed in it as BIOS key words of the US keyboard, writes
// the picture as a PNG file on Print Screen, and, when closed, ends the program as SIGTERM
// does. It is polled from the clock's sync steps: no thread of its own. Keys of the inner
// backend (the terminal, a headless key script) keep coming, and the inner backend shows
// the text screen as before.
//
// Settings (PC_ in the environment of a program):
//   GRAPH_WINDOW  1: open the window, 0: none; default 1 when a display is present
//                 (DISPLAY or WAYLAND_DISPLAY set), else 0
#pragma once

#include <cstdint>
#include <deque>
#include <memory>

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
  ~WindowBackend() override;

  void PollKeys() override;
  void KeyStarved() override;
  void Refresh() override;
  void Shutdown(int exitCode) override;
  bool HandOverTerminal() override { return inner_->HandOverTerminal(); }
  void TakeBackTerminal() override { inner_->TakeBackTerminal(); }

  Backend& Inner() { return *inner_; }
  // Whether the window is on the screen (graphics mode on).
  bool Shown() const { return shown_; }

 private:
  WindowBackend(Pc& thePc, std::unique_ptr<Backend> inner);
  bool Open();
  void Close();
  void HandleEvents();
  void Present();

  std::unique_ptr<Backend> inner_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  int textureHeight_ = 0;
  bool shown_ = false;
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
