/*
 * Puts an SDL window around another backend, showing the graphics picture and, with textScreen_
 * set, the text screen too, and turns key presses into BIOS key words. Wrap or ShowTextScreen
 * builds the object and Open makes the SDL objects; after that PollKeys fetches keys, and Refresh,
 * which the PC's clock also calls, handles events and then draws. Keys wait in typed_ until the
 * keyboard buffer takes them. Change counters decide whether a picture is drawn again, and all
 * ones in one of them forces a full redraw. Between HandOverTerminal and TakeBackTerminal
 * programRunning_ keeps the window hidden.
 */
#include "platform/backend/window.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/backend/key_decoder.h"
#include "platform/backend/text_glyphs.h"
#include "platform/graph/graph.h"
#include "platform/host/process.h"
#include "platform/host/time.h"
#include "platform/kit/keys.h"
#include "platform/pc/key_buffer.h"
#include "platform/pc/pc.h"
#include "platform/pc/video_memory.h"

namespace platform {

namespace {

// Also the renderer's logical size, so SDL scales the picture to a resized window and leaves bars
// where the shape is not 4:3.
constexpr int kWindowWidth = 640;
constexpr int kWindowHeight = 480;
constexpr int64_t kPresentStepNs = 20 * kNsPerMs;  // at most 50 pictures a second
// Least host time between two looks at SDL's event queue while the clock is paced.
constexpr int64_t kEventStepNs = kNsPerMs;
// Blinking characters and the cursor are on and off for this long each, on the PC's clock.
constexpr int64_t kBlinkHalfNs = 267 * kNsPerMs;

// The 16 text colours of the colour adapter.
constexpr uint32_t kTextColours[16] = {
    0xFF000000, 0xFF0000AA, 0xFF00AA00, 0xFF00AAAA, 0xFFAA0000, 0xFFAA00AA, 0xFFAA5500, 0xFFAAAAAA,
    0xFF555555, 0xFF5555FF, 0xFF55FF55, 0xFF55FFFF, 0xFFFF5555, 0xFFFF55FF, 0xFFFFFF55, 0xFFFFFFFF};

// A variable that is set but empty counts as no display. True means only that a display is named,
// so Open can still fail afterwards.
bool DisplayPresent() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    if (!host::Environment(name).empty()) return true;
  }
  return false;
}

// The characters of the main block of the US keyboard, plain and with Shift.
struct MainKey {
  // A scan code names a key's position, so the characters follow the US layout whatever layout the
  // host uses.
  SDL_Scancode code;
  char plain, shifted;
};
// Letters are not listed: WindowKeyWord computes them from the scan code, because Caps Lock acts
// on them alone.
constexpr MainKey kMainKeys[] = {
    {SDL_SCANCODE_1, '1', '!'},           {SDL_SCANCODE_2, '2', '@'},
    {SDL_SCANCODE_3, '3', '#'},           {SDL_SCANCODE_4, '4', '$'},
    {SDL_SCANCODE_5, '5', '%'},           {SDL_SCANCODE_6, '6', '^'},
    {SDL_SCANCODE_7, '7', '&'},           {SDL_SCANCODE_8, '8', '*'},
    {SDL_SCANCODE_9, '9', '('},           {SDL_SCANCODE_0, '0', ')'},
    {SDL_SCANCODE_MINUS, '-', '_'},       {SDL_SCANCODE_EQUALS, '=', '+'},
    {SDL_SCANCODE_LEFTBRACKET, '[', '{'}, {SDL_SCANCODE_RIGHTBRACKET, ']', '}'},
    {SDL_SCANCODE_BACKSLASH, '\\', '|'},  {SDL_SCANCODE_SEMICOLON, ';', ':'},
    {SDL_SCANCODE_APOSTROPHE, '\'', '"'}, {SDL_SCANCODE_GRAVE, '`', '~'},
    {SDL_SCANCODE_COMMA, ',', '<'},       {SDL_SCANCODE_PERIOD, '.', '>'},
    {SDL_SCANCODE_SLASH, '/', '?'},       {SDL_SCANCODE_SPACE, ' ', ' '},
};

// The keypad: its scan code, its digit under Num Lock, its editing key without.
struct PadKey {
  SDL_Scancode code;
  // Goes into the high byte of the key word when the key types its digit.
  uint8_t scan;
  char digit;
  int edit;  // EditKey, or -1 for none (the 5)
};
// Enter and the four arithmetic keys of the pad are absent because Num Lock does not change them;
// the switch in WindowKeyWord handles them.
constexpr PadKey kPadKeys[] = {
    {SDL_SCANCODE_KP_7, 0x47, '7', static_cast<int>(EditKey::Home)},
    {SDL_SCANCODE_KP_8, 0x48, '8', static_cast<int>(EditKey::Up)},
    {SDL_SCANCODE_KP_9, 0x49, '9', static_cast<int>(EditKey::PgUp)},
    {SDL_SCANCODE_KP_4, 0x4B, '4', static_cast<int>(EditKey::Left)},
    {SDL_SCANCODE_KP_5, 0x4C, '5', -1},
    {SDL_SCANCODE_KP_6, 0x4D, '6', static_cast<int>(EditKey::Right)},
    {SDL_SCANCODE_KP_1, 0x4F, '1', static_cast<int>(EditKey::End)},
    {SDL_SCANCODE_KP_2, 0x50, '2', static_cast<int>(EditKey::Down)},
    {SDL_SCANCODE_KP_3, 0x51, '3', static_cast<int>(EditKey::PgDn)},
    {SDL_SCANCODE_KP_0, 0x52, '0', static_cast<int>(EditKey::Ins)},
    {SDL_SCANCODE_KP_PERIOD, 0x53, '.', static_cast<int>(EditKey::Del)},
};

// Writes key only when it returns true; the caller's variable stays uninitialised otherwise and
// must not be read.
bool EditKeyOf(SDL_Scancode code, EditKey& key) {
  switch (code) {
    case SDL_SCANCODE_UP:
      key = EditKey::Up;
      return true;
    case SDL_SCANCODE_DOWN:
      key = EditKey::Down;
      return true;
    case SDL_SCANCODE_LEFT:
      key = EditKey::Left;
      return true;
    case SDL_SCANCODE_RIGHT:
      key = EditKey::Right;
      return true;
    case SDL_SCANCODE_HOME:
      key = EditKey::Home;
      return true;
    case SDL_SCANCODE_END:
      key = EditKey::End;
      return true;
    case SDL_SCANCODE_PAGEUP:
      key = EditKey::PgUp;
      return true;
    case SDL_SCANCODE_PAGEDOWN:
      key = EditKey::PgDn;
      return true;
    case SDL_SCANCODE_INSERT:
      key = EditKey::Ins;
      return true;
    case SDL_SCANCODE_DELETE:
      key = EditKey::Del;
      return true;
    default:
      return false;
  }
}

// A character key with Ctrl: the letters and the few others that give a control character.
uint16_t CtrlCharacterKey(char c) {
  // 'c' gives 'c' - 'a' + 1 = 3, the character of Ctrl-C. A capital would match nothing here and
  // end as 0, so the caller turns Caps Lock's capitals into small letters first.
  if (c >= 'a' && c <= 'z') return TypedKeyWord(static_cast<uint8_t>(c - 'a' + 1));
  switch (c) {
    case '2':
      return TypedKeyWord(0x00);
    case '6':
      return TypedKeyWord(0x1E);
    case '-':
      return TypedKeyWord(0x1F);
    case '\\':
      return TypedKeyWord(0x1C);
    case ']':
      return TypedKeyWord(0x1D);
    case '[':
      // Esc has the character 0x1B too, so the character alone cannot tell the two keys apart; the
      // word is written out with 0x1A, the scan code of the [ key, in its high byte.
      return 0x1A1B;
    case ' ':
      return kit::kKeySpace;
    default:
      return 0;
  }
}

}  // namespace

// Returns 0 for a key that types nothing, and HandleEvents then drops it. Keys with words of their
// own are tried first and the character keys last; where a key has variants for several modifiers,
// Alt goes before Ctrl and Ctrl before Shift.
uint16_t WindowKeyWord(int sdlScancode, unsigned sdlModifiers) {
  auto code = static_cast<SDL_Scancode>(sdlScancode);
  unsigned mods = 0;
  if (sdlModifiers & KMOD_SHIFT) mods |= kModShift;
  if (sdlModifiers & KMOD_CTRL) mods |= kModCtrl;
  if (sdlModifiers & KMOD_ALT) mods |= kModAlt;
  bool numLock = (sdlModifiers & KMOD_NUM) != 0;
  bool capsLock = (sdlModifiers & KMOD_CAPS) != 0;

  // SDL numbers F1 to F12 without a gap, so F3 is two above F1 and gives 2 + 1 = 3.
  if (code >= SDL_SCANCODE_F1 && code <= SDL_SCANCODE_F12)
    return FunctionKeyWord(code - SDL_SCANCODE_F1 + 1, mods);
  EditKey edit;
  if (EditKeyOf(code, edit)) return EditKeyWord(edit, mods);
  for (const PadKey& p : kPadKeys) {
    if (p.code != code) continue;
    // Num Lock counts only with no modifier held: 7 then gives 0x47 << 8 | 0x37 = 0x4737. With
    // Shift, Ctrl or Alt the key acts as its editing key, Num Lock or not.
    if (numLock && !(mods & (kModShift | kModCtrl | kModAlt)))
      return static_cast<uint16_t>(p.scan << 8 | static_cast<uint8_t>(p.digit));
    return p.edit < 0 ? 0 : EditKeyWord(static_cast<EditKey>(p.edit), mods);
  }
  switch (code) {
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
      return (mods & kModAlt)    ? AltKeyWord(0x0D)
             : (mods & kModCtrl) ? kit::kKeyCtrlEnter
                                 : kit::kKeyEnter;
    case SDL_SCANCODE_ESCAPE:
      return (mods & kModAlt) ? AltKeyWord(0x1B) : kit::kKeyEsc;
    case SDL_SCANCODE_BACKSPACE:
      return (mods & kModAlt)    ? AltKeyWord(0x08)
             : (mods & kModCtrl) ? kit::kKeyCtrlBackspace
                                 : kit::kKeyBackspace;
    case SDL_SCANCODE_TAB:
      return (mods & kModAlt)     ? AltKeyWord(0x09)
             : (mods & kModCtrl)  ? 0x9400
             : (mods & kModShift) ? kit::kKeyShiftTab
                                  : kit::kKeyTab;
    // The high byte keeps these apart from the same characters of the main block: 0x352F is scan
    // code 0x35 over '/', 0x2F. Modifiers are ignored for the four keys.
    case SDL_SCANCODE_KP_DIVIDE:
      return 0x352F;
    case SDL_SCANCODE_KP_MULTIPLY:
      return 0x372A;
    case SDL_SCANCODE_KP_MINUS:
      return 0x4A2D;
    case SDL_SCANCODE_KP_PLUS:
      return 0x4E2B;
    default:
      break;
  }
  char plain = 0, shifted = 0;
  if (code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_Z) {
    plain = static_cast<char>('a' + (code - SDL_SCANCODE_A));
    shifted = static_cast<char>(plain - 'a' + 'A');
    // The swap makes Shift undo Caps Lock: for the A key plain becomes 'A' and shifted 'a'. Digits
    // and signs take the other branch and are not affected.
    if (capsLock) std::swap(plain, shifted);
  } else {
    for (const MainKey& k : kMainKeys)
      if (k.code == code) {
        plain = k.plain;
        shifted = k.shifted;
      }
  }
  if (!plain) return 0;
  if (mods & kModAlt) return AltKeyWord(static_cast<uint8_t>(plain));
  if (mods & kModCtrl)
    return CtrlCharacterKey(plain >= 'A' && plain <= 'Z' ? plain - 'A' + 'a' : plain);
  return TypedKeyWord(static_cast<uint8_t>((mods & kModShift) ? shifted : plain));
}

// GRAPH_WINDOW chooses; without it a window is wanted only when a program is run and a display is
// named. With 0 the inner backend comes back unwrapped.
std::unique_ptr<Backend> WindowBackend::Wrap(Pc& thePc, std::unique_ptr<Backend> inner) {
  bool byDefault = thePc.Options().programRun && DisplayPresent();
  std::string value = thePc.Setting("GRAPH_WINDOW", byDefault ? "1" : "0");
  if (value != "0" && value != "1")
    BadSetting("GRAPH_WINDOW", value, "neither 0 nor 1", "1 (a graphics window) or 0");
  if (value == "0") return inner;
  std::unique_ptr<WindowBackend> window(new WindowBackend(thePc, std::move(inner)));
  if (!window->Open()) {
    std::fprintf(stderr, "no graphics window (%s): running without one\n", SDL_GetError());
    // The inner backend is moved out before the failed window object is destroyed, so the program
    // goes on with the display it had.
    return std::move(window->inner_);
  }
  return window;
}

// Here the window is the display itself, so a failure is reported through BadSetting and not
// passed over as in Wrap.
std::unique_ptr<Backend> WindowBackend::ShowTextScreen(Pc& thePc, std::unique_ptr<Backend> inner) {
  std::unique_ptr<WindowBackend> window(new WindowBackend(thePc, std::move(inner)));
  // Must be set before Open, which allocates textPicture_ only when it is; PresentText writes into
  // that buffer.
  window->textScreen_ = true;
  // Without a display SDL may still find a driver that shows nothing (a test names its
  // driver itself): the program would run where nobody sees it.
  if (!DisplayPresent() && host::Environment("SDL_VIDEODRIVER").empty())
    BadSetting("DISPLAY", "window", "no display (DISPLAY and WAYLAND_DISPLAY are not set)",
               "window only where a display is present, terminal or headless");
  if (!window->Open())
    BadSetting("DISPLAY", "window", std::string("no window can be opened: ") + SDL_GetError(),
               "window only where a display is present, terminal or headless");
  return window;
}

WindowBackend::WindowBackend(Pc& thePc, std::unique_ptr<Backend> inner)
    : Backend(thePc), inner_(std::move(inner)) {}

// After a Shutdown the SDL pointers are already null, and Close then skips them.
WindowBackend::~WindowBackend() {
  Close();
}

bool WindowBackend::Open() {
  // The program handles its signals itself (SIGTERM and SIGINT end it through its exit
  // chain), so SDL must not take them.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  // Created hidden: Present shows it once there is a picture, so a wrapped program that stays in
  // text mode opens no visible window.
  window_ = SDL_CreateWindow(pc_.Options().programPath.c_str(), SDL_WINDOWPOS_UNDEFINED,
                             SDL_WINDOWPOS_UNDEFINED, kWindowWidth, kWindowHeight,
                             SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
  // No vsync is asked for; DueForPicture sets the pace of the pictures.
  if (window_) renderer_ = SDL_CreateRenderer(window_, -1, 0);
  if (!renderer_) {
    Close();
    return false;
  }
  // Both modes fill the same 4:3 picture, as on the monitor: 350 lines are stretched.
  SDL_RenderSetLogicalSize(renderer_, kWindowWidth, kWindowHeight);
  // Lets the window follow the clock even while the program polls no keys. It is added only after
  // the renderer exists, and since it captures this, Close has to release it.
  listener_ = pc_.clock.AddSyncListener([this] { Refresh(); });
  if (textScreen_) textPicture_.assign(static_cast<std::size_t>(kTextWidth * kTextHeight), 0);
  return true;
}

// The listener goes first, so that no Refresh reaches objects being destroyed; then the textures,
// the renderer that owns them and the window. The null pointers make a second call harmless and
// let HandleEvents and Present return early.
void WindowBackend::Close() {
  listener_.Release();
  if (texture_) SDL_DestroyTexture(texture_);
  if (textTexture_) SDL_DestroyTexture(textTexture_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) {
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  texture_ = nullptr;
  textTexture_ = nullptr;
  renderer_ = nullptr;
  window_ = nullptr;
  shown_ = false;
}

// Empties SDL's queue into typed_, then cuts typed_ to 64 keys from the back: when a program reads
// no keys the newest are lost and the earlier ones keep their order.
void WindowBackend::HandleEvents() {
  if (!window_) return;
  // A program looks at the window at most once a host millisecond (it polls the keyboard
  // far more often); a test, on unpaced time, at every call.
  int64_t now = host::MonotonicNs();
  if (pc_.clock.Paced() && now - lastEventsNs_ < kEventStepNs) return;
  lastEventsNs_ = now;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT:
        host::RequestEnd();  // the program ends from its next clock step
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) host::RequestEnd();
        // The window's contents may be lost or the wrong size; all ones differs from the device's
        // counter, so PresentGraphics draws again although the picture has not changed.
        if (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
            e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
          presentedChanges_ = ~uint64_t{0};
        break;
      // A held key arrives as repeated SDL_KEYDOWN events, and each is typed, as the repeat flag
      // is not looked at.
      case SDL_KEYDOWN:
        if (e.key.keysym.scancode == SDL_SCANCODE_PRINTSCREEN) {
          pc_.graphics->WriteDump();
        } else if (e.key.keysym.scancode == SDL_SCANCODE_PAUSE && (e.key.keysym.mod & KMOD_CTRL)) {
          // Pushed directly, because a 0 from WindowKeyWord means no key and would be dropped.
          typed_.push_back(0x0000);  // Ctrl-Break
        } else if (uint16_t k = WindowKeyWord(e.key.keysym.scancode, e.key.keysym.mod)) {
          typed_.push_back(k);
        }
        break;
      default:
        break;
    }
  }
  while (typed_.size() > 64) typed_.pop_back();
}

// Brings the window's visibility in line with the state first, then draws for the mode that is on.
// It can be called at any time, as unchanged pictures are skipped further down.
void WindowBackend::Present() {
  if (!window_) return;
  const bool graphics = pc_.graphics->Active();
  if (programRunning_ || (!graphics && !textScreen_)) {
    if (shown_) SDL_HideWindow(window_);
    shown_ = false;
    return;
  }
  if (!shown_) {
    SDL_ShowWindow(window_);
    shown_ = true;
    // A window just shown holds no valid picture. Resetting both counters forces a drawing and
    // also lifts the 20 ms wait for it.
    presentedChanges_ = ~uint64_t{0};
    drawnTextChanges_ = ~uint64_t{0};
  }
  if (graphics)
    PresentGraphics();
  else
    PresentText();
}

// Call it only when there is something to draw, since a true answer restarts the wait. Callers
// store the new counters only after true, so a change refused 10 ms after the last picture is
// still noticed by a later Refresh.
bool WindowBackend::DueForPicture(bool shownBefore) {
  // A program shows at most 50 pictures a second (a first one at once); a test every one.
  int64_t now = host::MonotonicNs();
  if (pc_.clock.Paced() && shownBefore && now - lastPresentNs_ < kPresentStepNs) return false;
  lastPresentNs_ = now;
  return true;
}

void WindowBackend::PresentText() {
  const Screen& s = *pc_.screen;
  presentedChanges_ = ~uint64_t{0};  // graphics mode shows its whole picture when it comes
  // 0 is the visible half, 1 the hidden one: at 300 ms 300 / 267 = 1 gives 1, at 600 ms 2 & 1
  // gives 0.
  const int phase = static_cast<int>((pc_.clock.Now() / kBlinkHalfNs) & 1);
  const int cursor = s.CursorHidden() ? -1
                                      : ((s.cursorRow * 128 + s.cursorColumn) << 10 |
                                         (s.cursorStart & 0x1F) << 5 | (s.cursorEnd & 0x1F));
  if (s.changes == drawnTextChanges_ && cursor == drawnCursor_ && phase == drawnBlinkPhase_) return;
  if (!DueForPicture(drawnTextChanges_ != ~uint64_t{0})) return;
  drawnTextChanges_ = s.changes;
  drawnCursor_ = cursor;
  drawnBlinkPhase_ = phase;

  const TextGlyphSet& glyphs = TextGlyphs(s.codePage);
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      const uint8_t a = s.AttrAt(row, column);
      const TextGlyph& glyph = glyphs[s.CharAt(row, column)];
      // The low four bits are the foreground, the next three the background and bit 7 blinking:
      // 0x9E is blinking yellow (14) on blue (1).
      const uint32_t fg = kTextColours[a & 15], bg = kTextColours[(a >> 4) & 7];
      const bool hidden = (a & 0x80) && phase == 1;  // blinking, in its off half
      // Rows and columns count from 1: row 2, column 3 starts 16 pixel lines down and 16 pixels
      // in.
      uint32_t* cell =
          textPicture_.data() + static_cast<std::size_t>(((row - 1) * kGlyphHeight) * kTextWidth +
                                                         (column - 1) * kGlyphWidth);
      for (int y = 0; y < kGlyphHeight; ++y) {
        const uint8_t bits = hidden ? 0 : glyph[static_cast<std::size_t>(y)];
        for (int x = 0; x < kGlyphWidth; ++x)
          cell[y * kTextWidth + x] = (bits & (0x80 >> x)) ? fg : bg;
      }
    }
  }
  // The cursor: its scan lines of the 8-line cell, each two pixel rows high, in the cell's
  // foreground colour, blinking.
  if (cursor >= 0 && phase == 0 && s.cursorRow >= 1 && s.cursorRow <= kScreenRows &&
      s.cursorColumn >= 1 && s.cursorColumn <= kScreenColumns) {
    const int first = std::min(s.cursorStart & 0x1F, 7), last = std::min(s.cursorEnd & 0x1F, 7);
    const uint32_t fg = kTextColours[s.AttrAt(s.cursorRow, s.cursorColumn) & 15];
    uint32_t* cell = textPicture_.data() +
                     static_cast<std::size_t>(((s.cursorRow - 1) * kGlyphHeight) * kTextWidth +
                                              (s.cursorColumn - 1) * kGlyphWidth);
    for (int y = first * 2; y <= last * 2 + 1; ++y)
      for (int x = 0; x < kGlyphWidth; ++x) cell[y * kTextWidth + x] = fg;
  }

  if (!textTexture_)
    textTexture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                     SDL_TEXTUREACCESS_STREAMING, kTextWidth, kTextHeight);
  if (!textTexture_) return;
  SDL_UpdateTexture(textTexture_, nullptr, textPicture_.data(),
                    kTextWidth * static_cast<int>(sizeof(uint32_t)));
  // Clears the whole window, including the bars beside the picture, which the copy does not cover.
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, textTexture_, nullptr, nullptr);
  SDL_RenderPresent(renderer_);
}

void WindowBackend::PresentGraphics() {
  const GraphicsDevice& g = *pc_.graphics;
  drawnTextChanges_ = ~uint64_t{0};  // the text screen is drawn whole when it comes back
  if (g.changes == presentedChanges_) return;
  if (!DueForPicture(presentedChanges_ != ~uint64_t{0})) return;
  presentedChanges_ = g.changes;
  // Only the height is compared, so the texture is kept as long as modes differ in height and not
  // in width alone.
  if (!texture_ || textureHeight_ != g.Height()) {
    if (texture_) SDL_DestroyTexture(texture_);
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                 g.Width(), g.Height());
    textureHeight_ = g.Height();
    if (!texture_) return;
  }
  // Looked up afresh for each picture, so a palette change shows once g.changes has moved. The
  // layout is ARGB: red 170 with no green or blue becomes 0xFFAA0000.
  uint32_t colours[kGraphColours];
  for (int c = 0; c < kGraphColours; ++c) {
    auto rgb = g.PaletteRgb(c);
    colours[c] = 0xFF000000u | uint32_t{rgb[0]} << 16 | uint32_t{rgb[1]} << 8 | rgb[2];
  }
  void* memory = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(texture_, nullptr, &memory, &pitch) != 0) return;
  const std::vector<uint8_t>& pixels = g.Pixels();
  for (int y = 0; y < g.Height(); ++y) {
    // The pitch is in bytes and may exceed the width times 4, so each row's address is computed
    // from it before the cast to pixels.
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(memory) + y * pitch);
    for (int x = 0; x < g.Width(); ++x)
      row[x] = colours[pixels[static_cast<std::size_t>(y * g.Width() + x)] & 0x0F];
  }
  SDL_UnlockTexture(texture_);
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
  SDL_RenderPresent(renderer_);
}

// The inner backend's keys go in first. A key leaves typed_ only when Push has taken it, so with a
// full buffer the rest wait in order for the next poll.
void WindowBackend::PollKeys() {
  inner_->PollKeys();
  HandleEvents();
  while (!typed_.empty() && pc_.keyboard->Push(typed_.front())) typed_.pop_front();
}

void WindowBackend::KeyStarved() {
  // Keys typed into the window can always come when the window is the display.
  if (!textScreen_) inner_->KeyStarved();
}

bool WindowBackend::HandOverTerminal() {
  // Kept so that TakeBackTerminal calls the inner backend only if it did hand over. A text window
  // counts as handed over even when the inner one refuses.
  innerHandedOver_ = inner_->HandOverTerminal();
  programRunning_ = true;
  if (window_ && shown_) SDL_HideWindow(window_);
  shown_ = false;
  return innerHandedOver_ || textScreen_;
}

void WindowBackend::TakeBackTerminal() {
  if (innerHandedOver_) inner_->TakeBackTerminal();
  innerHandedOver_ = false;
  programRunning_ = false;
  if (window_) {
    // Pumping first brings waiting input into SDL's queue, so the flush drops those keys too and
    // they do not reach the program that resumes. Quit and window events stay queued.
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_KEYDOWN, SDL_KEYUP);
  }
  // Brings the window back at once, without waiting for the next Refresh.
  Present();
}

// Events come first, so that an exposed or resized graphics window is redrawn in the same call.
void WindowBackend::Refresh() {
  HandleEvents();
  Present();
}

void WindowBackend::Shutdown(int exitCode) {
  // As the display the window leaves no screen dump behind unless one is asked for.
  if (!textScreen_ || !pc_.Setting("SCREEN_DUMP", "").empty()) inner_->Shutdown(exitCode);
  Close();
}

}  // namespace platform
