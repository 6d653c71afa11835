#include "cycle/printer_output.h"

#include "platform/module_state.h"

namespace cycle {

namespace {
struct PrinterState {
  uint8_t printLineCount = 0;
};
platform::Global<PrinterState> printer;
}  // namespace

uint8_t& PrintLineCount = printer->printLineCount;

}  // namespace cycle
