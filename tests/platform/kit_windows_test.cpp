// Stacked framed windows and screen saves: the frame cell by cell, the centred header, the
// text window inside, what comes back when a window goes, and the heap they take.
#include <gtest/gtest.h>

#include "platform/kit/crt.h"
#include "platform/kit/windows.h"
#include "platform/pascal/runtime.h"
#include "platform/pc/pc.h"
#include "platform/pc/video_memory.h"
#include "tests/support/pc_test.h"
#include "tests/support/screen_text.h"

namespace {

using namespace platform;
using namespace platform::kit;
using testsupport::RowAttrs;
using testsupport::RowBytes;
using testsupport::RowText;

class KitWindowsTest : public testsupport::PcTest {
 protected:
  Screen& Scr() { return *Pc().screen; }
  // A screen where every cell differs from its neighbours, in character and attribute.
  void Pattern() {
    for (int row = 1; row <= 25; ++row)
      for (int column = 1; column <= 80; ++column)
        FastWrite(std::string(1, static_cast<char>('A' + (row + column) % 26)), row, column,
                  static_cast<uint8_t>(row * 3 + column));
  }
};

TEST_F(KitWindowsTest, FramedWindowWithCentredHeaderCellByCell) {
  WindowPtr w = MakeWindow(10, 10, 70, 15, true, true, true, 0x4F, 0x1E, 0x2F, " Error ");
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(DisplayWindow(w));

  EXPECT_EQ(Scr().CharAt(10, 10), 0xD5);
  EXPECT_EQ(Scr().CharAt(10, 70), 0xB8);
  EXPECT_EQ(Scr().CharAt(15, 10), 0xD4);
  EXPECT_EQ(Scr().CharAt(15, 70), 0xBE);
  // 61 columns, a 7-character header: 27 frame cells on its left.
  EXPECT_EQ(RowBytes(10, 11, 26), std::string(26, '\xCD'));
  EXPECT_EQ(RowText(10, 36, 9), "═ Error ═");
  EXPECT_EQ(RowAttrs(10, 36, 9), "1E 2F 2F 2F 2F 2F 2F 2F 1E");
  EXPECT_EQ(RowBytes(10, 45, 25), std::string(25, '\xCD'));
  EXPECT_EQ(RowBytes(15, 11, 59), std::string(59, '\xCD'));
  for (int row = 11; row <= 14; ++row) {
    EXPECT_EQ(Scr().CharAt(row, 10), 0xB3) << row;
    EXPECT_EQ(Scr().CharAt(row, 70), 0xB3) << row;
    EXPECT_EQ(Scr().AttrAt(row, 70), 0x1E) << row;
    EXPECT_EQ(RowText(row, 11, 59), std::string(59, ' ')) << row;
    EXPECT_EQ(Scr().AttrAt(row, 11), 0x4F) << row;
    EXPECT_EQ(Scr().AttrAt(row, 69), 0x4F) << row;
  }
  EXPECT_EQ(Scr().AttrAt(15, 40), 0x1E);
  EXPECT_EQ(Scr().CharAt(9, 10), ' ');  // nothing outside the corners

  // The inside is the text window, in the window attribute.
  TextWindow inside = CurrentWindow();
  EXPECT_EQ(inside.x1, 11);
  EXPECT_EQ(inside.y1, 11);
  EXPECT_EQ(inside.x2, 69);
  EXPECT_EQ(inside.y2, 14);
  EXPECT_EQ(TextAttr, 0x4F);
  WriteLn();
  Write("SystemError No. 9  ");
  EXPECT_EQ(RowText(12, 11, 20), "SystemError No. 9   ");
  EXPECT_EQ(Scr().AttrAt(12, 11), 0x4F);
  EXPECT_EQ(TopWindow(), w);
  DisposeWindow(w);
  EXPECT_EQ(w, nullptr);
  EXPECT_EQ(WindowsShown(), 0);
}

TEST_F(KitWindowsTest, ErasingBringsBackTheScreenTheWindowTheAttributeAndTheCursor) {
  Pattern();
  Window(2, 3, 40, 20);
  TextAttr = 0x0B;
  GotoXY(5, 6);
  std::string text = testsupport::ScreenDump(false), attrs = testsupport::AttrDump();
  std::size_t heapBefore = Pc().heap->Used();

  WindowPtr a = MakeWindow(5, 5, 60, 20, true, true, true, 0x1F, 0x1F, 0x1F, "A");
  WindowPtr b = MakeWindow(30, 2, 79, 24, true, true, true, 0x70, 0x70, 0x70, "B");
  ASSERT_TRUE(DisplayWindow(a));
  Write("in A");
  std::string textA = testsupport::ScreenDump(false), attrsA = testsupport::AttrDump();
  ASSERT_TRUE(DisplayWindow(b));
  EXPECT_FALSE(DisplayWindow(b));  // already shown
  Write("in B");
  EXPECT_EQ(WindowsShown(), 2);

  EXPECT_EQ(EraseTopWindow(), b);
  EXPECT_EQ(testsupport::ScreenDump(false), textA);
  EXPECT_EQ(testsupport::AttrDump(), attrsA);
  EXPECT_EQ(CurrentWindow().x1, 6);
  EXPECT_EQ(TextAttr, 0x1F);
  EXPECT_EQ(WhereX(), 5);  // behind "in A"
  EXPECT_EQ(WhereY(), 1);

  EXPECT_EQ(EraseTopWindow(), a);
  EXPECT_EQ(EraseTopWindow(), nullptr);
  EXPECT_EQ(testsupport::ScreenDump(false), text);
  EXPECT_EQ(testsupport::AttrDump(), attrs);
  TextWindow w = CurrentWindow();
  EXPECT_EQ(w.x1, 2);
  EXPECT_EQ(w.y1, 3);
  EXPECT_EQ(w.x2, 40);
  EXPECT_EQ(w.y2, 20);
  EXPECT_EQ(TextAttr, 0x0B);
  EXPECT_EQ(WhereX(), 5);
  EXPECT_EQ(WhereY(), 6);

  DisposeWindow(a);
  DisposeWindow(b);
  EXPECT_EQ(Pc().heap->Used(), heapBefore);

  // Without a save the window's drawing stays when it goes; only the state comes back.
  WindowPtr c = MakeWindow(5, 5, 20, 7, true, true, false, 0x4F, 0x4F, 0x4F, "");
  ASSERT_TRUE(DisplayWindow(c));
  EraseTopWindow();
  EXPECT_EQ(Scr().CharAt(5, 5), 0xD5);
  EXPECT_EQ(TextAttr, 0x0B);
  DisposeWindow(c);
}

TEST_F(KitWindowsTest, MakeWindowFailsWhenTheHeapCannotHoldRecordAndSave) {
  Heap& heap = *Pc().heap;
  std::size_t used = heap.Used();
  std::size_t need = WindowBytes(10, 10, 70, 15, true);
  EXPECT_EQ(need, sizeof(WindowRecord) + sizeof(ScreenSave) + 61 * 6 * 2);

  heap.SetBudget(used + need - 1);
  EXPECT_EQ(MakeWindow(10, 10, 70, 15, true, true, true, 0x4F, 0x1F, 0x1F, " Error "), nullptr);
  EXPECT_EQ(heap.Used(), used);  // the record taken first went back
  // The same window without a save beneath needs only its record.
  WindowPtr small = MakeWindow(10, 10, 70, 15, true, true, false, 0x4F, 0x1F, 0x1F, " Error ");
  ASSERT_NE(small, nullptr);
  DisposeWindow(small);

  heap.SetBudget(used + need);
  WindowPtr w = MakeWindow(10, 10, 70, 15, true, true, true, 0x4F, 0x1F, 0x1F, " Error ");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(heap.MemAvail(), 0u);
  DisposeWindow(w);

  // Corners off the screen or too small for a frame make no window.
  heap.SetBudget(used + 100000);
  EXPECT_EQ(MakeWindow(10, 10, 81, 15, true, true, false, 7, 7, 7, ""), nullptr);
  EXPECT_EQ(MakeWindow(10, 10, 11, 15, true, true, false, 7, 7, 7, ""), nullptr);
  EXPECT_EQ(MakeWindow(20, 10, 10, 15, false, true, false, 7, 7, 7, ""), nullptr);
}

TEST_F(KitWindowsTest, ScreenSaveOfTheWholeScreenIsHeapAccounted) {
  Pattern();
  std::string text = testsupport::ScreenDump(false), attrs = testsupport::AttrDump();
  Heap& heap = *Pc().heap;
  std::size_t used = heap.Used();
  EXPECT_EQ(ScreenSaveBytes(1, 1, 80, 25), sizeof(ScreenSave) + 4000);

  heap.SetBudget(used + ScreenSaveBytes(1, 1, 80, 25) - 1);
  EXPECT_EQ(SaveWindow(1, 1, 80, 25), nullptr);
  EXPECT_EQ(heap.Used(), used);

  heap.SetBudget(used + ScreenSaveBytes(1, 1, 80, 25));
  ScreenSave* save = SaveWindow(1, 1, 80, 25);
  ASSERT_NE(save, nullptr);
  TextAttr = 0x07;
  ClrScr();
  RestoreWindow(save);
  EXPECT_EQ(save, nullptr);
  EXPECT_EQ(testsupport::ScreenDump(false), text);
  EXPECT_EQ(testsupport::AttrDump(), attrs);
  EXPECT_EQ(heap.Used(), used);
}

TEST_F(KitWindowsTest, FrameSetIsSettable) {
  SetFrameChars("\xC9\xC8\xBB\xBC\xCD\xBA");
  WindowPtr w = MakeWindow(1, 1, 10, 4, true, false, false, 0x17, 0x17, 0x17, "Header too long");
  FrameSet = FrameChars{};  // later windows get the default set again; this one keeps its own
  ASSERT_TRUE(DisplayWindow(w));
  EXPECT_EQ(RowText(1, 1, 10), "╔Header t╗");
  EXPECT_EQ(RowText(4, 1, 10), "╚════════╝");
  EXPECT_EQ(RowText(2, 1, 1), "║");
  DisposeWindow(w);
}

}  // namespace
