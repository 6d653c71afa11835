// The PLC display page (F4): the eleven values the PLC reports, each with the label, the unit
// and the decimals of its definition in "SideConf.dat", over the whole screen. While the page
// is open the values are fetched live from the PLC once a second (3964R only), so the
// operator can watch the machine between cycles. Variant A shows the values alone; variant B
// adds each value's coding and PLC word and the health of the link: the protocol, the error
// counters of both PLC protocols, the re-initialisations of the flow-counter cards and the
// failed fetches of the PLC's event images.
//
// The page leaves on Esc or Enter, and by itself when the machine needs the collector: when
// the strobe input goes active, or when either head's open-MK request is active. The strobe
// latch is left alone, so the idle pass after the page starts the cycle.
//
// Also the list of the PLC events on the error-buffer page (F3), below.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/pascal/pstring.h"

namespace cycle {

#pragma pack(push, 1)

// The page's own part of a PlcDisplayDefinition (its bytes 0..39; byte 40 is the coding).
struct PlcPageDefinition {
  platform::PString<20> Label;  // empty: "Value n"
  platform::PString<6> Unit;
  uint8_t Decimals;  // 0..3 (more are shown as 3)
  uint8_t Reserved[11];
};

#pragma pack(pop)

static_assert(offsetof(PlcPageDefinition, Label) == 0);
static_assert(offsetof(PlcPageDefinition, Unit) == 21);
static_assert(offsetof(PlcPageDefinition, Decimals) == 28);
static_assert(offsetof(PlcPageDefinition, Reserved) == 29);
static_assert(sizeof(PlcPageDefinition) == 40);

// The texts of one value's row, as the page shows them (value right-aligned in its field).
struct PlcPageCells {
  std::string label, value, unit;
  std::string coding;  // "BCD", "Word", "Word/10", "-"
  std::string word;    // the PLC word of the value in hex, "1234h"
};
// The row of value i (1..11) from its definition, the decoded display value and the PLC
// receive buffer.
PlcPageCells PlcPageCellsOf(int i);

// The PLC display page may be opened: a PLC is configured.
bool PlcPageAllowed();
void ShowPlcPageA();
void ShowPlcPageB();

// The PLC events of the error-buffer page (F3): the ring of "PLCELAST.DAT" newest first,
// paged through with the arrow keys (an event), PgUp and PgDn (a page), Home and End.

// Where the list stands: its heading row, then `lines` rows of events, from the column.
struct PlcEventArea {
  int headingRow, column, width, lines;
  uint8_t headingAttr, attr;
};
// Events in the ring: back from the newest to the first slot never written, 401 when every
// slot was.
int PlcEventCount();
// The heading with the place of the events shown ("1-7 of 401"), and `lines` events from
// the `first` newest (0 the newest).
void DrawPlcEvents(const PlcEventArea& area, int first);
// The first event shown after a key (Up, Down, PgUp, PgDn, Home, End); false for any other
// key.
bool ScrollPlcEvents(uint16_t key, int lines, int count, int& first);

}  // namespace cycle
