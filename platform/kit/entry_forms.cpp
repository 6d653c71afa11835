/*
 * Lets an operator fill in a form whose fields are tied to the caller's variables. The Add
 * functions append fields that point at those variables, DrawForm shows them, and EditForm runs
 * the key loop and returns the command that ended it. The current field is edited in a separate
 * Edit: Begin loads it from the variable, EditKey changes it, and Store checks it and writes it
 * back when the field is left. A refused value keeps the operator in the field with a message on
 * the bottom row. The variables must outlive the form, since only their addresses are kept.
 */
#include "platform/kit/entry_forms.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/kit/crt.h"
#include "platform/kit/datetime.h"
#include "platform/kit/help_routines.h"
#include "platform/kit/keys.h"
#include "platform/module_state.h"
#include "platform/pascal/format.h"
#include "platform/variant.h"

namespace platform::kit {

namespace {

struct EntryState {
  // Shared by all forms, so the mode chosen in one field carries over to the next.
  bool insertMode = true;
};
Global<EntryState> entry;

constexpr int kMessageRow = 25;
constexpr unsigned kToneHz = 880, kToneMs = 100;
constexpr VariantText kBetween{"Value must lie between ", "Valor entre "};
constexpr VariantText kAnd{" and ", " y "};
constexpr std::string_view kOff = "Off", kOn = "On";

// The keys the form itself acts upon; AddEntryCommand refuses them. Esc is not among them and may
// be a command.
constexpr uint16_t kTakenKeys[] = {kKeyUp,   kKeyDown,      kKeyTab,  kKeyShiftTab, kKeyEnter,
                                   kKeyLeft, kKeyRight,     kKeyHome, kKeyEnd,      kKeyDel,
                                   kKeyIns,  kKeyBackspace, kKeyF1,   kKeyCtrlY};

// A command given with scan code 0 is a character, whatever key typed it.
bool CommandMatches(uint16_t given, uint16_t typed) {
  // 0041h matches every key word whose low byte is 41h, such as 1E41h, while 3B00h matches only
  // itself. The test is not symmetric: the first argument alone can act as the pattern.
  if ((given >> 8) == 0 && (given & 0xFF) != 0) return (typed & 0xFF) == (given & 0xFF);
  return typed == given;
}

// ---- the variables --------------------------------------------------------------------

int64_t ReadInt(const EntryField& f) {
  const uint8_t* v = f.variable;
  switch (f.kind) {
    case EntryKind::Byte:
    case EntryKind::OffOn:
    case EntryKind::Choice:
      return v[0];
    case EntryKind::Word:
    case EntryKind::Date:
      return uint16_t(v[0] | v[1] << 8);
    case EntryKind::Integer:
      return int16_t(uint16_t(v[0] | v[1] << 8));
    default:
      return int32_t(uint32_t(v[0]) | uint32_t(v[1]) << 8 | uint32_t(v[2]) << 16 |
                     uint32_t(v[3]) << 24);
  }
}

// Writes exactly as many bytes as the kind has, low byte first, so that memory behind the variable
// stays untouched. Negative values go out in two's complement: -1 in a LongInt is four bytes FFh.
// Range checks are the caller's duty; surplus high bits are dropped.
void WriteInt(const EntryField& f, int64_t value) {
  uint8_t* v = f.variable;
  int bytes = 1;
  switch (f.kind) {
    case EntryKind::Word:
    case EntryKind::Date:
    case EntryKind::Integer:
      bytes = 2;
      break;
    case EntryKind::LongInt:
    case EntryKind::Time:
      bytes = 4;
      break;
    default:
      break;
  }
  uint32_t u = uint32_t(value);
  for (int i = 0; i < bytes; ++i) v[i] = uint8_t(u >> (8 * i));
}

std::string ReadText(const EntryField& f) {
  // The first byte is the length and the characters follow it. The cap keeps the read inside the
  // field when the length byte holds more than maxLength.
  int n = std::min<int>(f.variable[0], f.maxLength);
  return std::string(reinterpret_cast<const char*>(f.variable + 1), std::size_t(n));
}

void WriteText(const EntryField& f, std::string_view text) {
  // Longer text is cut to maxLength; bytes behind a shorter text keep their old content, as the
  // length byte alone marks the end.
  std::size_t n = std::min(text.size(), std::size_t(f.maxLength));
  std::copy_n(text.data(), n, reinterpret_cast<char*>(f.variable + 1));
  f.variable[0] = uint8_t(n);
}

Real6 ReadReal(const EntryField& f) {
  return Real6::FromBytes(f.variable);
}

// ---- pictures ---------------------------------------------------------------------------

int Width(const EntryField& f) {
  // At least one cell, so an empty picture still has a place for the cursor and a character.
  return std::max(1, int(f.picture.size()));
}

// Counts the places after the point: "999.99" gives 2, a picture without a point 0.
int Decimals(const EntryField& f) {
  std::size_t point = f.picture.find('.');
  return point == std::string::npos ? 0 : int(f.picture.size() - point - 1);
}

bool Pictured(const EntryField& f) {
  return f.kind == EntryKind::Date || f.kind == EntryKind::Time;
}
bool Stepped(const EntryField& f) {
  return f.kind == EntryKind::Choice || f.kind == EntryKind::OffOn;
}
// Fields whose text grows and shrinks as it is typed, numbers included; dates and times keep the
// fixed length of their picture.
bool FreeText(const EntryField& f) {
  return !Pictured(f) && !Stepped(f);
}
bool Numeric(const EntryField& f) {
  return FreeText(f) && f.kind != EntryKind::Text && f.kind != EntryKind::Hidden;
}

// Places of a date or time picture that take a digit.
bool EditPlace(const EntryField& f, int i) {
  if (i < 0 || i >= int(f.picture.size())) return false;
  // Setting bit 20h turns a capital letter into a small one, so either case matches. The letter m
  // is a month in a date and a minute in a time; each kind tests only its own letters.
  char c = char(f.picture[std::size_t(i)] | 0x20);
  return f.kind == EntryKind::Date ? (c == 'd' || c == 'm' || c == 'y')
                                   : (c == 'h' || c == 'm' || c == 's');
}

// Pads on the right or cuts, so a drawn field covers its old content exactly.
std::string Fit(std::string s, int width) {
  s.resize(std::size_t(width), ' ');
  return s;
}

std::string ChoiceText(const EntryField& f, uint8_t value) {
  std::string text;
  // The step 0 asks for the text without moving on; EditKey passes 1 or -1. A field without a
  // routine shows blank.
  if (f.choice) f.choice(value, uint16_t(f.number), 0, text);
  return text;
}

// The picture with blanks in its digit places: a date or a time left blank.
std::string BlankPicture(const EntryField& f) {
  std::string s = f.picture;
  for (int i = 0; i < int(s.size()); ++i)
    if (EditPlace(f, i)) s[std::size_t(i)] = ' ';
  return s;
}

// Falls back to 0 when the picture has no digit place, as LastPlace does.
int FirstPlace(const EntryField& f) {
  for (int i = 0; i < Width(f); ++i)
    if (EditPlace(f, i)) return i;
  return 0;
}

int LastPlace(const EntryField& f) {
  for (int i = Width(f) - 1; i >= 0; --i)
    if (EditPlace(f, i)) return i;
  return 0;
}

// The kind's own limits, for a field without a range.
void KindLimits(const EntryField& f, double& low, double& high) {
  switch (f.kind) {
    case EntryKind::Byte:
      low = 0, high = 255;
      break;
    case EntryKind::Word:
      low = 0, high = 65535;
      break;
    case EntryKind::Integer:
      low = -32768, high = 32767;
      break;
    case EntryKind::LongInt:
      low = -2147483648.0, high = 2147483647.0;
      break;
    case EntryKind::Date:
      // This is 65378, below the 65535 that stands for no date.
      low = 0, high = DMYtoDate(31, 12, kLastYear);
      break;
    case EntryKind::Time:
      low = 0, high = kSecondsPerDay - 1;
      break;
    default: {  // a real: what the picture can show
      std::size_t point = f.picture.find('.');
      int whole = int(point == std::string::npos ? f.picture.size() : point);
      // Picture "999.99" has three whole places and two decimals: 1000 - 0.01 gives 999.99, and
      // the low limit is its negative.
      high = std::pow(10.0, whole) - std::pow(10.0, -Decimals(f));
      low = -high;
    }
  }
}

std::string BoundText(const EntryField& f, double x) {
  switch (f.kind) {
    case EntryKind::Date:
      return DateToDateString(f.picture, DayNumber(x));
    case EntryKind::Time:
      return TimeToTimeString(f.picture, int32_t(x));
    case EntryKind::Real: {
      char s[40];
      // Ten significant digits without trailing zeros, so 0.5 appears as "0.5".
      std::snprintf(s, sizeof s, "%.10g", x);
      return s;
    }
    default:
      return IntStr(int64_t(x));
  }
}

// A bound of a real field as a typed value: its text as the message names it, read as the
// operator's text is read, so that every bound the message names is taken when typed (0.001
// is no Real exactly; typed, it becomes the Real nearest to it, and so does the bound).
Real6 RealBound(const EntryField& f, double x) {
  Real6 bound = 0;
  int code = 0;
  Val(BoundText(f, x), bound, code);
  return bound;
}

// ---- the edit of the current field ----------------------------------------------------------

struct Edit {
  std::string text;      // free text, or the whole picture text of a date or a time
  std::string original;  // the text as the field was entered
  int cursor = 0;
  uint8_t pending = 0;  // the value of a choice or an Off/On field
  bool fresh = true;    // nothing typed since the field was entered
};

void Begin(const EntryForm& form, int number, Edit& e) {
  const EntryField& f = form.fields[std::size_t(number)];
  e = Edit{};
  if (Stepped(f)) {
    e.pending = uint8_t(ReadInt(f));
  } else if (Pictured(f)) {
    e.text = FieldText(f);
    e.cursor = FirstPlace(f);
  } else {
    // Text and hidden fields take the variable's real characters. FieldText would give padding
    // blanks and, for a hidden field, asterisks, which Store would then write into the variable.
    e.text = FreeText(f) && !Numeric(f) ? ReadText(f) : FieldText(f);
    if (Numeric(f)) {
      // A number loses the blanks that align it in its field, so the operator starts right behind
      // its last digit.
      std::size_t a = e.text.find_first_not_of(' '), b = e.text.find_last_not_of(' ');
      e.text = a == std::string::npos ? "" : e.text.substr(a, b - a + 1);
    }
    e.cursor = int(e.text.size());
  }
  // Taken after the trimming, so an untouched field compares equal in Edited and Store.
  e.original = e.text;
}

// What the field shows while it is edited; it draws on the Edit where FieldText draws on the
// variable.
std::string Shown(const EntryField& f, const Edit& e) {
  if (f.kind == EntryKind::OffOn) return Fit(std::string(e.pending ? kOn : kOff), Width(f));
  if (f.kind == EntryKind::Choice) return Fit(ChoiceText(f, e.pending), Width(f));
  if (f.kind == EntryKind::Hidden) return Fit(std::string(e.text.size(), '*'), Width(f));
  return Fit(e.text, Width(f));
}

// With an Edit the field is drawn as the active one; with null it shows the stored variable in the
// resting colour, as after the field is left.
void DrawField(const EntryForm& form, int number, const Edit* e) {
  const EntryField& f = form.fields[std::size_t(number)];
  std::string text = e ? Shown(f, *e) : FieldText(f);
  FastWrite(Fit(text, Width(f)), f.row, f.column, e ? form.colors.active : form.colors.field);
  if (e && !Stepped(f) && !form.readOnly) {
    // Behind the last character of a full field the cursor would stand outside it, so it is held
    // on the last cell.
    GotoXYAbs(f.column + std::min(e->cursor, Width(f) - 1), f.row);
    NormalCursor();
  } else if (e) {
    HiddenCursor();
  }
}

// The operator changed the field: typed, blanked or stepped it to another value.
bool Edited(const EntryField& f, const Edit& e) {
  // A stepped field that has come round to its stored value counts as unedited.
  return Stepped(f) ? e.pending != uint8_t(ReadInt(f)) : e.text != e.original;
}

bool Blank(const EntryField& f, const Edit& e) {
  if (Pictured(f)) {
    // Only digit places count, since the separators of the picture are always there: "  /  /    "
    // is blank.
    for (int i = 0; i < Width(f); ++i)
      if (EditPlace(f, i) && e.text[std::size_t(i)] != ' ') return false;
    return true;
  }
  return e.text.find_first_not_of(' ') == std::string::npos;
}

std::string TrimmedRight(const std::string& text) {
  // With nothing but blanks the search gives npos, and npos + 1 wraps to 0, which yields an empty
  // string.
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

// Reads the edit back into the field's variable; false (and the variable untouched) when the
// value is refused. `low` and `high` are the bounds to name then. A field left as it was
// entered is checked but not written, so that a value the picture does not show in full (the
// seconds of a time, the third decimal of a real) stays.
bool Store(const EntryField& f, const Edit& e, double& low, double& high) {
  low = f.low, high = f.high;
  // The bounds are set before any refusal, because Refuse names them in its message.
  if (!f.HasRange()) KindLimits(f, low, high);
  // Stepped and text fields have no bounds to fail and are never refused.
  if (Stepped(f)) {
    WriteInt(f, e.pending);
    return true;
  }
  if (f.kind == EntryKind::Text || f.kind == EntryKind::Hidden) {
    WriteText(f, e.text);
    return true;
  }
  bool blank = Blank(f, e);
  // A field with a range must hold a value. Without one, blank is taken and stands for 0 in a
  // number, kBadDate in a date and kBadTime in a time.
  if (blank && f.HasRange()) return false;
  if (f.kind == EntryKind::Real) {
    Real6 x = 0;
    if (!blank) {
      const std::string t = TrimmedRight(e.text);
      int code = 0;
      Val(t, x, code);
      // Both sides are compared as Real6, so a typed bound equals the bound itself.
      if (code != 0 || x < RealBound(f, low) || x > RealBound(f, high)) return false;
    }
    if (e.text == e.original) return true;
    std::array<uint8_t, 6> bytes = x.Bytes();
    std::copy(bytes.begin(), bytes.end(), f.variable);
    return true;
  }
  int64_t value = 0;
  if (f.kind == EntryKind::Date) {
    value = blank ? kBadDate : DateStringToDate(f.picture, e.text);
    // A blank date skips the bounds, since the 65535 that marks it lies above the highest date.
    if (!blank && (value == kBadDate || value < low || value > high)) return false;
  } else if (f.kind == EntryKind::Time) {
    value = blank ? kBadTime : TimeStringToTime(f.picture, e.text);
    if (!blank && (value == kBadTime || value < low || value > high)) return false;
  } else if (!blank) {
    const std::string t = TrimmedRight(e.text);
    bool negative = !t.empty() && t[0] == '-';
    std::string digits = t.substr(negative ? 1 : 0);
    // A sign without digits and a sign in the middle, as in "1-2", are refused here. At most 12
    // digits go to stoll, so it cannot overflow; the bounds then catch values such as 300 in a
    // Byte.
    if (digits.empty() || digits.size() > 12 ||
        digits.find_first_not_of("0123456789") != std::string::npos)
      return false;
    value = std::stoll(digits) * (negative ? -1 : 1);
    if (value < low || value > high) return false;
  }
  if (e.text != e.original) WriteInt(f, value);
  return true;
}

// What stood on the message row before a refusal, kept so that ClearMessage can put it back.
struct Message {
  std::string characters, attributes;
  bool shown = false;
};

void Refuse(const EntryForm& form, const EntryField& f, double low, double high, Message& m) {
  // Saved only while no message is up; otherwise the message itself would be kept as the old
  // content of the row.
  if (!m.shown) {
    m.characters = ReadCharacters(80, kMessageRow, 1);
    m.attributes = ReadAttributes(80, kMessageRow, 1);
    m.shown = true;
  }
  std::string text =
      std::string(kBetween()) + BoundText(f, low) + std::string(kAnd()) + BoundText(f, high);
  // Fitted to 80 cells, so the message covers the whole row.
  FastWrite(Fit(text, 80), kMessageRow, 1, form.colors.message);
  Sound(kToneHz);
  Delay(kToneMs);
  NoSound();
}

void ClearMessage(Message& m) {
  if (!m.shown) return;
  FastText(m.characters, kMessageRow, 1);
  // Cell by cell, as every cell of the row may have had its own attribute.
  for (int i = 0; i < int(m.attributes.size()); ++i)
    ChangeAttribute(1, kMessageRow, i + 1, uint8_t(m.attributes[std::size_t(i)]));
  m.shown = false;
}

// The longest free text the field takes.
int Room(const EntryField& f) {
  int room = Width(f);
  // A text of at most 12 characters in a picture 20 wide takes 12; a number may fill its picture.
  if (f.kind == EntryKind::Text || f.kind == EntryKind::Hidden) room = std::min(room, f.maxLength);
  return room;
}

// Filters single characters only. "1-2" can be typed into an Integer field and is judged when
// Store reads the whole text.
bool Accepts(const EntryField& f, uint8_t c) {
  switch (f.kind) {
    case EntryKind::Text:
    case EntryKind::Hidden:
      return c >= 0x20;
    case EntryKind::Real:
      return (c >= '0' && c <= '9') || c == '.' || c == '-';
    case EntryKind::Integer:
    case EntryKind::LongInt:
      return (c >= '0' && c <= '9') || c == '-';
    default:
      return c >= '0' && c <= '9';
  }
}

// Moves the cursor of a date or a time to the next (+1) or the previous (-1) digit place.
void StepPlace(const EntryField& f, Edit& e, int direction) {
  int i = e.cursor + direction;
  while (i >= 0 && i < Width(f) && !EditPlace(f, i)) i += direction;
  if (i >= 0 && i < Width(f)) e.cursor = i;
}

// Empties the field: no text, a date or a time left blank.
void Clear(const EntryField& f, Edit& e) {
  e.text = Pictured(f) ? BlankPicture(f) : "";
  e.cursor = Pictured(f) ? FirstPlace(f) : 0;
}

// The first character typed into a field of a form that clears it first replaces its value.
void FirstTyped(const EntryForm& form, const EntryField& f, Edit& e) {
  if (e.fresh && form.clearFirst) Clear(f, e);
  e.fresh = false;
}

// An editing key or a typed character in the current field; true when a typed character
// filled the field's last place.
bool EditKey(const EntryForm& form, const EntryField& f, Edit& e, uint16_t key) {
  uint8_t c = uint8_t(key & 0xFF);
  // Ctrl-Backspace is named apart because its character would pass the test for printable ones.
  bool typed = c >= 0x20 && key != kKeyCtrlBackspace;
  // Any editing key, even a cursor key, ends the fresh state, so a character typed after it
  // changes the old value instead of replacing it.
  if (!typed) e.fresh = false;
  if (Stepped(f)) {
    // Blank and plus step forwards, minus backwards; an Off/On field just flips. None of them
    // fills a field, so the result is false and the form does not advance.
    if (c != ' ' && c != '+' && c != '-') return false;
    if (f.kind == EntryKind::OffOn) {
      e.pending = e.pending ? 0 : 1;
    } else {
      std::string ignored;
      // The routine gets the pending value, not the variable; the variable changes only in Store.
      if (f.choice) f.choice(e.pending, uint16_t(f.number), c == '-' ? -1 : 1, ignored);
    }
    return false;
  }
  if (key == kKeyCtrlY) {
    Clear(f, e);
    return false;
  }
  if (Pictured(f)) {
    switch (key) {
      case kKeyLeft:
        StepPlace(f, e, -1);
        return false;
      case kKeyRight:
        StepPlace(f, e, 1);
        return false;
      case kKeyHome:
        e.cursor = FirstPlace(f);
        return false;
      case kKeyEnd:
        e.cursor = LastPlace(f);
        return false;
      case kKeyBackspace: {
        int before = e.cursor;
        StepPlace(f, e, -1);
        // At the first place the cursor cannot step back, and then nothing is blanked.
        if (e.cursor != before) e.text[std::size_t(e.cursor)] = ' ';
        return false;
      }
      case kKeyDel:
        e.text[std::size_t(e.cursor)] = ' ';
        return false;
      default:
        break;
    }
    // A blank is let through besides digits, so a single place can be emptied by typing.
    if (!typed || (c != ' ' && !Accepts(f, c))) return false;
    FirstTyped(form, f, e);
    e.text[std::size_t(e.cursor)] = char(c);
    int before = e.cursor;
    StepPlace(f, e, 1);
    // The cursor could not move on, so this was the last place.
    return e.cursor == before;
  }
  int length = int(e.text.size());
  switch (key) {
    case kKeyLeft:
      e.cursor = std::max(0, e.cursor - 1);
      return false;
    case kKeyRight:
      e.cursor = std::min(length, e.cursor + 1);
      return false;
    case kKeyHome:
      e.cursor = 0;
      return false;
    case kKeyEnd:
      e.cursor = length;
      return false;
    case kKeyBackspace:
      if (e.cursor > 0) e.text.erase(std::size_t(--e.cursor), 1);
      return false;
    case kKeyDel:
      if (e.cursor < length) e.text.erase(std::size_t(e.cursor), 1);
      return false;
    case kKeyIns:
      entry->insertMode = !entry->insertMode;
      return false;
    default:
      break;
  }
  if (!typed || !Accepts(f, c)) return false;
  FirstTyped(form, f, e);
  std::size_t at = std::size_t(e.cursor);
  // At the end of the text overwriting also adds a character, so both modes share the check for
  // room.
  if (entry->insertMode || at >= e.text.size()) {
    if (int(e.text.size()) >= Room(f)) return false;
    e.text.insert(at, 1, char(c));
  } else {
    e.text[at] = char(c);
  }
  ++e.cursor;
  // Both tests are needed: a full text with the cursor still inside it is being corrected and must
  // not advance the form.
  return int(e.text.size()) >= Room(f) && e.cursor >= Room(f);
}

int AddField(EntryForm& form, EntryKind kind, const EntryPlace& at, double low, double high,
             uint8_t* variable) {
  EntryField f;
  f.kind = kind;
  f.prompt = std::string(at.prompt);
  f.promptRow = at.promptRow, f.promptColumn = at.promptColumn;
  f.picture = std::string(at.picture);
  f.row = at.row, f.column = at.column;
  f.topic = at.topic;
  f.low = low, f.high = high;
  f.variable = variable;
  // The number is the field's index in the form, taken before the field is appended; the Add
  // functions return it and a choice routine receives it.
  f.number = int(form.fields.size());
  form.fields.push_back(f);
  return f.number;
}

template <class V>
uint8_t* Bytes(V& v) {
  // Plain integers and LeInt variables both come down to their raw bytes here, so one ReadInt and
  // one WriteInt serve both.
  return reinterpret_cast<uint8_t*>(&v);
}

}  // namespace

// Refers to the mode that the Ins key toggles, so a program can read or set it.
bool& EntryInsertMode = entry->insertMode;

EntryColors EntryColorsOf(const uint8_t (&c)[kEntryColorCount]) {
  return EntryColors{c[0], c[1], c[2], c[3]};
}

void InitEntryForm(EntryForm& form, const EntryColors& colors) {
  // Drops any fields and commands the form held before.
  form = EntryForm{};
  form.colors = colors;
}

// Refuses a key that could mean two things. A command given as character 0Dh alone fails because
// Enter carries that character, and key word 0 or a full command table fails as well.
bool AddEntryCommand(EntryForm& form, uint16_t keyWord, char command) {
  if (keyWord == 0 || int(form.commands.size()) >= kEntryCommandsMax) return false;
  for (uint16_t taken : kTakenKeys)
    if (CommandMatches(keyWord, taken)) return false;
  for (const EntryForm::Command& c : form.commands)
    if (CommandMatches(c.keyWord, keyWord) || CommandMatches(keyWord, c.keyWord)) return false;
  form.commands.push_back({keyWord, command});
  return true;
}

int AddByteField(EntryForm& form, const EntryPlace& at, double low, double high, uint8_t& v) {
  return AddField(form, EntryKind::Byte, at, low, high, &v);
}
int AddWordField(EntryForm& form, const EntryPlace& at, double low, double high, uint16_t& v) {
  return AddField(form, EntryKind::Word, at, low, high, Bytes(v));
}
int AddWordField(EntryForm& form, const EntryPlace& at, double low, double high,
                 LeInt<uint16_t>& v) {
  return AddField(form, EntryKind::Word, at, low, high, Bytes(v));
}
int AddIntegerField(EntryForm& form, const EntryPlace& at, double low, double high, int16_t& v) {
  return AddField(form, EntryKind::Integer, at, low, high, Bytes(v));
}
int AddIntegerField(EntryForm& form, const EntryPlace& at, double low, double high,
                    LeInt<int16_t>& v) {
  return AddField(form, EntryKind::Integer, at, low, high, Bytes(v));
}
int AddLongIntField(EntryForm& form, const EntryPlace& at, double low, double high, int32_t& v) {
  return AddField(form, EntryKind::LongInt, at, low, high, Bytes(v));
}
int AddLongIntField(EntryForm& form, const EntryPlace& at, double low, double high,
                    LeInt<int32_t>& v) {
  return AddField(form, EntryKind::LongInt, at, low, high, Bytes(v));
}
int AddRealField(EntryForm& form, const EntryPlace& at, double low, double high, Real6& v) {
  // Store copies six bytes over the variable, so the type must be exactly that long.
  static_assert(sizeof(Real6) == 6);
  return AddField(form, EntryKind::Real, at, low, high, Bytes(v));
}
int AddOffOnField(EntryForm& form, const EntryPlace& at, uint8_t& v) {
  // The zeros are placeholders: Store takes an Off/On value without comparing it with bounds.
  return AddField(form, EntryKind::OffOn, at, 0, 0, &v);
}
int AddChoiceField(EntryForm& form, const EntryPlace& at, ChoiceRoutine routine, uint8_t& v) {
  int n = AddField(form, EntryKind::Choice, at, 0, 0, &v);
  // AddField has just appended the field, so it is the last one.
  form.fields.back().choice = routine;
  return n;
}
int AddDateField(EntryForm& form, const EntryPlace& at, double low, double high, uint16_t& v) {
  return AddField(form, EntryKind::Date, at, low, high, Bytes(v));
}
int AddDateField(EntryForm& form, const EntryPlace& at, double low, double high,
                 LeInt<uint16_t>& v) {
  return AddField(form, EntryKind::Date, at, low, high, Bytes(v));
}
int AddTimeField(EntryForm& form, const EntryPlace& at, double low, double high, int32_t& v) {
  return AddField(form, EntryKind::Time, at, low, high, Bytes(v));
}
int AddTimeField(EntryForm& form, const EntryPlace& at, double low, double high,
                 LeInt<int32_t>& v) {
  return AddField(form, EntryKind::Time, at, low, high, Bytes(v));
}
int AddTextField(EntryForm& form, const EntryPlace& at, uint8_t* lengthByte, int n, bool hidden) {
  int number = AddField(form, hidden ? EntryKind::Hidden : EntryKind::Text, at, 0, 0, lengthByte);
  // The length byte can count no further than 255. The caller's variable needs n bytes behind the
  // length byte.
  form.fields.back().maxLength = std::clamp(n, 0, 255);
  return number;
}

// Formats the stored variable at exactly the width of the picture; an edit in progress does not
// show here.
std::string FieldText(const EntryField& f) {
  int width = Width(f);
  switch (f.kind) {
    case EntryKind::Real:
      return Fit(RealStr(ReadReal(f), width, Decimals(f)), width);
    case EntryKind::Text:
      return Fit(ReadText(f), width);
    case EntryKind::Hidden:
      return Fit(std::string(ReadText(f).size(), '*'), width);
    case EntryKind::OffOn:
      return Fit(std::string(ReadInt(f) ? kOn : kOff), width);
    case EntryKind::Choice:
      return Fit(ChoiceText(f, uint8_t(ReadInt(f))), width);
    case EntryKind::Date:
      return Fit(DateToDateString(f.picture, DayNumber(ReadInt(f))), width);
    case EntryKind::Time:
      return Fit(TimeToTimeString(f.picture, int32_t(ReadInt(f))), width);
    default:
      return Fit(IntStr(ReadInt(f), width), width);
  }
}

void DrawForm(const EntryForm& form) {
  for (const EntryField& f : form.fields) {
    if (!f.prompt.empty()) FastWrite(f.prompt, f.promptRow, f.promptColumn, form.colors.prompt);
    FastWrite(FieldText(f), f.row, f.column, form.colors.field);
  }
}

char EditForm(EntryForm& form) {
  // Editing changes the cursor shape, so the caller's shape is kept here and set again on return.
  uint16_t cursor = CursorShape();
  DrawForm(form);
  int count = int(form.fields.size());
  // The form remembers its last field, which may lie outside a form that has since been rebuilt
  // with fewer fields.
  int current = count ? std::clamp(form.current, 0, count - 1) : 0;
  Edit e;
  Message message;
  if (count) Begin(form, current, e);
  char result = 0;
  bool escRefused = false;  // the last key was an Esc whose value was refused
  for (;;) {
    if (count) DrawField(form, current, &e);
    uint16_t key = ReadKeyWord();
    ClearMessage(message);
    // True only when the Esc directly before was refused: the flag is cleared on every key, so
    // another key in between starts afresh.
    const bool secondEsc = key == kKeyEsc && escRefused;
    escRefused = false;
    auto command =
        std::find_if(form.commands.begin(), form.commands.end(),
                     [&](const EntryForm::Command& c) { return CommandMatches(c.keyWord, key); });
    // Without fields only a command key can end the loop.
    if (!count) {
      if (command == form.commands.end()) continue;
      result = command->command;
      break;
    }
    EntryField& f = form.fields[std::size_t(current)];
    double low = 0, high = 0;
    // The gate for leaving a field: true once the value is stored, or at once in a read-only form.
    // On a refusal the message is up and the edit remains as typed.
    auto leave = [&] {
      if (form.readOnly || Store(f, e, low, high)) return true;
      Refuse(form, f, low, high, message);
      return false;
    };
    auto redraw = [&] { DrawField(form, current, nullptr); };
    if (key == kKeyEsc) {
      // In a form that takes the value on Esc, the first Esc stores an edited field before its
      // command ends the form. If the value is refused the operator stays, and a second Esc falls
      // through to the branch below, which drops the edit, so a bad value cannot hold anyone in
      // the form.
      if (form.escTakesValue && command != form.commands.end() && !form.readOnly && !secondEsc &&
          Edited(f, e)) {
        // The typed value goes with the command, as leaving the field would take it.
        if (!leave()) {
          escRefused = true;
          continue;
        }
        redraw();
        result = command->command;
        break;
      }
      Begin(form, current, e);  // the unfinished edit goes
      if (command == form.commands.end()) continue;
    }
    if (command != form.commands.end()) {
      // After Esc the edit has just been reloaded from the variable, so there is nothing to store;
      // every other command must pass leave first.
      if (key != kKeyEsc && !leave()) continue;
      redraw();
      result = command->command;
      break;
    }
    int move = 0;
    if (key == kKeyUp || key == kKeyShiftTab) move = -1;
    if (key == kKeyDown || key == kKeyTab || key == kKeyEnter) move = 1;
    if (key == kKeyF1) {
      // Help leaves the edit as it is, and the loop draws the field again afterwards.
      CallHelp(EntryHelpRoutine, kEntryUnitCode, &form, f.topic);
      continue;
    }
    // EditKey is called for its effect on the edit; its result matters only in a form that
    // advances by itself, where a filled field then acts like Enter.
    if (!move && !form.readOnly && EditKey(form, f, e, key) && form.autoAdvance) move = 1;
    if (!move) continue;
    if (!leave()) continue;
    // Shows the variable as stored, so a typed number takes the form of its picture again.
    redraw();
    // Adding count keeps the sum from going negative: with 5 fields, up from field 0 gives (0 - 1
    // + 5) % 5 = 4, the last one.
    current = (current + move + count) % count;
    Begin(form, current, e);
  }
  // The next EditForm on this form starts in the field where this one ended.
  form.current = current;
  SetCursorShape(cursor);
  return result;
}

void DisposeEntryForm(EntryForm& form) {
  // Frees the form's lists; the variables belong to the caller and keep their values.
  form = EntryForm{};
}

}  // namespace platform::kit
