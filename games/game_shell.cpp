/*
 * Brings a graphics game from its help text to graphics mode and supplies the screen parts that
 * games share. StartGraphicsGame hooks GameExitProc into the exit chain before anything else, then
 * lists the help file, frames it, waits for Enter and calls InitGraphics. Because the hook comes
 * first, a Halt from a failed graphics start also passes through GameExitProc. The saved exit
 * procedure is the only state kept here.
 */
#include "games/game_shell.h"

#include "platform/dos/dos.h"
#include "platform/graph/graph.h"
#include "platform/kit/crt.h"
#include "platform/module_state.h"
#include "platform/pascal/format.h"
#include "platform/pascal/runtime.h"
#include "platform/pc/pc.h"

namespace games {
namespace {

namespace kit = platform::kit;
namespace graph = platform::graph;

struct GameShellState {
  platform::ExitProcedure savedExitProc = nullptr;
};
platform::Global<GameShellState> shell;

void Put(uint8_t c) {
  kit::Write(static_cast<char>(c));
}

// Lists the file; false when it cannot be opened.
bool ListFile(const std::string& name) {
  platform::dos::TextFile f;
  {
    // Run-time I/O errors are held back only while the file is opened, so a missing file becomes a
    // false result before anything is listed.
    platform::dos::QuietIO quiet;
    platform::dos::Assign(f, name.substr(0, 15));
    platform::dos::Reset(f);
    if (platform::dos::IOResult() != 0) return false;
  }
  // A read error while listing ends the program with the run-time I/O error.
  while (!platform::dos::Eof(f)) {
    std::string line;
    platform::dos::ReadLn(f, line);
    kit::WriteLn(line.substr(0, 80));
  }
  platform::dos::Close(f);
  return true;
}

}  // namespace

void GameExitProc() {
  platform::ExitProc = shell->savedExitProc;
  graph::CloseGraph();
}

void ShowHelpFile(const std::string& name) {
  if (ListFile(name)) return;
  kit::TextColor(12);
  kit::WriteLn("ingen help fil");
  kit::TextColor(14);
  kit::ReadLn();
}

void ShowTextFile(const std::string& name) {
  if (ListFile(name)) return;
  kit::TextColor(12);
  kit::WriteLn("ingen saadan fil");
  kit::TextColor(14);
}

// Both corners belong to the box, and positions count from the current window. The cursor ends up
// behind the lower right corner, so a caller that goes on writing has to place it again.
void DrawTextBox(int x1, int y1, int x2, int y2) {
  kit::GotoXY(x1, y1);
  Put(0xDA);
  for (int x = x1 + 1; x < x2; ++x) Put(0xC4);
  Put(0xBF);
  for (int y = y1 + 1; y < y2; ++y) {
    kit::GotoXY(x1, y);
    Put(0xB3);
    kit::GotoXY(x2, y);
    Put(0xB3);
  }
  kit::GotoXY(x1, y2);
  Put(0xC0);
  for (int x = x1 + 1; x < x2; ++x) Put(0xC4);
  Put(0xD9);
}

void AbortGraphics(const std::string& name) {
  kit::WriteLn(name + ": " + graph::GraphErrorMsg(graph::GraphResult()));
  platform::Halt(1);
}

void InitGraphics() {
  // The games' machine has an EGA adapter: their coordinates are laid out for 640 x 350.
  platform::pc().graphics->DeclareAdapter(platform::GraphAdapter::Ega);
  // The driver and fonts are linked into the program and must be registered before InitGraph,
  // which then needs no path to driver files. A negative result is an error.
  if (graph::RegisterBgiDriver(graph::LinkedDriver::EgaVga) < 0) AbortGraphics("EGA/VGA");
  struct Font {
    graph::LinkedFont font;
    const char* name;
  };
  static constexpr Font kFonts[] = {{graph::LinkedFont::Gothic, "Gothic"},
                                    {graph::LinkedFont::SansSerif, "SansSerif"},
                                    {graph::LinkedFont::Small, "Small"},
                                    {graph::LinkedFont::Triplex, "Triplex"}};
  for (const Font& f : kFonts)
    if (graph::RegisterBgiFont(f.font) < 0) AbortGraphics(f.name);
  int driver = graph::kDetect, mode = 0;
  graph::InitGraph(driver, mode, "");
  if (graph::GraphResult() != graph::kGraphOk) {
    // Reading GraphResult has already reset it, so the message is taken from driver, where
    // InitGraph leaves the error code.
    kit::WriteLn("Graphics init error: " + graph::GraphErrorMsg(driver));
    platform::Halt(1);
  }
}

std::string IntToStr(int32_t n) {
  return std::to_string(n);
}

// 0 stands for every unusable key: with highest 8, the keys 0, 9 and x all give 0, and the caller
// asks again.
int ReadPromptDigit(int x, int y, int highest) {
  const std::string key(1, kit::ReadKey());
  int32_t value = 0;
  int code = 0;
  platform::Val(key, value, code);
  graph::OutTextXY(x, y, key);
  return code == 0 && value >= 1 && value <= highest ? value : 0;
}

void ShowWinnerBox(int winnerColour, int otherColour, const char* winner, int promptStrip) {
  // On a 640 x 350 screen the box runs from (173, 116) to (426, 216), and its texts are centred on
  // x = 299.
  const int x1 = graph::GetMaxX() / 3 - 40, x2 = 2 * x1 + 80;
  const int y1 = graph::GetMaxY() / 3, y2 = y1 + 100;
  graph::SetFillStyle(graph::kSolidFill, winnerColour);
  graph::SetColor(otherColour);
  graph::Bar(x1, y1, x2, y2);
  graph::Rectangle(x1, y1, x2, y2);
  graph::SetTextStyle(graph::kGothicFont, graph::kHorizDir, 4);
  graph::SetTextJustify(graph::kCenterText, graph::kTopText);
  graph::SetColor(0);
  graph::OutTextXY((x1 + x2) / 2, y1 + 10, "Vinder er");
  graph::OutTextXY((x1 + x2) / 2, y1 + 50, winner);
  graph::SetFillStyle(graph::kSolidFill, 0);
  graph::Bar(0, graph::GetMaxY() - promptStrip, graph::GetMaxX(), graph::GetMaxY());
  // The Enter prompt starts 30 pixels above the bottom edge, higher than a strip of 10 would
  // clear, so its own background is cleared as well.
  graph::Bar(x1 + 30, graph::GetMaxY() - 35, x2 - 45, graph::GetMaxY());
  graph::SetTextStyle(graph::kTriplexFont, graph::kHorizDir, 3);
  graph::SetTextJustify(graph::kCenterText, graph::kTopText);
  graph::SetColor(11);
  graph::OutTextXY((x1 + x2) / 2, graph::GetMaxY() - 30, "TAST 'RETURN' ");
}

void StartGraphicsGame(const std::string& helpFile, bool cursorToPromptRow) {
  shell->savedExitProc = platform::ExitProc;
  platform::ExitProc = GameExitProc;
  kit::TextBackground(1);
  kit::ClrScr();
  kit::TextColor(15);
  kit::GotoXY(1, 2);
  ShowHelpFile(helpFile);
  // Drawn after the listing, so the frame covers whatever the help text has in columns 1 and 80.
  DrawTextBox(1, 1, 80, 24);
  if (cursorToPromptRow) kit::GotoXY(2, 23);
  kit::ReadLn();
  InitGraphics();
}

}  // namespace games
