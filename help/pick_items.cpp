/*
 * Builds the text of list entries on demand from the error-text table, the mould records and the
 * good-shot counters. The public names are references into one shared state block, so a program
 * that sets a table pointer through them changes what the next item call reads. The search for the
 * nth named mould also leaves its result there, for the caller to pick up after the text.
 */
#include "help/pick_items.h"

#include "platform/kit/crt.h"
#include "platform/kit/pick_list.h"
#include "platform/module_state.h"
#include "platform/pascal/format.h"
#include "services/mould_pager.h"

namespace help {

namespace {
struct PickItemsState {
  const uint8_t* errorTexts = nullptr;
  const services::ConsumptionRecordType* consumption = nullptr;
  uint16_t foundMould = 0;
  KeyWordReader keyReader = nullptr;
  uint16_t keyWord1 = 0, keyWord2 = 0;
  uint16_t startupWord = 0;
};
platform::Global<PickItemsState> items;

// The name of a mould, padded with blanks to 24 characters, as the lists show it.
std::string PaddedName(uint16_t mould) {
  // The name must not exceed 24 characters, as the unsigned pad count would wrap.
  std::string name = services::MouldRecordOf(mould, 0, services::MouldPages).MouldName.str();
  name.append(24 - name.size(), ' ');
  return name;
}

std::string MouldText(uint16_t mould) {
  return PaddedName(mould) + " (" + platform::IntStr(mould, 2) + ")  ";
}

// Mould 0 passes too.
bool IsMould(uint16_t mould) {
  return mould <= services::kHighestMould;
}
}  // namespace

const uint8_t*& ErrorTextTable = items->errorTexts;
const services::ConsumptionRecordType*& CountedConsumption = items->consumption;
uint16_t& FoundMould = items->foundMould;
KeyWordReader& KeyReader = items->keyReader;
uint16_t& KeyHookWord1 = items->keyWord1;
uint16_t& KeyHookWord2 = items->keyWord2;
uint16_t& StartupResetWord = items->startupWord;

std::string TextItem(uint16_t line) {
  if (!ErrorTextTable || line >= kErrorTextLines) return "";
  const uint8_t* s = ErrorTextTable + 2 + kErrorTextLineBytes * line;
  int length = s[0] <= 80 ? s[0] : 80;
  // The first character is looked at as it is stored, even behind an empty line.
  if (s[1] == 'A') platform::kit::PickAlternate = true;
  if (s[1] == ' ') return " ";
  return std::string(reinterpret_cast<const char*>(s + 1), std::size_t(length));
}

std::string MouldItem(uint16_t mould) {
  return IsMould(mould) ? MouldText(mould) : "";
}

std::string AllMouldsItem(uint16_t mould) {
  return IsMould(mould) ? MouldText(mould) : "";
}

// Each call counts afresh from mould 1: with only moulds 2 and 5 named, n = 2 stops at 5 and n = 3
// finds none. n = 0 skips the search and gives mould 0's text.
std::string NthMouldItem(uint16_t n) {
  uint16_t count = 0;
  FoundMould = 0;
  while (count != n) {
    // Too few moulds have a name: no entry, and no mould found.
    if (FoundMould == services::kHighestMould) {
      FoundMould = 0;
      return "";
    }
    ++FoundMould;
    if (!services::MouldRecordOf(FoundMould, 0, services::MouldPages).MouldName.Empty()) ++count;
  }
  return PaddedName(FoundMould) + " (" + platform::IntStr(FoundMould, 2) + ")";
}

std::string MouldCountItem(uint16_t mould) {
  if (!IsMould(mould) || !CountedConsumption) return "";
  uint16_t good = CountedConsumption->GoodShotsOfMould[mould];
  return MouldText(mould) + platform::IntStr(good, 6);
}

void InitKeyHook() {
  KeyReader = platform::kit::ReadKeyWord;
  KeyHookWord1 = 0;
  KeyHookWord2 = 0;
}

void StartupResetInit() {
  StartupResetWord = 0;
}

}  // namespace help
