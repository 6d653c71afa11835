/*
 * Splits a command line into program name and tail, runs the program and reports a failed start.
 */
#include "cycle/pages/editor_launch.h"

#include <string>

#include "platform/dos/dos.h"
#include "services/message_boxes.h"
#include "services/variant.h"

namespace cycle {

namespace {
const services::VariantText kProgram = {"Program ", "Programa "};
const services::VariantText kNotFound = {" not found  Press ESC", " no encontrado Puls. ESC"};
}  // namespace

void RunEditor(std::string_view commandLine) {
  std::size_t start = commandLine.find_first_not_of(' ');
  if (start == std::string_view::npos) start = commandLine.size();
  std::size_t end = commandLine.find(' ', start);
  if (end == std::string_view::npos) end = commandLine.size();
  const std::string_view name = commandLine.substr(start, end - start);
  // "ED.EXE TEXTF7.TXT" gives the name "ED.EXE" and the tail " TEXTF7.TXT", which keeps its
  // leading blank. A line of blanks gives an empty name and tail.
  platform::dos::Exec(name, commandLine.substr(end));
  if (platform::dos::DosError != 0)
    services::ShowErrorBox(std::string(kProgram()) + std::string(name) + std::string(kNotFound()));
}

}  // namespace cycle
