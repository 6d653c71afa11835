/*
 * Runs the setup menu and the small screens that belong to it: log-in, log-in history, filter
 * cleaning and the questions on row 25. RunSetupMenu builds the menu from the item tables and
 * hands each chosen key to OpenSetupScreen, which calls one screen and then returns to the menu.
 * The item key ties the parts together, since it picks both the screen and the help topic. A
 * log-in or log-out changes which items belong in the menu, so it is built anew after either. A
 * window, menu or screen save that can't be made ends in FatalOutOfMemory.
 */
#include "cycle/setup/setup_menu.h"

#include <string_view>

#include "cycle/setup/setup_moulds.h"
#include "cycle/setup/setup_screens_records.h"
#include "cycle/setup/users.h"
#include "platform/kit/crt.h"
#include "platform/kit/datetime.h"
#include "platform/kit/keys.h"
#include "platform/kit/menus.h"
#include "platform/kit/pick_list.h"
#include "platform/kit/windows.h"
#include "platform/pascal/runtime.h"
#include "services/config_records.h"
#include "services/data_files.h"
#include "services/message_boxes.h"
#include "services/variant.h"

namespace cycle {

namespace kit = platform::kit;
using services::VariantText;

namespace {

// Colours and frame of the setup menu, in the kit's order.
constexpr uint8_t kMenuColors[kit::kMenuColorCount] = {0x17, 0x4E, 0x1B, 0x5E,
                                                       0x1E, 0x0E, 0x17, 0x03};
constexpr uint8_t kMenuFrame[6] = {0xC9, 0xC8, 0xBB, 0xBC, 0xCD, 0xBA};
constexpr uint8_t kPickColors[kit::kPickColorCount] = {0x1F, 0x1F, 0x1E, 0x70, 0x1B, 0x3F};
constexpr int kMenuColumn = 3, kMenuRow = 3, kHelpRow = 25;
constexpr int kSubMenuColumn = 30, kSubMenuRow = 5;
constexpr unsigned kRefusalToneHz = 880, kRefusalToneMs = 100;

// Who may change a screen.
enum class Needs : uint8_t { Nothing, Setup, Moulds, Counters, Users };

// The select positions count from 1 and belong to the text of their own language, so a new wording
// may need a new position. Log-in history gives 8, its h, because L already selects Log in; its
// Spanish text gives 1, also an H.
struct ItemText {
  SetupMenuKey key;
  Needs needs;
  VariantText text;
  VariantText help;
  int select = 1, selectSpanish = 1;  // positions of the select characters
};

// Log in and Log out stand apart from the item tables because the menu holds at most one of them
// at a time.
const ItemText kLogIn = {KeyLogIn,
                         Needs::Nothing,
                         {"Log in", "Iniciar sesion"},
                         {"Give your user code", "Introduzca su codigo de usuario"}};
const ItemText kLogOut = {KeyLogOut,
                          Needs::Nothing,
                          {"Log out", "Cerrar sesion"},
                          {"Lock the setup screens", "Bloquear las pantallas de ajuste"}};
const ItemText kConfiguration = {KeyConfiguration,
                                 Needs::Setup,
                                 {"Configuration", "Configuracion"},
                                 {"Configuration of the collector", "Configuracion del colector"}};

// The submenu of "Configuration".
const ItemText kConfigurationItems[] = {
    {KeyComponents,
     Needs::Setup,
     {"Components", "Componentes"},
     {"Components, pumps and cylinders", "Componentes, bombas y cilindros"}},
    {KeyDisplay,
     Needs::Setup,
     {"Display", "Pantalla"},
     {"What the process screen shows", "Lo que muestra la pantalla de proceso"}},
    {KeyCycleAndLogs,
     Needs::Setup,
     {"Cycle and logs", "Ciclo y registros"},
     {"Cycle times, printing and logs", "Tiempos de ciclo, impresion y registros"}},
    {KeyPlc,
     Needs::Setup,
     {"PLC", "PLC"},
     {"PLC line and exchange", "Linea y comunicacion del PLC"}},
    {KeyCardsAndInputs,
     Needs::Setup,
     {"Cards and inputs", "Tarjetas y entradas"},
     {"Interface cards and inputs", "Tarjetas de interfaz y entradas"}},
    {KeyAnalogOffsets,
     Needs::Setup,
     {"Analog offsets", "Offsets analogicos"},
     {"Offsets of the analog inputs", "Offsets de las entradas analogicas"}},
};

// The items below "Configuration".
const ItemText kTopItems[] = {
    {KeySystemConstants,
     Needs::Setup,
     {"System constants", "Constantes del sistema"},
     {"Constants of the machine", "Constantes de la maquina"}},
    {KeyTolerances,
     Needs::Setup,
     {"Tolerances", "Tolerancias"},
     {"Tolerances and alarm limits", "Tolerancias y limites de alarma"}},
    {KeyServoParameters,
     Needs::Setup,
     {"Servo parameters", "Parametros servo"},
     {"Parameters of the flow regulation", "Parametros de la regulacion de caudal"}},
    {KeyMoulds,
     Needs::Moulds,
     {"Moulds", "Moldes"},
     {"Set values of the moulds", "Valores de consigna de los moldes"}},
    {KeyCounters,
     Needs::Counters,
     {"Counters", "Contadores"},
     {"Preset counters and consumption", "Contadores de preseleccion y consumo"}},
    {KeyMultiPositionTable,
     Needs::Setup,
     {"Multi-position table", "Tabla multiposicion"},
     {"Positions of the multi-position moulds", "Posiciones de los moldes multiposicion"}},
    {KeyBarcodeTexts,
     Needs::Setup,
     {"Barcode texts", "Textos codigo barras"},
     {"Texts of the barcode lists", "Textos de las listas de codigo de barras"}},
    {KeyPlcDisplays,
     Needs::Setup,
     {"PLC displays", "Pantallas PLC"},
     {"Values of the PLC display page", "Valores de la pagina del PLC"}},
    {KeyUsers,
     Needs::Users,
     {"Users", "Usuarios"},
     {"Users, codes and rights", "Usuarios, codigos y derechos"}},
    {KeyLogInHistory,
     Needs::Nothing,
     {"Log-in history", "Historial de sesiones"},
     {"Who logged in and out", "Quien inicio y cerro sesion"},
     8,
     1},
    {KeyFilterCleaning,
     Needs::Nothing,
     {"Filter cleaning", "Limpieza de filtro"},
     {"Cleanings of the fan filter", "Limpiezas del filtro del ventilador"}},
};

struct SetupMenuTexts {
  VariantText header;
  VariantText saveChanges;
  VariantText codeHeader;
  VariantText codePrompt;
  VariantText historyHeader;
  VariantText filterHeader;
  VariantText noCleaning;
  VariantText kindIn, kindOut, kindIdle;
};
const SetupMenuTexts kTexts = {
    {" Setup ", " Ajustes "},
    {"Save changes (Y/N)?", "Guardar cambios (S/N)?"},
    {" Log in ", " Iniciar sesion "},
    {"Code: ", "Codigo: "},
    {" Log-in history ", " Historial de sesiones "},
    {" Filter cleaning ", " Limpieza de filtro "},
    {"not recorded", "no registrada"},
    {"in", "entrada"},
    {"out", "salida"},
    {"out (idle time)", "salida (inactividad)"},
};

// Text, help and select position are looked up in the language of the moment, and the position
// must come from the same language as the text. The help topic is the base plus the key: Moulds,
// key 23, gets 323.
void AddItem(kit::Menu& menu, const ItemText& item) {
  kit::AddMenuItem(menu, item.text(), services::IsSpanish() ? item.selectSpanish : item.select,
                   item.key, item.help(), uint16_t(kSetupHelpTopicBase + item.key));
}

// The order of the calls shapes the menu. Configuration has to be the item added last when its
// submenu is opened, and PopSubLevel must come before kTopItems, or those items would land in the
// submenu.
kit::MenuPtr BuildSetupMenu() {
  kit::MenuPtr menu = kit::NewMenu();
  if (!menu) services::FatalOutOfMemory();
  const kit::FrameChars frame = kit::MenuFrameOf(kMenuFrame);
  const kit::MenuColors colors = kit::MenuColorsOf(kMenuColors);
  kit::AddSubMenu(*menu, kMenuColumn, kMenuRow, kHelpRow, kTexts.header(), frame, colors);
  // Without user codes there is nothing to log in with, so neither item appears.
  if (UserCodesExist()) AddItem(*menu, UserLoggedIn() ? kLogOut : kLogIn);
  AddItem(*menu, kConfiguration);
  kit::AddSubMenu(*menu, kSubMenuColumn, kSubMenuRow, kHelpRow, "", frame, colors);
  for (const ItemText& item : kConfigurationItems) AddItem(*menu, item);
  kit::PopSubLevel(*menu);
  for (const ItemText& item : kTopItems) AddItem(*menu, item);
  kit::ResetMenu(*menu);
  return menu;
}

// Screens with a function of their own have a case here; any other key goes to RunRecordScreen as
// it is. A new item therefore needs a case unless RunRecordScreen knows its key.
void OpenSetupScreen(uint16_t key) {
  switch (key) {
    case KeyLogIn:
      LogInScreen();
      break;
    case KeyLogOut:
      LogOut(kIULogOut);
      break;
    case KeyLogInHistory:
      ShowLogInHistory();
      break;
    case KeyFilterCleaning:
      FilterCleaningScreen();
      break;
    case KeyMoulds:
      MouldsScreen();
      break;
    case KeyCounters:
      CountersScreen();
      break;
    case KeyUsers:
      UsersScreen();
      break;
    default:
      RunRecordScreen(key);
      break;
  }
}

// The returned window is used without a further test, so callers count on FatalOutOfMemory not
// coming back.
kit::WindowPtr ShowWindow(int x1, int y1, int x2, int y2, std::string_view header) {
  kit::WindowPtr w = kit::MakeWindow(x1, y1, x2, y2, true, true, true, 0x1F, 0x1E, 0x1E, header);
  if (!w || !kit::DisplayWindow(w)) services::FatalOutOfMemory();
  return w;
}

// EraseTopWindow is not told which window to erase, so w must be the topmost one when this is
// called.
void CloseWindow(kit::WindowPtr& w) {
  kit::EraseTopWindow();
  kit::DisposeWindow(w);
}

}  // namespace

// The cleaning is due only after the full interval has passed: with 4 weeks, 28 days are not yet
// due and 29 are. The difference is signed, so a cleaning dated after today is not due.
bool FilterCleaningDue() {
  const int weeks = services::ToleranceRecord.SetupValue126;
  return int(kit::Today()) - int(services::FilterHistory[1].Day) > weeks * 7;
}

// A single key answers, without Enter. The letters don't depend on the language shown, so S also
// says yes to the English question. The line is filled to 80 columns to cover the whole row, and a
// longer question is cut there.
bool AskYesNo(std::string_view question) {
  kit::ScreenSave* beneath = kit::SaveWindow(1, 25, 80, 25);
  if (!beneath) services::FatalOutOfMemory();
  std::string line(question);
  line.resize(80, ' ');
  kit::FastWrite(line, 25, 1, 0x4F);
  char c = platform::UpCase(kit::ReadKey());
  kit::RestoreWindow(beneath);
  return c == 'Y' || c == 'J' || c == 'S';
}

bool AskSaveChanges() {
  return AskYesNo(kTexts.saveChanges());
}

// FilterCleaningScreen needs this too: its window must be back on the screen before it is closed.
bool AskFilterCleanedOverScreen() {
  // The question's box saves nothing beneath it.
  kit::ScreenSave* beneath = kit::SaveWindow(1, 1, 80, 25);
  if (!beneath) services::FatalOutOfMemory();
  const bool cleaned = services::AskFilterCleaned();
  kit::RestoreWindow(beneath);
  return cleaned;
}

void ShowSetupRefusal(std::string_view message) {
  std::string line(message);
  line.resize(80, ' ');
  kit::FastWrite(line, 25, 1, 0x4F);
  // The tone sounds until NoSound, so the delay is its length, and the caller waits that long.
  kit::Sound(kRefusalToneHz);
  kit::Delay(kRefusalToneMs);
  kit::NoSound();
}

void LogInScreen() {
  kit::WindowPtr w = ShowWindow(25, 10, 55, 14, kTexts.codeHeader());
  const std::string_view prompt = kTexts.codePrompt();
  kit::FastWrite(prompt, 12, 28, 0x1F);
  // The field starts right after the prompt, whose length depends on the language: column 34 after
  // "Code: " and 36 after "Codigo: ".
  const int column = 28 + int(prompt.size());
  std::string code;
  bool done = false, given = false;
  while (!done) {
    // The field is drawn at full width in each round, so Backspace also wipes the last star. The
    // count of spaces can't fall below zero, because a character is added only while the code is
    // shorter than kMaxCodeLength.
    kit::FastWrite(std::string(code.size(), '*') + std::string(kMaxCodeLength - code.size(), ' '),
                   12, column, 0x70);
    uint16_t key = kit::ReadKeyWord();
    // The low byte holds the character. Keys that give none leave a value below the space there
    // and are ignored, while Esc, Enter and Backspace are compared as whole key words first.
    char c = char(key & 0xFF);
    if (key == kit::kKeyEsc) {
      done = true;
    } else if (key == kit::kKeyEnter) {
      done = given = true;
    } else if (key == kit::kKeyBackspace) {
      if (!code.empty()) code.pop_back();
    } else if (c >= ' ' && code.size() < kMaxCodeLength) {
      code += c;
    }
  }
  CloseWindow(w);
  // Esc drops what was typed without a log-in attempt. Enter on an empty field still calls LogIn,
  // with an empty code.
  if (given) LogIn(code);
  std::fill(code.begin(), code.end(), '\0');
}

// A slot counts as used when it has a day or a name. The result is the length of the pick list,
// and LogInHistoryLine counts back from the newest entry, so the used slots must lie together for
// the list to reach them all.
uint16_t LogInHistoryCount() {
  const IULogLayout& log = IULog();
  uint16_t count = 0;
  for (const IULogEntry& e : log.Slots)
    if (e.DayNumber != 0 || e.Name.length != 0) ++count;
  return count;
}

std::string LogInHistoryLine(uint16_t item) {
  const IULogLayout& log = IULog();
  // The log is a ring whose newest entry lies just before the next slot. Adding twice the slot
  // count keeps the dividend from going negative. With next slot 0, item 0 gives the last slot and
  // item 1 the one before it.
  const uint16_t slot = uint16_t((IULogNextSlot() + 2 * kIULogSlots - 1 - item) % kIULogSlots);
  const IULogEntry& e = log.Slots[slot];
  // Any kind other than in and out is shown as a log-out by idle time.
  const VariantText& kind = e.Kind == kIULogIn    ? kTexts.kindIn
                            : e.Kind == kIULogOut ? kTexts.kindOut
                                                  : kTexts.kindIdle;
  std::string line = " " + kit::DateToDateString("dd/mm-yyyy", e.DayNumber) + " " +
                     kit::TimeToTimeString("hh:mm:ss", e.SecondsOfDay) + "  ";
  line += std::to_string(e.User);
  // One-digit user numbers get a space and names are filled or cut to 13 characters, so the
  // columns line up.
  if (e.User < 10) line += ' ';
  line += "  ";
  std::string name(e.Name.view());
  name.resize(13, ' ');
  return line + name + std::string(kind());
}

void ShowLogInHistory() {
  // The list gets no lines but fetches each by its item number from LogInHistoryLine. The count is
  // taken once, when the list is made.
  kit::PickList list = kit::NewPickList(LogInHistoryLine, 0, LogInHistoryCount(), 10, 4, 70, 22,
                                        kTexts.historyHeader(), kit::PickColorsOf(kPickColors));
  list.helpTopic = kSetupHelpTopicBase + KeyLogInHistory;
  kit::RunPickList(list);
}

void FilterCleaningScreen() {
  // Below the question's box (rows 5 to 15), so the cleanings can be read while it asks.
  kit::WindowPtr w = ShowWindow(15, 17, 65, 23, kTexts.filterHeader());
  // The history counts from 1, and entry 1 is the one FilterCleaningDue measures from. The entries
  // go to rows 19 to 21, inside the window's frame. An entry with neither day nor name is shown as
  // not recorded.
  for (int i = 1; i <= 3; ++i) {
    const services::FilterRecord& r = services::FilterHistory[i];
    std::string line =
        r.Day == 0 && r.UserName.length == 0
            ? std::string(kTexts.noCleaning())
            : kit::DateToDateString("dd/mm-yyyy", r.Day) + "  " + std::string(r.UserName.view());
    kit::FastWrite(std::to_string(i) + ". " + line, 18 + i, 18, 0x1F);
  }
  AskFilterCleanedOverScreen();
  CloseWindow(w);
}

void RunSetupMenu() {
  if (FilterCleaningDue()) AskFilterCleanedOverScreen();
  // This setting belongs to the kit and not to this menu, so the caller's value is kept and put
  // back once the menu is gone.
  const bool savedOption = kit::MenuSelectChooses;
  kit::MenuSelectChooses = true;
  kit::MenuPtr menu = BuildSetupMenu();
  for (;;) {
    uint8_t command = 0;
    uint16_t key = kit::MenuChoice(*menu, command);
    if (command == kit::kMenuExit) break;
    // Other commands, and a key of 0, name no screen; the menu simply goes on.
    if (command != kit::kMenuSelect || key == 0) continue;
    OpenSetupScreen(key);
    // Esc in the log-in window also comes through here, and the rebuilt menu then has the same
    // first item as before. The old menu has to be erased while it still exists, so the erasing
    // comes before the disposal.
    if (key == KeyLogIn || key == KeyLogOut) {
      // The first item changes between "Log in" and "Log out".
      kit::EraseMenu(*menu, false);
      kit::DisposeMenu(menu);
      menu = BuildSetupMenu();
    }
  }
  kit::EraseMenu(*menu, false);
  kit::DisposeMenu(menu);
  kit::MenuSelectChooses = savedOption;
}

}  // namespace cycle
