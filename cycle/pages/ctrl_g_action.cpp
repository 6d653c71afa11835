/*
 * Shows the event journal in a pick list whose lines are made on demand. The list asks Item for a
 * row, and JournalLine takes that row as the distance back from the newest entry, reads the entry
 * and formats it. The number of rows is fixed when the list is made.
 */
#include "cycle/pages/ctrl_g_action.h"

#include "cycle/event_journal.h"
#include "platform/kit/datetime.h"
#include "platform/kit/pick_list.h"
#include "platform/pascal/format.h"
#include "services/variant.h"

namespace cycle {

namespace {

using services::VariantText;

const VariantText kTitle = {" Event journal ", " Registro eventos "};
const VariantText kBegins = {"begins", "empieza"};
// Padded to the length of "begins", so that the meanings line up in one column.
const VariantText kEnds = {"ends  ", "termina"};

struct EventMeaning {
  uint16_t number;
  VariantText text;
};
const EventMeaning kMeanings[] = {
    {51, {"Idle alarm", "Alarma inactividad"}},
    {52, {"Control log page", "Pagina registro control"}},
    {53, {"PLC display page", "Pantalla PLC"}},
    {54, {"Error buffer page", "Pagina errores"}},
    {55, {"Editor F7", "Editor F7"}},
    {56, {"Editor F8", "Editor F8"}},
    {57, {"Editor F9", "Editor F9"}},
    {58, {"Editor F10", "Editor F10"}},
    {59, {"Event journal", "Registro eventos"}},
    {60, {"Program start", "Arranque programa"}},
    {61, {"Stop request", "Peticion de paro"}},
    {62, {"First shot after idle alarm", "Primera colada tras alarma"}},
};

// A number missing from the table gives an empty text; the line still shows the number itself.
std::string Meaning(uint16_t number) {
  for (const EventMeaning& m : kMeanings)
    if (m.number == number) return std::string(m.text());
  return "";
}

std::string Item(uint16_t item) {
  return JournalLine(item);
}

}  // namespace

std::string JournalLine(uint16_t back) {
  JournalEntry e{};
  // An entry that cannot be read becomes a blank line.
  if (!ReadJournalEntry(back, e)) return "";
  return platform::kit::DateToDateString("dd/mm/yyyy", e.Day) + " " +
         platform::kit::TimeToTimeString("hh:mm:ss", e.Milliseconds / 1000) + " " +
         platform::IntStr(e.Number, 4) + " " + std::string(e.Flag ? kBegins() : kEnds()) + " " +
         Meaning(e.Number);
}

void CtrlGAction() {
  platform::kit::PickList list =
      platform::kit::NewPickList(Item, 0, JournalCount(), 5, 3, 76, 23, kTitle(), {});
  platform::kit::RunPickList(list);
}

}  // namespace cycle
