/*
 * Builds the backend for the chosen display and renders the text screen as strings. MakeBackend
 * creates an inner terminal or headless backend and hands its ownership to WindowBackend,
 * whichever display is set. The two text functions only read the screen, and
 * HeadlessBackend::Shutdown writes their results to the dump files.
 */
#include "platform/backend/backend.h"

#include <cstdio>
#include <string>

#include "platform/backend/headless.h"
#include "platform/backend/terminal.h"
#include "platform/backend/window.h"
#include "platform/host/process.h"
#include "platform/pascal/cp437.h"
#include "platform/pc/pc.h"
#include "platform/pc/video_memory.h"

namespace platform {

std::unique_ptr<Backend> MakeBackend(Pc& thePc) {
  std::unique_ptr<Backend> inner;
  if (thePc.Options().display == DisplayKind::Terminal) {
    inner = TerminalBackend::Open(thePc);
    if (!inner) {
      throw SettingError("TERM=" + host::Environment("TERM") +
                         ": no description of this terminal with cursor addressing; the screen "
                         "needs a terminal that handles cursor addressing and colour; set TERM "
                         "to its name (linux, xterm-256color, screen, tmux-256color) or run "
                         "with PC_DISPLAY=headless");
    }
  }
  // Still null for the window display as well as for headless, so both get a headless inner
  // backend.
  if (!inner) inner = std::make_unique<HeadlessBackend>(thePc);
  if (thePc.Options().display == DisplayKind::Window)
    return WindowBackend::ShowTextScreen(thePc, std::move(inner));
  return WindowBackend::Wrap(thePc, std::move(inner));
}

std::string ScreenText(const Screen& screen) {
  std::string out;
  for (int row = 1; row <= kScreenRows; ++row) {
    std::string line;
    for (int column = 1; column <= kScreenColumns; ++column)
      line += static_cast<char>(screen.CharAt(row, column));
    // The explicit length 2 keeps the 00h in the set, which a plain literal would end at. An
    // all-blank row finds nothing and becomes an empty line.
    std::size_t end = line.find_last_not_of(std::string_view(" \0", 2));
    line.resize(end == std::string::npos ? 0 : end + 1);
    out += CodePageToUtf8(line, screen.codePage);
    out += '\n';
  }
  return out;
}

std::string ScreenAttributeText(const Screen& screen) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(kScreenRows * (kScreenColumns * 2 + 1));
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      uint8_t a = screen.AttrAt(row, column);
      // High nibble first: attribute 1Fh gives "1F".
      out += kHex[a >> 4];
      out += kHex[a & 15];
    }
    out += '\n';
  }
  return out;
}

}  // namespace platform
