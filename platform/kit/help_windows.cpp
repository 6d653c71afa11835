/*
 * Shows numbered help topics from a text file in a window and lets the operator move between them
 * through an index. Opening reads the file once from start to end, checking its layout and noting
 * for each topic its number, title, line count and the byte offset of its text. The text itself is
 * read again from that offset when a topic is shown, so the file stays open until the help is
 * closed. Lookups are a binary search that relies on the ascending order enforced while reading.
 * The open records are owned by the shared state, and callers hold plain pointers to them.
 */
#include "platform/kit/help_windows.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/kit/crt.h"
#include "platform/kit/keys.h"
#include "platform/kit/windows.h"
#include "platform/module_state.h"
#include "platform/pascal/runtime.h"

namespace platform::kit {

namespace {

struct HelpState {
  PString<39> indexTitle = " Topics ";
  // The records of the open help files. A program keeps its file open to its end, where DOS
  // closed it; the records go with this state, at the next PC's reset or the process's end.
  std::vector<std::unique_ptr<HelpFile>> open;
};
Global<HelpState> helpState;

constexpr std::size_t kChunk = 512;
constexpr uint8_t kCtrlZ = 0x1A;
constexpr uint8_t kUpMark = 0x18, kDownMark = 0x19;
// "@65535 " and a title.
constexpr std::size_t kTopicLineMax = 7 + kHelpTitleMax;

// Reads the lines of the open help file from a byte offset, a chunk at a time. A line ends at
// LF (a CR before it is dropped); Ctrl-Z or the end of the file ends the text.
class LineReader {
 public:
  // The size is taken once here; a failure is kept in error_, which makes the first Next return
  // false.
  LineReader(dos::File& f, uint32_t from) : f_(f), next_(from) {
    size_ = uint32_t(std::max<int32_t>(0, dos::FileSize(f)));
    error_ = dos::IOResult();
  }
  int Error() const { return error_; }
  uint32_t Offset() const { return next_; }

  // The next line, cut after `limit` + 1 characters (so a line too long shows as such);
  // false at the end of the text or on an error.
  bool Next(std::string& line, std::size_t limit) {
    line.clear();
    if (error_ || ended_ || next_ >= size_) return false;
    // `any` tells a last line without LF from the plain end: with "ab" at the end, the first call
    // returns "ab" and the next one false.
    for (bool any = false;; any = true) {
      int c = Byte(next_);
      if (c < 0) {
        ended_ = true;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        return !error_ && any;
      }
      ++next_;
      if (c == '\n') break;
      // Characters past the limit are read but not kept, so next_ still reaches the next line. The
      // one extra place also holds the CR of a line of exactly `limit` characters, which is
      // dropped below.
      if (line.size() <= limit) line += char(c);
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
  }

 private:
  // The byte at an offset, -1 at the end of the text.
  int Byte(uint32_t at) {
    if (at >= size_) return -1;
    // An empty buffer fails this test at every offset, so the first call always loads a chunk.
    if (at < bufferStart_ || at >= bufferStart_ + buffer_.size()) {
      buffer_.assign(std::min<std::size_t>(kChunk, size_ - at), 0);
      bufferStart_ = at;
      uint32_t got = 0;
      dos::Seek(f_, int32_t(at));
      dos::BlockRead(f_, buffer_.data(), uint32_t(buffer_.size()), &got);
      error_ = dos::IOResult();
      if (error_ || got == 0) {
        buffer_.clear();
        // Getting no bytes before size_ is an error, not a normal end; otherwise a cut-off text
        // would pass as complete.
        if (!error_) error_ = kHelpEndOfFile;
        return -1;
      }
      buffer_.resize(got);
    }
    uint8_t c = buffer_[at - bufferStart_];
    // The byte is widened from unsigned, so FFh comes back as 255 and can't be mistaken for the -1
    // of the end.
    return c == kCtrlZ ? -1 : c;
  }

  dos::File& f_;
  uint32_t size_ = 0, next_ = 0;
  std::vector<uint8_t> buffer_;
  uint32_t bufferStart_ = 0;
  int error_ = 0;
  bool ended_ = false;
};

// Digits only, 1 to `maxDigits` of them, into a number.
bool Number(std::string_view s, std::size_t maxDigits, long& value) {
  if (s.empty() || s.size() > maxDigits) return false;
  value = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  return true;
}

bool HeaderLine(const std::string& line, int& width) {
  constexpr std::string_view kHeader = "HELPFILE 1 ";
  long w = 0;
  // The prefix is compared first, which also proves the line long enough for the substr after it.
  if (line.compare(0, kHeader.size(), kHeader) != 0 ||
      !Number(std::string_view(line).substr(kHeader.size()), 2, w) || w < kHelpMinWidth ||
      w > kHelpMaxWidth)
    return false;
  width = int(w);
  return true;
}

// The caller has already seen the '@'. A line without a blank, such as "@120", is a topic with an
// empty title; "@0" and "@70000" are refused.
bool TopicLine(const std::string& line, HelpTopic& t) {
  std::string_view rest = std::string_view(line).substr(1);
  std::size_t blank = rest.find(' ');
  long n = 0;
  if (!Number(rest.substr(0, blank), 5, n) || n < 1 || n > 65535) return false;
  std::string_view title = blank == std::string_view::npos ? "" : rest.substr(blank + 1);
  if (title.size() > std::size_t(kHelpTitleMax)) return false;
  t = HelpTopic{};
  t.number = uint16_t(n);
  t.titleLength = uint8_t(title.size());
  std::memcpy(t.title, title.data(), title.size());
  return true;
}

// Reads the whole file: its width and its topics; 0 or a result code.
int ReadIndex(HelpFile& h, std::vector<HelpTopic>& topics) {
  LineReader reader(h.file, 0);
  std::string line;
  if (!reader.Next(line, kTopicLineMax)) return reader.Error() ? reader.Error() : kHelpEndOfFile;
  if (!HeaderLine(line, h.width)) return kHelpBadFormat;
  // Whether a line is a topic or text isn't known until it is read, so the limit fits the longer
  // kind; text is then held to the width below.
  std::size_t limit = std::max(std::size_t(h.width), kTopicLineMax);
  for (;;) {
    if (!reader.Next(line, limit)) return reader.Error() ? reader.Error() : kHelpEndOfFile;
    // Must come before the topic test, which would refuse "@END" as not a number. Without this
    // line the file counts as ended too early.
    if (line == "@END") return 0;
    if (!line.empty() && line[0] == '@') {
      HelpTopic t;
      if (!TopicLine(line, t)) return kHelpBadFormat;
      // Numbers must rise strictly, so duplicates are refused too; FindHelpTopic's binary search
      // depends on it.
      if (!topics.empty() && t.number <= topics.back().number) return kHelpBadFormat;
      // The reader now stands just after the topic line, which is where TopicLines starts reading.
      t.offset = reader.Offset();
      topics.push_back(t);
      continue;
    }
    // Refuses text before the first topic and overlong lines, and stops the line count before it
    // would pass FFFFh.
    if (topics.empty() || line.size() > std::size_t(h.width) || topics.back().lines == 0xFFFF)
      return kHelpBadFormat;
    ++topics.back().lines;
  }
}

// ---- the windows ---------------------------------------------------------------------------

struct Area {
  int x1, y1, x2, y2;
  int Rows() const { return y2 - y1 - 1; }
  int Columns() const { return x2 - x1 - 1; }
};

// The inside is two columns wider than the text, a blank on either side. A window passing column
// 80 is moved left: column 30 with width 60 would end at 93, so it becomes 17 to 80.
Area WindowArea(const HelpFile& h) {
  int x2 = h.column + h.width + 3, x1 = h.column;
  if (x2 > 80) x1 -= x2 - 80, x2 = 80;
  return Area{std::max(1, x1), h.top, x2, h.bottom};
}

std::string Fit(std::string s, int width) {
  s.resize(std::size_t(std::max(0, width)), ' ');
  return s;
}

void DrawText(const HelpFile& h, const Area& a, const WindowRecord& w,
              const std::vector<std::string>& lines, int top) {
  // Rows past the last line are written as blanks, so nothing of an earlier position stays on the
  // screen.
  for (int r = 0; r < a.Rows(); ++r) {
    std::size_t i = std::size_t(top + r);
    FastWrite(Fit(" " + (i < lines.size() ? lines[i] : ""), a.Columns()), a.y1 + 1 + r, a.x1 + 1,
              h.colors[0]);
  }
  bool above = top > 0, below = top + a.Rows() < int(lines.size());
  // The marks sit on the right side of the frame; where there is nothing more to scroll to, the
  // frame character is put back over an earlier mark.
  FastWrite(std::string(1, char(above ? kUpMark : w.frame.vertical)), a.y1 + 1, a.x2,
            above ? h.colors[5] : h.colors[1]);
  FastWrite(std::string(1, char(below ? kDownMark : w.frame.vertical)), a.y2 - 1, a.x2,
            below ? h.colors[5] : h.colors[1]);
}

// The lines of a topic, read from the file; false when they cannot be read.
bool TopicLines(HelpFile& h, const HelpTopic& t, std::vector<std::string>& lines) {
  dos::QuietIO quiet;
  LineReader reader(h.file, t.offset);
  lines.clear();
  std::string line;
  while (lines.size() < t.lines && reader.Next(line, std::size_t(h.width))) {
    if (!line.empty() && line[0] == '@') break;  // the file changed under us
    // The reader may return one character more than the width, so the line is cut to fit.
    line.resize(std::min(line.size(), std::size_t(h.width)));
    lines.push_back(line);
  }
  return reader.Error() == 0;
}

// The topic index over the help window: the chosen topic, or -1 for none.
int ChooseTopic(HelpFile& h, int current) {
  Area a = WindowArea(h);
  WindowPtr w = MakeWindow(a.x1, a.y1, a.x2, a.y2, true, true, true, h.colors[4], h.colors[1],
                           h.colors[2], HelpIndexTitle.view());
  if (!w) return -1;
  DisplayWindow(w);
  int n = h.topics, columns = std::max(1, h.indexColumns), rows = a.Rows();
  int cellWidth = std::max(2, a.Columns() / columns);
  int page = columns * rows;
  int choice = std::clamp(current, 0, std::max(0, n - 1)), first = 0, result = -1;
  for (bool done = false; !done;) {
    // Scrolls by whole rows, just enough to keep the choice visible. With 3 columns and 4 rows,
    // choice 14 is in row 4, so first must lie between 3 and 12, and 0 becomes 3.
    first = std::clamp(first, std::max(0, (choice / columns - rows + 1) * columns),
                       choice / columns * columns);
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < columns; ++c) {
        int i = first + r * columns + c;
        std::string text;
        if (i < n) {
          const HelpTopic& t = h.index[i];
          text = t.titleLength ? std::string(t.Title()) : std::to_string(t.number);
        }
        text = Fit(" " + text.substr(0, std::size_t(cellWidth - 1)), cellWidth);
        FastWrite(text, a.y1 + 1 + r, a.x1 + 1 + c * cellWidth,
                  i == choice && i < n ? h.colors[3] : h.colors[4]);
      }
    switch (ReadKeyWord()) {
      case kKeyLeft:
        choice = std::max(0, choice - 1);
        break;
      case kKeyRight:
        choice = std::min(n - 1, choice + 1);
        break;
      case kKeyUp:
        if (choice >= columns) choice -= columns;
        break;
      case kKeyDown:
        if (choice + columns < n) choice += columns;
        break;
      case kKeyPgUp:
        // On the first page the bar goes to the top row but keeps its column: choice 7 of 3
        // columns becomes 1.
        choice = choice >= page ? choice - page : choice % columns;
        break;
      case kKeyPgDn:
        choice = std::min(n - 1, choice + page);
        break;
      case kKeyHome:
        choice = 0;
        break;
      case kKeyEnd:
        choice = n - 1;
        break;
      case kKeyEnter:
        if (n > 0) result = choice, done = true;
        break;
      case kKeyEsc:
        done = true;
        break;
      default:
        break;
    }
    // With no topics, n - 1 is -1 and some keys leave the choice there; this brings it back to 0.
    choice = std::clamp(choice, 0, std::max(0, n - 1));
  }
  DisposeWindow(w);
  return result;
}

}  // namespace

PString<39>& HelpIndexTitle = helpState->indexTitle;

int OpenHelp(std::string_view name, int column, int top, int bottom, int indexColumns,
             const uint8_t (&colors)[kHelpColorCount], HelpPtr& help) {
  help = nullptr;
  dos::QuietIO quiet;
  // The record stays at one address when its owner moves into the open list or that list grows, so
  // the pointer given to the caller remains good until CloseHelp.
  auto record = std::make_unique<HelpFile>();
  HelpFile* h = record.get();
  h->column = std::clamp(column, 1, 80);
  h->top = std::clamp(top, 1, 25);
  h->bottom = std::clamp(bottom, h->top, 25);
  h->indexColumns = std::max(1, indexColumns);
  std::copy(std::begin(colors), std::end(colors), h->colors);
  dos::Assign(h->file, name);
  // A record size of 1 makes the reader's seeks and block reads count in bytes.
  dos::Reset(h->file, 1);
  int result = dos::IOResult();
  std::vector<HelpTopic> topics;
  if (!result) result = ReadIndex(*h, topics);
  if (!result) {
    h->index = static_cast<HelpTopic*>(
        GetMem(std::max<std::size_t>(1, topics.size()) * sizeof(HelpTopic)));
    if (!h->index) result = kHelpNoHeap;
  }
  if (result) {
    if (h->file.mode != dos::kFmClosed) dos::Close(h->file);
  } else {
    std::copy(topics.begin(), topics.end(), h->index);
    // The count fits in 16 bits because the numbers are distinct and lie between 1 and 65535.
    h->topics = uint16_t(topics.size());
    help = h;
    helpState->open.push_back(std::move(record));
  }
  return result;
}

const HelpTopic* FindHelpTopic(HelpPtr help, uint16_t topic) {
  if (!help) return nullptr;
  HelpTopic* end = help->index + help->topics;
  HelpTopic* t = std::lower_bound(help->index, end, topic,
                                  [](const HelpTopic& a, uint16_t n) { return a.number < n; });
  return t != end && t->number == topic ? t : nullptr;
}

// Each pass of the outer loop is one window for one topic, as the header is fixed when the window
// is made. The result is true once any window was shown, even if a later one can't be made.
bool ShowHelp(HelpPtr help, uint16_t topic) {
  const HelpTopic* t = FindHelpTopic(help, topic);
  std::vector<std::string> lines;
  if (!t || !TopicLines(*help, *t, lines)) return false;
  Area a = WindowArea(*help);
  uint16_t cursor = CursorShape();
  bool shown = false;
  for (;;) {
    std::string header = t->titleLength ? " " + std::string(t->Title()) + " " : "";
    WindowPtr w = MakeWindow(a.x1, a.y1, a.x2, a.y2, true, true, true, help->colors[0],
                             help->colors[1], help->colors[2], header);
    if (!w) break;
    DisplayWindow(w);
    HiddenCursor();
    shown = true;
    // `last` is the largest top line: 30 lines in 14 rows give 16, and a text that fits gives 0,
    // so it doesn't scroll.
    int top = 0, rows = a.Rows(), last = std::max(0, int(lines.size()) - rows);
    int next = -1;
    for (bool done = false; !done;) {
      DrawText(*help, a, *w, lines, top);
      switch (ReadKeyWord()) {
        case kKeyUp:
          top = std::max(0, top - 1);
          break;
        case kKeyDown:
          top = std::min(last, top + 1);
          break;
        case kKeyPgUp:
          top = std::max(0, top - rows);
          break;
        case kKeyPgDn:
          top = std::min(last, top + rows);
          break;
        case kKeyHome:
          top = 0;
          break;
        case kKeyEnd:
          top = last;
          break;
        case kKeyF1:
          // The distance from the start of the index is the current topic's place, so the list
          // opens on it. Leaving it with Esc gives -1 and the text stays where it was.
          next = ChooseTopic(*help, int(t - help->index));
          done = next >= 0;
          break;
        case kKeyEsc:
          done = true;
          break;
        default:
          break;
      }
    }
    DisposeWindow(w);
    if (next < 0) break;
    const HelpTopic* chosen = help->index + next;
    std::vector<std::string> chosenLines;
    // The chosen text is read into its own list first, so when reading fails the old topic is
    // shown again, from its top.
    if (TopicLines(*help, *chosen, chosenLines)) t = chosen, lines = std::move(chosenLines);
  }
  SetCursorShape(cursor);
  return shown;
}

void CloseHelp(HelpPtr& help) {
  if (!help) return;
  {
    dos::QuietIO quiet;
    dos::Close(help->file);
  }
  FreeMem(help->index, std::max<std::size_t>(1, help->topics) * sizeof(HelpTopic));
  // Erasing destroys the record, so the file is closed and the index freed before this.
  std::erase_if(helpState->open, [help](const auto& record) { return record.get() == help; });
  help = nullptr;
}

}  // namespace platform::kit
