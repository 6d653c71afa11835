#include "help/help_unit.h"

#include <string>

#include "help/pick_items.h"
#include "platform/dos/dos.h"
#include "platform/kit/crt.h"
#include "platform/kit/help_routines.h"
#include "platform/kit/pick_list.h"
#include "platform/kit/windows.h"
#include "platform/module_state.h"
#include "platform/pascal/cp437.h"
#include "platform/pascal/runtime.h"
#include "services/message_boxes.h"
#include "services/variant.h"

namespace help {

using namespace platform::literals;

namespace {
struct HelpState {
  std::array<uint8_t, 8> attributes{};
  platform::kit::HelpPtr handle = nullptr;
};
platform::Global<HelpState> help;

using services::VariantText;
const VariantText kErrorHeader = {" Error ", "Alarma "};
const VariantText kNoHelp = {"No help available for this field !!!!",
                             "Ayuda no dispon. para este campo !!!!"};
constexpr auto kSpanishNote = "Por favor anote estos 2 Nº...."_cp;
const VariantText kNoteNumbers = {"Please note these 2 numbers ..", kSpanishNote};
constexpr std::string_view kTopicNumber = "Topic nummer ..... ";
constexpr std::string_view kUnitCodeNumber = "UnitCode nummer .. ";

// The lines of a failed open (the file is named by its old name in both variants).
std::string OpenFailureLine(int result) {
  switch (result) {
    case platform::kit::kHelpNotFound:
      return "Help file TAVRIS.HLP not found";
    case platform::kit::kHelpEndOfFile:
      return "Unexpected end of file reading TAVRIS.HLP";
    case platform::kit::kHelpBadFormat:
      return "Help file has invalid format";
    case platform::kit::kHelpNoHeap:
      return "Insufficient heap space available";
    default:
      return "Help initialization error " + std::to_string(result);
  }
}

// The five item routines of the pick lists and the topic of each list.
struct ListTopic {
  platform::kit::PickItemRoutine items;
  uint16_t topic;
};
const ListTopic kListTopics[] = {
    {NthMouldItem, 120}, {MouldCountItem, 67}, {MouldItem, 61},
    {TextItem, 72},      {AllMouldsItem, 122},
};

// The window that asks the operator to report a topic the file does not hold.
void ShowNoHelp(uint8_t unitCode, uint16_t topic) {
  using namespace platform::kit;
  WindowPtr w = MakeWindow(10, 5, 75, 14, true, true, false, 0x4F, 0x4F, 0x4F, kErrorHeader());
  if (!w || !DisplayWindow(w)) services::FatalOutOfMemory();
  WriteLn();
  WriteLn(kNoHelp());
  WriteLn();
  WriteLn(kNoteNumbers());
  WriteLn();
  WriteLn(std::string(kTopicNumber) + std::to_string(topic));
  WriteLn(std::string(kUnitCodeNumber) + std::to_string(unitCode));
  ReadKeyWord();
  EraseTopWindow();
  DisposeWindow(w);
}
}  // namespace

std::array<uint8_t, 8>& HelpAttributes = help->attributes;
platform::kit::HelpPtr& HelpHandle = help->handle;

std::string_view HelpFileName() {
  return services::IsSpanish() ? "TAVRISSP.HLP" : "ZOVOVOV.IRI";
}

void OpenHelpFile() {
  uint8_t colors[platform::kit::kHelpColorCount];
  for (int i = 0; i < platform::kit::kHelpColorCount; ++i) colors[i] = HelpAttributes[i];
  int result = platform::kit::OpenHelp(HelpFileName(), 8, 7, 19, 2, colors, HelpHandle);
  if (result == 0) return;
  // The kit opens the file for reading and writing: in a working folder that cannot be
  // written (a read-only disk or tree), the line names the folder and the host's reason.
  std::string folder, problem;
  if (platform::dos::HostPathOf("C:\\", folder) != 0) folder = ".";
  if (result == platform::dos::kAccessDenied) problem = platform::dos::FolderWriteProblem(folder);
  if (!problem.empty()) {
    platform::kit::WriteLn("Help file TAVRIS.HLP not opened: the working folder " + folder +
                           " cannot be written: " + problem);
  } else {
    platform::kit::WriteLn(OpenFailureLine(result));
    // The line names the file by its old name: the second says which file the program
    // looked for, and where.
    if (result != platform::kit::kHelpNoHeap)
      platform::kit::WriteLn("The program looks for its help file " + std::string(HelpFileName()) +
                             " in the working folder " + folder);
  }
  platform::Halt(1);
}

void HelpHook(uint8_t unitCode, const void* id, uint16_t topic) {
  if (topic == 0) return;
  if (unitCode == platform::kit::kPickUnitCode) {
    const ListTopic* found = nullptr;
    for (const ListTopic& t : kListTopics)
      if (platform::kit::PickRoutineId(t.items) == id) found = &t;
    if (!found) return;
    topic = found->topic;
  }
  if (topic < 50) topic = 1;
  if (platform::kit::ShowHelp(HelpHandle, topic)) return;
  ShowNoHelp(unitCode, topic);
}

}  // namespace help
