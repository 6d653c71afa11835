// The Ctrl-G journal list: its lines newest first in both variants, left with Esc.
#include "cycle/pages/ctrl_g_action.h"

#include <gtest/gtest.h>

#include "cycle/event_journal.h"
#include "platform/backend/backend.h"
#include "platform/pc/key_buffer.h"
#include "services/variant.h"
#include "tests/cycle/collector_fixture.h"
#include "tests/support/screen_text.h"

namespace {

using namespace cycle;

// Records three events, then checks them first through JournalLine and after that as drawn on the
// screen by CtrlGAction.
class CtrlGActionTest : public testsupport::CollectorTest {};

TEST_F(CtrlGActionTest, TheJournalNewestFirst) {
  SystemEventTick(1);
  RecordSystemEvent(1, 55, 0, "System");
  RecordSystemEvent(0, 55, 0, "System");
  RecordSystemEvent(1, 59, 0, "System");
  // The first 20 characters come from the line itself, so the checks don't depend on the clock;
  // all lines must carry this same stamp.
  const std::string date = JournalLine(0).substr(0, 20);
  EXPECT_EQ(JournalLine(0), date + "  59 begins Event journal");
  EXPECT_EQ(JournalLine(1), date + "  55 ends   Editor F7");
  services::ProgramVariant = services::Variant::Spanish;
  EXPECT_EQ(JournalLine(1), date + "  55 termina Editor F7");
  services::ProgramVariant = services::Variant::English;

  const std::string before = testsupport::ScreenDump();
  // Esc is queued beforehand because CtrlGAction returns only once it reads a leaving key.
  Pc().keyboard->Push(0x011B);
  CtrlGAction();
  EXPECT_EQ(testsupport::ScreenDump(), before);
  // On the screen while it runs.
  Pc().keyboard->Push(0x5000);  // Down
  // With only Down queued the list runs out of keys and throws, which leaves it drawn for the
  // checks below.
  EXPECT_THROW(CtrlGAction(), platform::KeyScriptExhausted);
  EXPECT_TRUE(testsupport::ScreenContains("Event journal"));
  EXPECT_TRUE(testsupport::ScreenContains("55 ends   Editor F7"));
}

}  // namespace
