#include "platform/backend/terminal.h"

#ifndef _XOPEN_SOURCE_EXTENDED
#define _XOPEN_SOURCE_EXTENDED 1
#endif
#include <langinfo.h>
#include <ncurses.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <exception>
#include <vector>

#include "platform/graph/graph.h"
#include "platform/host/exit_list.h"
#include "platform/host/process.h"
#include "platform/host/time.h"
#include "platform/pascal/cp437.h"
#include "platform/pc/key_buffer.h"
#include "platform/pc/pc.h"

namespace platform {

namespace {

// The state the steps of the exit list need, the crash step among them. It belongs to the
// process (there is one terminal), not to a PC, so it is no module state.
TerminalBackend* active = nullptr;
termios savedTermios;
bool haveSavedTermios = false;
char leaveSequence[256];
std::size_t leaveLength = 0;
const uint8_t* activeVideo = nullptr;
const std::array<char32_t, 256>* activeGlyphs = &kCp437Glyphs;  // of the screen's code page
volatile std::sig_atomic_t crashRestored = 0;

// Glyph of every byte in the screen's code page; one that the terminal would not show in one column
// becomes a question mark.
wchar_t glyphs[256];

// DOS colour numbers in curses order.
constexpr short kCursesColour[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                    COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

int64_t HostNs() {
  return host::MonotonicNs();
}

// A short write is continued with the rest; on an error the rest is dropped.
void WriteAll(const char* p, std::size_t n) {
  while (n > 0) {
    ssize_t w = ::write(1, p, n);
    if (w <= 0) return;
    p += w;
    n -= static_cast<std::size_t>(w);
  }
}

// Covers code points up to FFFFh in at most three bytes, the size WriteFinalText reserves per
// cell. U+2588 becomes E2h 96h 88h.
std::size_t PutUtf8(char* out, char32_t cp) {
  if (cp < 0x80) {
    out[0] = static_cast<char>(cp);
    return 1;
  }
  if (cp < 0x800) {
    out[0] = static_cast<char>(0xC0 | (cp >> 6));
    out[1] = static_cast<char>(0x80 | (cp & 0x3F));
    return 2;
  }
  out[0] = static_cast<char>(0xE0 | (cp >> 12));
  out[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
  out[2] = static_cast<char>(0x80 | (cp & 0x3F));
  return 3;
}

// Writes the screen's text rows, blanks at the ends of rows and blank rows at the end cut
// off. No allocation: it also runs in a signal handler.
void WriteFinalText(const uint8_t* video) {
  // Static, so that a signal handler needs little stack; it has room for three bytes per cell and
  // a line end per row.
  static char text[kScreenRows * (kScreenColumns * 3 + 1)];
  std::size_t n = 0, keep = 0;
  for (int row = 0; row < kScreenRows; ++row) {
    const uint8_t* cells = video + row * kScreenColumns * 2;
    int last = kScreenColumns - 1;
    while (last >= 0 && (cells[last * 2] == ' ' || cells[last * 2] == 0)) --last;
    for (int c = 0; c <= last; ++c) n += PutUtf8(text + n, (*activeGlyphs)[cells[c * 2]]);
    text[n++] = '\n';
    // Remembers the length up to the last row with text; blank rows between texts are kept, those
    // after it are not written.
    if (last >= 0) keep = n;
  }
  WriteAll(text, keep);
}

// The fast way back, for a crash: only async-signal-safe calls.
void RestoreAfterCrash(void*) {
  if (!active || crashRestored) return;
  crashRestored = 1;
  if (haveSavedTermios) tcsetattr(0, TCSANOW, &savedTermios);
  WriteAll(leaveSequence, leaveLength);
  if (activeVideo) WriteFinalText(activeVideo);
}

// The orderly way back, from the exit list.
void RestoreActive(void*) {
  if (active) active->Restore();
}

void AddCapability(const char* name) {
  char* s = tigetstr(const_cast<char*>(name));
  // tigetstr gives null for a capability the terminal lacks and -1 for a name that is no string. A
  // sequence that does not fit is left out whole, never cut.
  if (!s || s == reinterpret_cast<char*>(-1)) return;
  std::size_t n = std::strlen(s);
  if (leaveLength + n > sizeof leaveSequence) return;
  std::memcpy(leaveSequence + leaveLength, s, n);
  leaveLength += n;
}

}  // namespace

std::unique_ptr<TerminalBackend> TerminalBackend::Open(Pc& thePc) {
  // Only one backend can hold the terminal, and both input and output must be a terminal;
  // otherwise the caller gets null.
  if (active || !isatty(0) || !isatty(1)) return nullptr;
  std::unique_ptr<TerminalBackend> t(new TerminalBackend(thePc));
  if (!t->Start()) return nullptr;
  return t;
}

// Keys are decoded by the description of the terminal the program runs in.
TerminalBackend::TerminalBackend(Pc& thePc)
    : Backend(thePc), decoder_(host::Environment("TERM"), thePc.screen->codePage) {}

TerminalBackend::~TerminalBackend() {
  Restore();
}

bool TerminalBackend::Start() {
  haveSavedTermios = tcgetattr(0, &savedTermios) == 0;
  // Box-drawing and accented characters need a UTF-8 locale.
  std::setlocale(LC_CTYPE, "");
  if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
  term_ = newterm(nullptr, stdout, stdin);
  if (!term_) return false;
  set_term(term_);
  // The terminal's description must address the cursor, or nothing can be drawn.
  char* cup = tigetstr(const_cast<char*>("cup"));
  if (!cup || cup == reinterpret_cast<char*>(-1)) {
    endwin();
    delscreen(term_);
    term_ = nullptr;
    if (haveSavedTermios) tcsetattr(0, TCSANOW, &savedTermios);
    return false;
  }
  open_ = true;
  active = this;
  // A program started by another one of the system (which gives it SCREEN_DUMP empty)
  // leaves its last screen to that one, as on DOS the one screen went back to it.
  leavesText_ = !pc_.Setting("SCREEN_DUMP", "screen.txt").empty();
  activeVideo = leavesText_ ? pc_.screen->video.data() : nullptr;
  activeGlyphs = &CodePageGlyphs(pc_.screen->codePage);
  crashRestored = 0;

  raw();
  noecho();
  nonl();
  typeahead(-1);  // keys waiting must not hold the screen back
  leaveok(stdscr, FALSE);
  scrollok(stdscr, FALSE);
  // Raw bytes, nothing the line discipline acts upon: Ctrl-C, Ctrl-S, Ctrl-V are keys.
  termios t;
  if (tcgetattr(0, &t) == 0) {
    t.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
    t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | ICRNL | INLCR | IGNCR | ISTRIP | BRKINT);
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    tcsetattr(0, TCSANOW, &t);
    def_prog_mode();
  }

  colours_ = 0;
  if (has_colors() && start_color() == OK) {
    assume_default_colors(COLOR_WHITE, COLOR_BLACK);
    colours_ = (COLORS >= 16 && COLOR_PAIRS >= 128) ? 16 : (COLOR_PAIRS >= 64 ? 8 : 0);
    for (int bg = 0; bg < 8; ++bg) {
      for (int fg = 0; fg < colours_; ++fg) {
        int pair = (fg ^ 7) + colours_ * bg;  // white on black is pair 0
        if (pair == 0) continue;
        short f = static_cast<short>(fg < 8 ? kCursesColour[fg] : kCursesColour[fg - 8] + 8);
        init_pair(static_cast<short>(pair), f, kCursesColour[bg]);
      }
    }
  }
  for (int b = 0; b < 256; ++b) {
    wchar_t w = static_cast<wchar_t>(b == 0 ? U' ' : (*activeGlyphs)[b]);
    glyphs[b] = wcwidth(w) == 1 ? w : L'?';
  }

  leaveLength = 0;
  AddCapability("sgr0");
  AddCapability("cnorm");
  AddCapability("rmcup");

  // Every way out of the program puts the terminal back: its end, exit, std::terminate and
  // a crash signal all run the exit list.
  exitStep_ = host::AddExitStep(RestoreActive, RestoreAfterCrash, nullptr);
  host::WatchResize(true);

  erase();
  refresh();
  // Show the screen from every clock step.
  listener_ = pc_.clock.AddSyncListener([this] { Refresh(); });
  return true;
}

void TerminalBackend::Restore() {
  if (!open_) return;
  open_ = false;
  if (!crashRestored) {
    endwin();
    if (haveSavedTermios) tcsetattr(0, TCSANOW, &savedTermios);
    std::fflush(stdout);
    if (leavesText_) WriteFinalText(pc_.screen->video.data());
  }
  delscreen(term_);
  term_ = nullptr;
  host::WatchResize(false);
  exitStep_.Remove();
  active = nullptr;
  activeVideo = nullptr;
}

void TerminalBackend::Shutdown(int /*exitCode*/) {
  exitStep_.RunNow();
}

// Lends the terminal out until TakeBackTerminal. The backend stays open meanwhile, so a Refresh
// that draws would bring curses back onto the screen.
bool TerminalBackend::HandOverTerminal() {
  if (!open_) return false;
  endwin();
  if (haveSavedTermios) tcsetattr(0, TCSANOW, &savedTermios);
  std::fflush(stdout);
  return true;
}

void TerminalBackend::TakeBackTerminal() {
  if (!open_) return;
  reset_prog_mode();
  // Curses cannot know what was written in between, so the next refresh must repaint everything.
  clearok(curscr, TRUE);
  erase();
  shownValid_ = false;
  cursorMode_ = -1;
  pictureShown_ = false;
  lastDrawNs_ = 0;
  // Draws the text screen even in graphics mode; as pictureShown_ is false, the next Refresh puts
  // the picture over it.
  Draw();
}

void TerminalBackend::Refresh() {
  if (!open_) return;
  const GraphicsDevice& g = *pc_.graphics;
  if (g.Active()) {
    if (pictureShown_ && g.changes == drawnPictureChanges_ && !host::ResizePending()) return;
    int64_t now = HostNs();
    if (now - lastDrawNs_ < 20 * kNsPerMs) return;
    lastDrawNs_ = now;
    DrawPicture();
    return;
  }
  if (pictureShown_) {
    // Back to the text screen: every cell is drawn again.
    pictureShown_ = false;
    shownValid_ = false;
    erase();
    lastDrawNs_ = 0;
  }
  const Screen& s = *pc_.screen;
  bool changed = host::ResizePending() || s.changes != drawnChanges_ || s.cursorRow != drawnRow_ ||
                 s.cursorColumn != drawnColumn_ || s.CursorHidden() != drawnHidden_;
  if (!changed) {
    // Now and then look at the cells themselves, in case a write was not counted. The
    // refresh comes every 250 us of PC time: the host's time is read at every 16th.
    if (++quietRefreshes_ < 16) return;
    quietRefreshes_ = 0;
  }
  int64_t now = HostNs();
  if (!changed) {
    if (now - lastCompareNs_ < 250 * kNsPerMs) return;
    lastCompareNs_ = now;
    if (shownValid_ && s.video == shown_) return;
  }
  if (now - lastDrawNs_ < 20 * kNsPerMs) return;
  lastDrawNs_ = now;
  Draw();
}

bool TerminalBackend::TakeResize() {
  if (!host::TakeResize()) return false;
  winsize ws{};
  if (ioctl(1, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0)
    resizeterm(ws.ws_row, ws.ws_col);
  erase();
  clearok(curscr, TRUE);
  return true;
}

void TerminalBackend::Draw() {
  const Screen& s = *pc_.screen;
  if (TakeResize()) shownValid_ = false;
  // A smaller terminal shows the top left part of the screen.
  int rows = LINES < kScreenRows ? LINES : kScreenRows;
  int columns = COLS < kScreenColumns ? COLS : kScreenColumns;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      int i = (r * kScreenColumns + c) * 2;
      uint8_t ch = s.video[i], a = s.video[i + 1];
      if (shownValid_ && shown_[i] == ch && shown_[i + 1] == a) continue;
      // Low four bits foreground, next three background, top bit blink: 1Eh is foreground 14 on
      // background 1.
      int fg = a & 15, bg = (a >> 4) & 7;
      attr_t attrs = (a & 0x80) ? A_BLINK : A_NORMAL;
      short pair = 0;
      if (colours_ == 16) {
        pair = static_cast<short>((fg ^ 7) + 16 * bg);
      } else if (colours_ == 8) {
        pair = static_cast<short>(((fg & 7) ^ 7) + 8 * bg);
        if (fg & 8) attrs |= A_BOLD;
      } else {
        // Without colours any background but black is shown as reverse.
        if (bg != 0) attrs |= A_REVERSE;
        if (fg & 8) attrs |= A_BOLD;
      }
      wchar_t text[2] = {glyphs[ch], 0};
      cchar_t cell;
      setcchar(&cell, text, attrs, pair, nullptr);
      mvadd_wch(r, c, &cell);
    }
  }
  // Cells outside a small window are copied too; that does no harm, as a resize makes shown_
  // invalid and draws all of them anew.
  shown_ = s.video;
  shownValid_ = true;
  drawnChanges_ = s.changes;
  drawnRow_ = s.cursorRow;
  drawnColumn_ = s.cursorColumn;
  drawnHidden_ = s.CursorHidden();
  // The PC's cursor counts from 1, curses from 0. A cursor outside the visible part is hidden.
  bool visible = !drawnHidden_ && drawnRow_ >= 1 && drawnRow_ <= rows && drawnColumn_ >= 1 &&
                 drawnColumn_ <= columns;
  if (visible) move(drawnRow_ - 1, drawnColumn_ - 1);
  int mode = visible ? 1 : 0;
  if (mode != cursorMode_) {
    curs_set(mode);
    cursorMode_ = mode;
  }
  refresh();
}

void TerminalBackend::DrawPicture() {
  const GraphicsDevice& g = *pc_.graphics;
  TakeResize();
  // Below 0 the pairs are not set up yet; 0 means the text pairs serve, a positive value is the
  // first picture pair.
  if (picturePairs_ < 0) {
    // 256 pairs of their own when the terminal has them, else the text pairs are used.
    picturePairs_ = 0;
    if (colours_ == 16 && COLOR_PAIRS >= 128 + 256) {
      // The text pairs take 0 to 127, so the picture's follow at 128 to 383.
      picturePairs_ = 128;
      for (int top = 0; top < 16; ++top)
        for (int bottom = 0; bottom < 16; ++bottom)
          init_pair(static_cast<short>(picturePairs_ + top * 16 + bottom),
                    static_cast<short>(kCursesColour[top & 7] + (top & 8)),
                    static_cast<short>(kCursesColour[bottom & 7] + (bottom & 8)));
    }
  }
  std::vector<uint8_t> blocks = g.CoarsePicture();
  int rows = LINES < kScreenRows ? LINES : kScreenRows;
  int columns = COLS < kScreenColumns ? COLS : kScreenColumns;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      // A cell shows two blocks, one above the other: text row 3 takes block rows 6 and 7. The
      // half block's foreground is the upper one, its background the lower.
      int top = blocks[static_cast<std::size_t>(2 * r * kScreenColumns + c)];
      int bottom = blocks[static_cast<std::size_t>((2 * r + 1) * kScreenColumns + c)];
      attr_t attrs = A_NORMAL;
      short pair = 0;
      if (picturePairs_ > 0) {
        pair = static_cast<short>(picturePairs_ + top * 16 + bottom);
      } else if (colours_ == 16) {
        // The text pairs have eight backgrounds, so the lower block loses its bright bit: 12 is
        // shown as 4.
        pair = static_cast<short>((top ^ 7) + 16 * (bottom & 7));
      } else if (colours_ == 8) {
        pair = static_cast<short>(((top & 7) ^ 7) + 8 * (bottom & 7));
        if (top & 8) attrs |= A_BOLD;
      }
      wchar_t text[2] = {colours_ == 0 ? (top || bottom ? L'#' : L' ') : L'\u2580', 0};
      cchar_t cell;
      setcchar(&cell, text, attrs, pair, nullptr);
      mvadd_wch(r, c, &cell);
    }
  }
  if (cursorMode_ != 0) {
    curs_set(0);
    cursorMode_ = 0;
  }
  refresh();
  pictureShown_ = true;
  drawnPictureChanges_ = g.changes;
}

// Takes what is waiting without blocking and decodes it read by read. At most 64 keys are kept;
// the newest beyond that are dropped.
void TerminalBackend::ReadInput() {
  char buf[256];
  bool got = false;
  for (;;) {
    pollfd p{0, POLLIN, 0};
    if (::poll(&p, 1, 0) <= 0 || !(p.revents & (POLLIN | POLLHUP))) break;
    ssize_t n = ::read(0, buf, sizeof buf);
    if (n <= 0) {
      inputClosed_ = true;  // the terminal went away: no more keys
      break;
    }
    got = true;
    for (uint16_t k : decoder_.Decode(std::string_view(buf, static_cast<std::size_t>(n))))
      typed_.push_back(k);
    // A read that did not fill the buffer has emptied the input, which saves another poll.
    if (n < static_cast<ssize_t>(sizeof buf)) break;
  }
  // The rest of a sequence cut off at the previous read never came.
  if (!got && decoder_.Holding())
    for (uint16_t k : decoder_.Flush()) typed_.push_back(k);
  while (typed_.size() > 64) typed_.pop_back();
}

void TerminalBackend::PollKeys() {
  if (!open_) return;
  // The terminal is read at most once a millisecond of the host's time and of PC time:
  // programs poll the keyboard far more often than anybody types.
  const int64_t pcNow = pc_.clock.Now();
  if (!inputClosed_ && pcNow - lastReadPcNs_ >= kNsPerMs) {
    lastReadPcNs_ = pcNow;
    int64_t now = HostNs();
    if (now - lastReadNs_ >= kNsPerMs) {
      lastReadNs_ = now;
      ReadInput();
    }
  }
  while (!typed_.empty() && pc_.keyboard->Push(typed_.front())) typed_.pop_front();
}

}  // namespace platform
