// Help windows over a help file. The file is code page 437 text in lines:
//
//   HELPFILE 1 <width>        the first line; width 20..70 is the widest text line
//   @<number> <title>         a topic, numbers 1..65535 ascending, a title of up to 30 characters
//   ...                       its lines, each at most width characters
//   @END                      the end; nothing after it is read
//
// OpenHelp reads the file once and keeps an index of the topics on the heap; the text of a
// topic is read from the file, which stays open, when the topic is shown. ShowHelp opens a
// framed window with the topic's title in its frame and its lines inside: Up, Down, PgUp,
// PgDn, Home and End scroll; F1 shows the index of all topics in its columns under
// HelpIndexTitle, where the arrows, PgUp, PgDn, Home and End move the bar and Enter shows the
// topic under it (Esc goes back to the topic); Esc closes the window and the screen beneath
// comes back.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/dos/dos.h"
#include "platform/pascal/pstring.h"

namespace platform::kit {

// Results of OpenHelp: 0, or the DOS error of opening or reading the file, or these.
inline constexpr int kHelpNotFound = 2;
inline constexpr int kHelpEndOfFile = 100;  // the file ends before @END
inline constexpr int kHelpBadFormat = 106;  // a wrong first line, a topic out of order, a
                                            // line or title too long, a line out of place
inline constexpr int kHelpNoHeap = 203;     // the index does not fit the heap

inline constexpr int kHelpMinWidth = 20, kHelpMaxWidth = 70, kHelpTitleMax = 30;

// Colours of the help windows in the kit's order: text, frame, header, the index bar, the
// index entries, the scroll marks, and two the kit does not use.
inline constexpr int kHelpColorCount = 8;

// The header of the topic index window (start value " Topics ").
extern PString<39>& HelpIndexTitle;

struct HelpTopic {
  uint16_t number = 0;
  uint8_t titleLength = 0;
  char title[kHelpTitleMax] = {};
  uint32_t offset = 0;  // of the topic's first text line in the file
  uint16_t lines = 0;
  std::string_view Title() const { return {title, titleLength}; }
};

struct HelpFile {
  dos::File file;
  int width = 0;
  int column = 1, top = 1, bottom = 25;
  int indexColumns = 1;
  uint8_t colors[kHelpColorCount] = {};
  HelpTopic* index = nullptr;  // on the heap, by topic number
  uint16_t topics = 0;
};
using HelpPtr = HelpFile*;

// Opens the help file for windows from the left column, between the top and the bottom
// row (frame included), with the index in the given number of columns. Returns 0 and the
// handle, or a result above and nil.
int OpenHelp(std::string_view name, int column, int top, int bottom, int indexColumns,
             const uint8_t (&colors)[kHelpColorCount], HelpPtr& help);
// Shows a topic until Esc; false (nothing shown) when the file has no such topic, or its text
// or the window cannot be had.
bool ShowHelp(HelpPtr help, uint16_t topic);
// The topic of the index, or nullptr.
const HelpTopic* FindHelpTopic(HelpPtr help, uint16_t topic);
// Closes the file and frees the handle. A program may leave its file open to its end: the kit
// frees what it holds when the next PC starts or the process ends.
void CloseHelp(HelpPtr& help);

}  // namespace platform::kit
