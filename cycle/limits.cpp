#include "cycle/limits.h"

#include "platform/module_state.h"

namespace cycle {

namespace {
platform::Global<LimitTableType> limitTable;
}  // namespace

LimitTableType& LimitTable = limitTable.get();

}  // namespace cycle
