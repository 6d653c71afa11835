// The users screen: the users 0..10 with their names, codes and rights.
#include <sodium.h>

#include <memory>
#include <string>

#include "cycle/setup/screen_parts.h"
#include "cycle/setup/setup_menu.h"
#include "cycle/setup/setup_moulds.h"
#include "cycle/setup/users.h"
#include "platform/kit/crt.h"
#include "platform/kit/entry_forms.h"
#include "platform/kit/keys.h"
#include "platform/pascal/format.h"
#include "services/config_records.h"
#include "services/variant.h"

namespace cycle {

namespace kit = platform::kit;
using namespace setup_parts;
using services::VariantText;

namespace {

const VariantText kUsersHeader = {" Users ", " Usuarios "};
const VariantText kUsersLegend = {
    " A code stays until a new one is typed; Ctrl-Y removes it   Esc Leave",
    " El codigo se guarda hasta escribir otro; Ctrl-Y lo borra   Esc Salir"};

constexpr int kFirstUserRow = 4, kNameColumn = 7, kCodeColumn = 33;
constexpr int kRightColumn[5] = {43, 50, 57, 64, 71};

const ScreenText kUserTexts[] = {
    {{"No", "Nr"}, 2, 3},
    {{"Name", "Nombre"}, 2, kNameColumn},
    {{"Code", "Codigo"}, 2, kCodeColumn},
    {{"Setup", "Ajust"}, 2, 42},
    {{"Moulds", "Moldes"}, 2, 49},
    {{"Counts", "Cont."}, 2, 56},
    {{"Users", "Usuar"}, 2, 63},
    {{"PLC", "PLC"}, 2, 71},
};
const VariantText kCodeTaken = {"Code already taken by another user",
                                "Codigo ya usado por otro usuario"};
const VariantText kWholeCode = {"Type the whole code again", "Vuelva a escribir el codigo"};

// What a code field holds while the stored code is kept: characters nobody can type.
const std::string kCodeKept(kMaxCodeLength, '\x01');

// The operator's copy of the users: names and rights in place, and the code fields.
struct UsersEdit {
  services::UserTableType table;
  platform::Array<platform::PString<kMaxCodeLength>, 0, kLastUser> code;
  int codeField[kLastUser + 1] = {};

  ~UsersEdit() { sodium_memzero(&code, sizeof code); }
};

void BuildUsersForm(kit::EntryForm& form, UsersEdit& e) {
  const uint16_t topic = kSetupHelpTopicBase + KeyUsers;
  for (uint16_t u = 0; u <= kLastUser; ++u) {
    services::UserRecord& r = e.table[u];
    const int row = kFirstUserRow + u;
    kit::AddTextField(form, {"", 0, 0, std::string(24, 'X'), row, kNameColumn, topic},
                      &r.Name.length, 35, false);
    e.codeField[u] =
        kit::AddHiddenField(form, {"", 0, 0, "XXXXXXXX", row, kCodeColumn, topic}, e.code[u]);
    if (u == 0) continue;  // the supervisor has every right
    uint8_t* rights[5] = {&r.SetupRight, &r.MouldsRight, &r.CountersRight, &r.UsersRight,
                          &r.PlcPageRight};
    for (int i = 0; i < 5; ++i)
      kit::AddOffOnField(form, {"", 0, 0, "XXX", row, kRightColumn[i], topic}, *rights[i]);
  }
}

void DrawUsersScreen() {
  DrawTexts(kUserTexts, std::size(kUserTexts));
  for (uint16_t u = 0; u <= kLastUser; ++u) {
    const int row = kFirstUserRow + u;
    kit::FastWrite(platform::IntStr(u, 2), row, 3, kLabelAttr);
    if (u == 0)
      for (int column : kRightColumn) kit::FastWrite("On ", row, column, kWindowAttr);
  }
}

// The codes of the copy as they are to be stored; false with the field of the first code
// refused (a code left half typed over the kept one, or one another user has). Codes typed
// here are compared as typed; a kept one through its user's stored form, one derivation per
// pair.
bool ApplyCodes(UsersEdit& e, int& refusedField, std::string_view& why) {
  auto kept = [&e](uint16_t u) { return e.code[u].view() == kCodeKept; };
  for (uint16_t u = 0; u <= kLastUser; ++u) {
    const std::string_view text = e.code[u].view();
    if (kept(u)) continue;
    if (text.find('\x01') != std::string_view::npos) {
      refusedField = e.codeField[u], why = kWholeCode();
      return false;
    }
    if (text.empty()) continue;
    for (uint16_t v = 0; v <= kLastUser; ++v) {
      if (v == u) continue;
      const bool taken =
          kept(v) ? CodeMatches(e.table[v], v, text) : v < u && e.code[v].view() == text;
      if (taken) {
        refusedField = e.codeField[u], why = kCodeTaken();
        return false;
      }
    }
  }
  for (uint16_t u = 0; u <= kLastUser; ++u)
    if (!kept(u)) SetUserCode(e.table[u], u, e.code[u].view());
  return true;
}

void EditUsers() {
  const bool readOnly = !HasRight(UserRight::Users);
  auto e = std::make_unique<UsersEdit>();
  e->table = services::UserTable;
  for (uint16_t u = 0; u <= kLastUser; ++u)
    if (HasCode(e->table[u])) e->code[u] = kCodeKept;
  const auto originalCodes = e->code;
  kit::EntryForm form = NewForm(readOnly);
  BuildUsersForm(form, *e);
  DrawUsersScreen();
  bool refused = false;
  for (;;) {
    if (!refused) ShowLegend(readOnly ? kSharedTexts.readOnlyLegend() : kUsersLegend());
    refused = false;
    if (kit::EditForm(form) != kLeave) continue;
    if (!Differs(e->table, services::UserTable) && e->code == originalCodes) break;
    if (!AskSaveChanges()) break;
    // The codes go into a second copy, so that a refusal leaves the fields as typed.
    auto stored = std::make_unique<UsersEdit>(*e);
    int field = 0;
    std::string_view why;
    if (!ApplyCodes(*stored, field, why)) {
      form.current = field;
      ShowSetupRefusal(why);
      refused = true;
      continue;
    }
    services::UserTable = stored->table;
    services::WriteUserFile();
    break;
  }
  kit::DisposeEntryForm(form);
}

}  // namespace

void UsersScreen() {
  SetupWindow window(kUsersHeader());
  EditUsers();
}

}  // namespace cycle
