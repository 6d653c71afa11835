// Pick-list items and the start-up reset. The service program's lists ask these routines for
// the text of each item they draw: lines of the error-text table and moulds by number, by
// their place among the named moulds, or with their good-shot counters. The help hook knows a
// list by its item routine. The key-hook initialisation and the start-up word sit here too.
#pragma once

#include <cstdint>
#include <string>

#include "services/preset_counters.h"

namespace help {

// The error-text table of the log search: a 2-byte header, then lines 0..400 of 81 bytes, each
// a String[80]. Set by the program that shows the list; nil until then.
inline constexpr uint16_t kErrorTextLines = 401;
inline constexpr int kErrorTextLineBytes = 81;
extern const uint8_t*& ErrorTextTable;
// The consumption record whose good-shot counters MouldCountItem shows; set by the program.
extern const services::ConsumptionRecordType*& CountedConsumption;

// The mould behind the text NthMouldItem returned last (0 when it found none).
extern uint16_t& FoundMould;

// The item routines, of the kit's item-routine form. An item out of range gives "".
std::string TextItem(uint16_t line);
std::string MouldItem(uint16_t mould);
std::string AllMouldsItem(uint16_t mould);
std::string NthMouldItem(uint16_t n);
std::string MouldCountItem(uint16_t mould);

// The key-word reader of the service program's lists and the two words kept beside it.
using KeyWordReader = uint16_t (*)();
extern KeyWordReader& KeyReader;
extern uint16_t& KeyHookWord1;
extern uint16_t& KeyHookWord2;
void InitKeyHook();

// The word of the start-up reset, 0 from the start of every program.
extern uint16_t& StartupResetWord;
void StartupResetInit();

}  // namespace help
