// Entry forms: each field kind as a table of start value, keys and what the variable holds
// or the refusal on row 25; moving between fields with wrapping; command keys by key word and
// by character; Esc dropping the edit; resuming at the last field drawn from the variables;
// read-only mode; help on F1; the refused commands.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/backend/backend.h"
#include "platform/kit/crt.h"
#include "platform/kit/datetime.h"
#include "platform/kit/entry_forms.h"
#include "platform/kit/help_routines.h"
#include "platform/kit/keys.h"
#include "platform/pc/pc.h"
#include "platform/pc/speaker.h"
#include "platform/variant.h"
#include "tests/support/help_calls.h"
#include "tests/support/pc_test.h"
#include "tests/support/screen_text.h"

namespace {

using namespace platform;
using namespace platform::kit;
using testsupport::helpCalls;
using testsupport::RecordHelp;
using testsupport::RowAttrs;
using testsupport::RowText;

// In the order the tests below read them off the screen: prompts (1Bh), fields at rest (1Fh), the
// bar on the current field (5Fh) and the refusal message on row 25 (0Fh).
constexpr uint8_t kColors[kEntryColorCount] = {0x1B, 0x1F, 0x5F, 0x0F};
// The results a form's commands give: EditForm returns kQuit for Esc and kRun for F9 once Init has
// listed them.
constexpr char kQuit = '!', kRun = '"';
using platform::kit::kKeyCtrlY;

// The field numbers the choice routine was called with.
std::vector<uint16_t> choiceIds;

// A choice of four names, stepped as the viewer's choices are.
void StepFour(uint8_t& value, uint16_t fieldId, int16_t delta, std::string& text) {
  // Noted on each call, whatever the delta, so a test that reads the list has to clear it first.
  choiceIds.push_back(fieldId);
  static const char* const kNames[] = {"Zero", "One", "Two", "Three"};
  // Stepping wraps at both ends: from One, "+++" goes 2, 3, 0 and "--" goes 0, 3. A delta other
  // than 1 or -1 leaves the value alone and just fetches its text.
  if (delta == 1) value = value >= 3 ? 0 : value + 1;
  if (delta == -1) value = value == 0 ? 3 : value - 1;
  // The bound guards the table: a value above 3 gives an empty text instead of reading past the
  // four names.
  text = value <= 3 ? kNames[value] : "";
}

// The variables a form edits, one of each kind.
struct Vars {
  uint8_t byteV = 0;
  uint16_t word = 0;
  int16_t integer = 0;
  LeInt<int32_t> longInt = 0;
  Real6 real = 0;
  PString<24> text;
  // Shorter than the twelve-place picture one case gives it, so there the variable and not the
  // picture ends the typing.
  PString<8> hidden;
  uint8_t offOn = 0, choice = 0;
  // Days counted from 01/01-1900 as 0, so 7 is shown as 08/01-1900; a blank date is stored as
  // 65535.
  LeInt<uint16_t> date = 0;
  // Seconds since midnight, so 06:30 is 6 * 3600 + 30 * 60 = 23400; a blank time is stored as -1.
  int32_t time = 0;
};

// Fixture whose forms edit the variables in v. A test queues all its keys first and then calls
// EditForm, which returns at a command key or, when the keys run out before one, throws
// KeyScriptExhausted. That exception is how a test sees that the form is still waiting in a field.
class KitEntryFormsTest : public testsupport::PcTest {
 protected:
  void SetUp() override {
    PcTest::SetUp();
    // The recorded calls are shared by the tests, so those of an earlier one must not be counted
    // here.
    helpCalls.clear();
  }
  // The keys wait in the PC's key buffer, which takes 15 key words, so one script for an edit
  // can't be longer than that. A failed assertion here returns from Type but not from the test
  // that called it.
  void Type(const std::vector<uint16_t>& keys) {
    for (uint16_t k : keys) ASSERT_TRUE(PushKey(k));
  }
  // Keys from a text: each character typed, and named keys in braces: "12{Down}".
  void Type(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '{') {
        // An opening brace always starts a key name, so it can't be typed as a character, and its
        // closing brace must follow.
        std::size_t end = text.find('}', i);
        std::string name(text.substr(i + 1, end - i - 1));
        // Ctrl-Y is taken from its constant. The other names are looked up, and an unknown name
        // gives 0, which the next assertion catches.
        uint16_t k = name == "Ctrl-Y" ? kKeyCtrlY : KeyWordByName(name);
        ASSERT_NE(k, 0) << name;
        ASSERT_TRUE(PushKey(k));
        // Leaves the index on the closing brace; the loop's own step then moves past it.
        i = end;
      } else {
        ASSERT_TRUE(PushKey(CharKeyWord(uint8_t(text[i]))));
      }
    }
  }
  // Gives the form its colours and the two commands that most tests end an edit with.
  void Init(EntryForm& form) {
    InitEntryForm(form, EntryColorsOf(kColors));
    // Scan code 0 makes this a command by character: it matches any key whose character is 1Bh,
    // the typed Esc (011Bh) included. F9 is matched by its whole key word.
    ASSERT_TRUE(AddEntryCommand(form, 0x001B, kQuit));
    ASSERT_TRUE(AddEntryCommand(form, kKeyF9, kRun));
  }
  // A form of one field of the kind at row 5, column 20 (prompt at column 5).
  void OneField(EntryForm& form, EntryKind kind, std::string_view picture, double low,
                double high) {
    Init(form);
    // Prompt text with its row and column, the picture, the field's row and column, and last the
    // help topic.
    EntryPlace at{"Field", 5, 5, picture, 5, 20, 260};
    // Text, hidden, Off/On and choice fields have no range, so low and high go unused for them.
    switch (kind) {
      case EntryKind::Byte:
        AddByteField(form, at, low, high, v.byteV);
        break;
      case EntryKind::Word:
        AddWordField(form, at, low, high, v.word);
        break;
      case EntryKind::Integer:
        AddIntegerField(form, at, low, high, v.integer);
        break;
      case EntryKind::LongInt:
        AddLongIntField(form, at, low, high, v.longInt);
        break;
      case EntryKind::Real:
        AddRealField(form, at, low, high, v.real);
        break;
      case EntryKind::Text:
        AddStringField(form, at, v.text);
        break;
      case EntryKind::Hidden:
        AddHiddenField(form, at, v.hidden);
        break;
      case EntryKind::OffOn:
        AddOffOnField(form, at, v.offOn);
        break;
      case EntryKind::Choice:
        AddChoiceField(form, at, StepFour, v.choice);
        break;
      case EntryKind::Date:
        AddDateField(form, at, low, high, v.date);
        break;
      case EntryKind::Time:
        AddTimeField(form, at, low, high, v.time);
        break;
    }
  }
  // Every variable at 7 (a choice at "One", Off/On on), texts "seven" and "hello".
  void Start() {
    // Resets everything first, so nothing an earlier case stored is carried over. The assignment
    // keeps the variables at their addresses, which matters because a form goes on reading and
    // writing them after its fields are added.
    v = Vars{};
    v.byteV = 7, v.word = 7, v.integer = 7, v.longInt = 7, v.real = 7, v.choice = 1, v.offOn = 1;
    v.text = "seven";
    v.hidden = "hello";
    v.date = 7;
    v.time = 7;  // seconds: an entry makes them 0
  }
  // A member of the fixture, so it outlives the forms the tests build on their stacks.
  Vars v;
};

// The value of the kind's variable as text, to compare in one column of the table.
std::string ValueOf(const Vars& v, EntryKind kind) {
  switch (kind) {
    case EntryKind::Byte:
      return std::to_string(v.byteV);
    case EntryKind::Word:
      return std::to_string(v.word);
    case EntryKind::Integer:
      return std::to_string(v.integer);
    case EntryKind::LongInt:
      // The cast picks the to_string overload, as LeInt is a class of its own.
      return std::to_string(int32_t(v.longInt));
    case EntryKind::Real:
      // to_string writes six decimals and the cut leaves seven characters: 12.5 becomes "12.5000"
      // and 5000 becomes "5000.00". The table's stored column is written to match.
      return std::to_string(v.real.ToDouble()).substr(0, 7);
    case EntryKind::Text:
      return v.text.str();
    case EntryKind::Hidden:
      return v.hidden.str();
    case EntryKind::OffOn:
      return std::to_string(v.offOn);
    case EntryKind::Choice:
      return std::to_string(v.choice);
    case EntryKind::Date:
      return std::to_string(uint16_t(v.date));
    case EntryKind::Time:
      return std::to_string(v.time);
  }
  return "";
}

// Runs each row of the table through a fresh one-field form: the field is drawn and compared, the
// keys and F9 are queued, and the edit must end either in the stored value or in the refusal.
TEST_F(KitEntryFormsTest, FieldKinds) {
  struct Case {
    const char* what;
    EntryKind kind;
    const char* picture;
    // Both 0 means no range of the field's own. The limits of the kind still hold, so 300 in a
    // byte is refused with 0 to 255, and a blank word is then taken as 0 where a range would
    // refuse it.
    double low, high;
    // When set, the first character typed replaces the old value; otherwise typing goes on from
    // it, so 7 and then "5" gives 75.
    bool clearFirst;
    const char* keys;  // then F9
    const char* shownBefore;
    const char* stored;   // the variable after F9; "" with a refusal
    const char* refusal;  // row 25 after F9
  };
  // A named string because the table keeps a pointer into it; it has to live as long as the cases.
  const std::string xmas = std::to_string(DMYtoDate(24, 12, 2026));
  // Some rows traced. "word edited": Home and 3 make 37, End and Backspace leave 3, and 9 gives
  // 39. "date one place changed": Right goes to the second digit of 08, 9 makes it 09/01-1900,
  // which is day 8. "time backspace": two of the three digits go, 5 follows the 1, and the result
  // is 15:00, or 54000 seconds.
  const std::vector<Case> cases = {
      {"word", EntryKind::Word, "9999", 0, 1999, true, "1234", "   7", "1234", ""},
      {"word appended", EntryKind::Word, "9999", 0, 1999, false, "5", "   7", "75", ""},
      {"word out of range", EntryKind::Word, "9999", 0, 1999, true, "2000", "   7", "",
       "Value must lie between 0 and 1999"},
      {"word blank with a range", EntryKind::Word, "9999", 0, 1999, true, "{Ctrl-Y}", "   7", "",
       "Value must lie between 0 and 1999"},
      {"word blank without", EntryKind::Word, "99999", 0, 0, true, "{Ctrl-Y}", "    7", "0", ""},
      {"word edited", EntryKind::Word, "9999", 0, 0, false, "{Home}3{End}{Backspace}9", "   7",
       "39", ""},
      {"byte beyond its kind", EntryKind::Byte, "999", 0, 0, true, "300", "  7", "",
       "Value must lie between 0 and 255"},
      {"integer", EntryKind::Integer, "999999", 0, 0, true, "-5", "     7", "-5", ""},
      {"not a number", EntryKind::Integer, "999999", -10, 10, true, "1-2", "     7", "",
       "Value must lie between -10 and 10"},
      {"longint", EntryKind::LongInt, "99999999", 0, 0, true, "-123456", "       7", "-123456", ""},
      {"real", EntryKind::Real, "9999.99", 0.001, 5000, true, "12.5", "   7.00", "12.5000", ""},
      {"real at its bound", EntryKind::Real, "9999.99", 0.001, 5000, true, "5000", "   7.00",
       "5000.00", ""},
      {"real zero", EntryKind::Real, "9999.99", 0.001, 5000, true, "0.00", "   7.00", "",
       "Value must lie between 0.001 and 5000"},
      {"real above", EntryKind::Real, "9999.99", 0.001, 5000, true, "5000.01", "   7.00", "",
       "Value must lie between 0.001 and 5000"},
      {"text", EntryKind::Text, "XXXXXXXXXX", 0, 0, true, "ABC", "seven     ", "ABC", ""},
      {"text typed on", EntryKind::Text, "XXXXXXXXXX", 0, 0, false, "{Home}x", "seven     ",
       "xseven", ""},
      {"text cut at the picture", EntryKind::Text, "XXXX", 0, 0, true, "ABCDEF", "seve", "ABCD",
       ""},
      {"hidden", EntryKind::Hidden, "XXXXXXXX", 0, 0, true, "secret", "*****   ", "secret", ""},
      {"hidden at its String[8]", EntryKind::Hidden, "XXXXXXXXXXXX", 0, 0, true, "123456789",
       "*****       ", "12345678", ""},
      {"off/on", EntryKind::OffOn, "XXX", 0, 0, true, " ", "On ", "0", ""},
      {"off/on twice", EntryKind::OffOn, "XXX", 0, 0, true, "+-", "On ", "1", ""},
      {"choice on", EntryKind::Choice, "XXXXX", 0, 0, true, "++", "One  ", "3", ""},
      {"choice round", EntryKind::Choice, "XXXXX", 0, 0, true, "+++", "One  ", "0", ""},
      {"choice back", EntryKind::Choice, "XXXXX", 0, 0, true, "--", "One  ", "3", ""},
      {"choice ignores digits", EntryKind::Choice, "XXXXX", 0, 0, true, "2", "One  ", "1", ""},
      {"date", EntryKind::Date, "dd/mm-yyyy", 0, 0, true, "24122026", "08/01-1900", xmas.c_str(),
       ""},
      {"date blank", EntryKind::Date, "dd/mm-yyyy", 0, 0, true, "{Ctrl-Y}", "08/01-1900", "65535",
       ""},
      {"date impossible", EntryKind::Date, "dd/mm-yyyy", 0, 0, true, "31022026", "08/01-1900", "",
       "Value must lie between 01/01-1900 and 31/12-2078"},
      {"date half typed", EntryKind::Date, "dd/mm-yyyy", 0, 0, true, "0512", "08/01-1900", "",
       "Value must lie between 01/01-1900 and 31/12-2078"},
      {"date one place changed", EntryKind::Date, "dd/mm-yyyy", 0, 0, false, "{Right}9",
       "08/01-1900", "8", ""},
      {"time", EntryKind::Time, "hh:mm", 0, 0, true, "0630", "00:00", "23400", ""},
      {"time blank", EntryKind::Time, "hh:mm", 0, 0, true, "{Ctrl-Y}", "00:00", "-1", ""},
      {"time blank with a range", EntryKind::Time, "hh:mm", 0, 86399, true, "{Ctrl-Y}", "00:00", "",
       "Value must lie between 00:00 and 23:59"},
      {"time impossible", EntryKind::Time, "hh:mm", 0, 0, true, "2460", "00:00", "",
       "Value must lie between 00:00 and 23:59"},
      {"time backspace", EntryKind::Time, "hh:mm", 0, 0, true, "123{Backspace}{Backspace}5",
       "00:00", "54000", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Start();
    EntryForm form;
    OneField(form, c.kind, c.picture, c.low, c.high);
    form.clearFirst = c.clearFirst;
    DrawForm(form);
    EXPECT_EQ(RowText(5, 20, int(std::strlen(c.picture))), c.shownBefore);
    EXPECT_EQ(RowText(5, 5, 5), "Field");
    // Kept to show that a refusal leaves the variable untouched; the stored column is empty for
    // those rows.
    std::string before = ValueOf(v, c.kind);
    Type(c.keys);
    Type({kKeyF9});
    if (*c.refusal) {
      // Refused: the form waits in the field with the message on row 25.
      EXPECT_THROW(EditForm(form), KeyScriptExhausted);
      // One column more than the message is read, so a longer text that merely starts the same way
      // would fail.
      EXPECT_EQ(RowText(25, 1, int(std::strlen(c.refusal)) + 1), std::string(c.refusal) + " ");
      EXPECT_EQ(ValueOf(v, c.kind), before);
    } else {
      EXPECT_EQ(EditForm(form), kRun);
      EXPECT_EQ(ValueOf(v, c.kind), c.stored);
    }
    // The next case must start with no keys waiting and with row 25 blank, or it could read this
    // case's message as its own.
    FlushKeys();
    FastFill(80, ' ', 25, 1, 0x07);
  }
}

// Three fields on rows 5, 6, 7: a word 0..1999, a time, a text.
class KitEntryFormTest : public KitEntryFormsTest {
 protected:
  // Fields are numbered from 0 in the order they are added: word 0, time 1, text 2. form.current
  // and the choice routine use these numbers.
  void Three(EntryForm& form) {
    Init(form);
    AddWordField(form, {"Mould No", 5, 5, "9999", 5, 20, 262}, 0, 1999, v.word);
    AddTimeField(form, {"From Time", 6, 5, "hh:mm", 6, 20, 261}, 0, 0, v.time);
    AddStringField(form, {"Mould name", 7, 5, "XXXXXXXXXX", 7, 20, 266}, v.text);
  }
};

TEST_F(KitEntryFormTest, MovingWrapsAndACommandGivesTheFieldToComeBackTo) {
  struct Case {
    const char* what;
    std::vector<uint16_t> keys;
    // The number of the field in which F9 was pressed.
    int current;
  };
  // All start in field 0. Three Enters go 1, 2, 0; Up goes straight to 2, and Shift-Tab from there
  // to 1.
  const std::vector<Case> cases = {
      {"Down", {kKeyDown}, 1},
      {"Tab", {kKeyTab, kKeyTab}, 2},
      {"Enter wraps", {kKeyEnter, kKeyEnter, kKeyEnter}, 0},
      {"Up wraps", {kKeyUp}, 2},
      {"Shift-Tab", {kKeyUp, kKeyShiftTab}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Start();
    EntryForm form;
    Three(form);
    Type(c.keys);
    Type({kKeyF9});
    EXPECT_EQ(EditForm(form), kRun);
    EXPECT_EQ(form.current, c.current);
  }
}

TEST_F(KitEntryFormTest, EditResumesAtTheLastFieldDrawnFromTheVariables) {
  Start();
  EntryForm form;
  Three(form);
  // clearFirst is off, so ABC is added to "seven".
  Type("{Down}{Down}ABC{F9}");
  EXPECT_EQ(EditForm(form), kRun);
  EXPECT_EQ(v.text.str(), "sevenABC");
  EXPECT_EQ(form.current, 2);
  // The program changes the variables between two edits (as Alt+D resets the criteria).
  v.word = 1234;
  v.text = "*";
  // F9 left the form in field 2, so X lands behind the new "*". The first Up leaves that field and
  // thereby stores "*X", although no command ends this edit.
  Type("X{Up}{Up}");
  EXPECT_THROW(EditForm(form), KeyScriptExhausted);
  EXPECT_EQ(RowText(5, 20, 4), "1234");
  EXPECT_EQ(v.text.str(), "*X");
  EXPECT_EQ(RowAttrs(5, 20, 1), "5F");  // the bar is on the first field now
  EXPECT_EQ(RowAttrs(7, 20, 1), "1F");
  EXPECT_EQ(RowAttrs(5, 5, 1), "1B");
}

TEST_F(KitEntryFormTest, EscDropsTheEditAndCommandsMatchByCharacter) {
  Start();
  EntryForm form;
  Three(form);
  form.clearFirst = true;
  // The typed Esc (011Bh) is the command given as 001Bh; the unfinished 999 goes, even though
  // it would be refused.
  Type("1999{Down}");
  // Queued behind the keys above, so EditForm gets them as one script: 1999 is stored by Down, and
  // the 9 is typed in the time field.
  Type({CharKeyWord('9'), kKeyEsc});
  EXPECT_EQ(EditForm(form), kQuit);
  EXPECT_EQ(v.word, 1999);
  EXPECT_EQ(v.time, 7);  // the time field was left alone
  // Another key with the character 1Bh is the same command; F9 only as F9.
  Type({0x001B});
  EXPECT_EQ(EditForm(form), kQuit);
  EXPECT_EQ(form.current, 1);
  // A form without the Esc command just drops the edit there.
  EntryForm plain;
  // Built without Init, so that Esc is not among its commands.
  InitEntryForm(plain, EntryColorsOf(kColors));
  ASSERT_TRUE(AddEntryCommand(plain, kKeyF9, kRun));
  AddWordField(plain, {"", 0, 0, "9999", 5, 20, 0}, 0, 0, v.word);
  // After Esc has dropped the 5 the edit goes on in the same field, and F9 then returns with 1999
  // still stored.
  Type("5{Esc}{F9}");
  EXPECT_EQ(EditForm(plain), kRun);
  EXPECT_EQ(v.word, 1999);
}

TEST_F(KitEntryFormTest, EscOfAFormThatTakesTheValueStoresOrRefusesIt) {
  struct Case {
    const char* what;
    const char* keys;  // typed in the mould number, ending with Esc
    bool quits;
    uint16_t word;        // after it
    const char* message;  // row 25 when it waits
  };
  // clearFirst is on, so the typing replaces the 7. In the mended case Backspace turns the refused
  // 2000 into 200, which the next Esc stores. With no key between, the second Esc gives the value
  // up and quits with 7.
  const Case cases[] = {
      {"typed, then Esc", "5{Esc}", true, 5, ""},
      {"left as it was", "{Esc}", true, 7, ""},
      {"typed back to what it was", "7{Esc}", true, 7, ""},
      {"out of range: refused, the edit goes on", "2000{Esc}", false, 7,
       "Value must lie between 0 and 1999"},
      {"refused, then mended", "2000{Esc}{Backspace}{Esc}", true, 200, ""},
      {"refused, then a second Esc drops it", "2000{Esc}{Esc}", true, 7, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Start();
    FlushKeys();
    FastFill(80, ' ', 25, 1, 0x07);
    EntryForm form;
    Three(form);
    form.clearFirst = form.escTakesValue = true;
    Type(c.keys);
    if (c.quits) {
      EXPECT_EQ(EditForm(form), kQuit);
      EXPECT_EQ(form.current, 0);
    } else {
      EXPECT_THROW(EditForm(form), KeyScriptExhausted);
      // The message still stands because no key came after the refused Esc; the next key would
      // take it away.
      EXPECT_EQ(RowText(25, 1, int(std::strlen(c.message))), c.message);
    }
    EXPECT_EQ(v.word, c.word);
  }
  // A stepped choice and a text go with Esc too; a read-only form takes nothing.
  Start();
  EntryForm form;
  Three(form);
  AddChoiceField(form, {"Shift", 8, 5, "XXXXX", 8, 20, 263}, StepFour, v.choice);
  form.escTakesValue = true;
  // The caller may set the field an edit starts in; 3 is the choice just added.
  form.current = 3;
  Type("+{Esc}");
  EXPECT_EQ(EditForm(form), kQuit);
  EXPECT_EQ(v.choice, 2);
  form.current = 2;
  Type("X{Esc}");
  EXPECT_EQ(EditForm(form), kQuit);
  EXPECT_EQ(v.text.str(), "sevenX");
  // Y is ignored, so the text stays "sevenX", while Esc still returns its command.
  form.readOnly = true;
  Type("Y{Esc}");
  EXPECT_EQ(EditForm(form), kQuit);
  EXPECT_EQ(v.text.str(), "sevenX");
}

// Each bound a real field names is taken when typed, and the value just beyond it is not,
// though most of them are no Real exactly.
TEST_F(KitEntryFormTest, RealBoundsAreTakenAsTyped) {
  struct Case {
    const char* picture;
    double low, high;
    const char* typed;
    bool taken;
  };
  // Rows come in pairs, a bound and a value just past it. In the last pair no range is given and
  // the picture sets the limit: 1000 with two decimals takes seven places, and 999.99 has six.
  const Case cases[] = {
      {"9999.999", 0.001, 5000, "0.001", true}, {"9999.999", 0.001, 5000, "0.0009", false},
      {"9999.999", 0.001, 5000, "5000", true},  {"9999.999", 0.001, 5000, "5000.001", false},
      {"99999.99", 0, 9999.9, "9999.9", true},  {"99999.99", 0, 9999.9, "9999.91", false},
      {"999.999", 0.01, 99.99, "0.01", true},   {"999.999", 0.01, 99.99, "0.009", false},
      {"999.999", 0.01, 99.99, "99.99", true},  {"999.999", 0.01, 99.99, "99.991", false},
      {"9999.99", 0, 6553.5, "6553.5", true},   {"9999.99", 0, 6553.5, "6553.51", false},
      {"999.99", -0.3, 0.3, "-0.3", true},      {"999.99", -0.3, 0.3, "-0.31", false},
      {"999.99", 0, 0, "999.99", true},         {"999.99", 0, 0, "1000", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.picture) + " " + c.typed);
    Start();
    FlushKeys();
    EntryForm form;
    OneField(form, EntryKind::Real, c.picture, c.low, c.high);
    form.clearFirst = true;
    Type(c.typed);
    Type({kKeyF9});
    if (c.taken) {
      EXPECT_EQ(EditForm(form), kRun);
      // The expected number goes through Real6 as well, since a bound such as 0.001 is rounded
      // when stored and would not equal the double.
      EXPECT_EQ(v.real.ToDouble(), Real6(std::stod(c.typed)).ToDouble());
    } else {
      EXPECT_THROW(EditForm(form), KeyScriptExhausted);
      EXPECT_EQ(v.real.ToDouble(), 7.0);
    }
  }
}

TEST_F(KitEntryFormTest, RefusedOnLeavingTheFieldWithToneAndMessageInEitherVariant) {
  // The same edits in both languages; just the message text differs.
  for (bool inSpanish : {false, true}) {
    SCOPED_TRACE(inSpanish);
    platform::ProgramVariant = inSpanish ? platform::Variant::Spanish : platform::Variant::English;
    Start();
    FastWrite("status line", 25, 1, 0x70);
    EntryForm form;
    Three(form);
    form.clearFirst = true;
    Type("2000{Down}");
    EXPECT_THROW(EditForm(form), KeyScriptExhausted);
    // Both texts are filled with blanks to 34 columns, one more than the English message takes.
    EXPECT_EQ(RowText(25, 1, 34), inSpanish ? "Valor entre 0 y 1999              "
                                            : "Value must lie between 0 and 1999 ");
    EXPECT_EQ(RowAttrs(25, 1, 1), "0F");
    EXPECT_EQ(RowAttrs(5, 20, 1), "5F");  // still in the field
    EXPECT_EQ(v.word, 7);

    // In one edit: refused with a tone, the next key takes the message away, the edit goes on.
    FastWrite("status line" + std::string(69, ' '), 25, 1, 0x70);
    // A new form on the same variable, which still holds 7 because the first edit was refused.
    EntryForm again;
    Three(again);
    again.clearFirst = true;
    // Drops the tone of the refusal above, so the count below is of this edit alone.
    Pc().speaker->ClearLog();
    // The first Down is refused and stays in the field. The first Backspace both clears the
    // message and deletes, so the three leave 200, 20 and 2; the second Down then stores 2 and
    // moves to field 1.
    Type("2000{Down}{Backspace}{Backspace}{Backspace}{Down}{F9}");
    EXPECT_EQ(EditForm(again), kRun);
    EXPECT_EQ(Pc().speaker->Tones().size(), 1u);
    // Row 25 gets back the text and the attribute it had before the message.
    EXPECT_EQ(RowText(25, 1, 12), "status line ");
    EXPECT_EQ(RowAttrs(25, 1, 1), "70");
    EXPECT_EQ(v.word, 2);
    EXPECT_EQ(again.current, 1);
  }
}

TEST_F(KitEntryFormTest, ReadOnlyMovesAndGivesCommandsButChangesNothing) {
  Start();
  EntryForm form;
  Three(form);
  form.readOnly = true;
  // The typing, Ctrl-Y and Backspace are ignored, but both Downs move, so F9 is pressed in field
  // 2.
  Type("12{Ctrl-Y}{Down}{Down}AB{Backspace}{F9}");
  EXPECT_EQ(EditForm(form), kRun);
  EXPECT_EQ(v.word, 7);
  EXPECT_EQ(v.text.str(), "seven");
  EXPECT_EQ(form.current, 2);
}

TEST_F(KitEntryFormTest, HelpGetsTheFormAndTheFieldTopic) {
  Start();
  EntryForm form;
  Three(form);
  Type("{F1}{Down}{F1}{F9}");
  EXPECT_EQ(EditForm(form), kRun);  // no help routine: F1 does nothing
  EXPECT_TRUE(helpCalls.empty());
  EntryHelpRoutine = RecordHelp;
  // The edit before ended in field 1; starting again at 0 makes the topics come as 262 and then
  // 261.
  form.current = 0;
  Type("{F1}{Down}{F1}{F9}");
  EXPECT_EQ(EditForm(form), kRun);
  ASSERT_EQ(helpCalls.size(), 2u);
  EXPECT_EQ(helpCalls[0].unitCode, kEntryUnitCode);
  // The form's own address identifies it to the help routine.
  EXPECT_EQ(helpCalls[0].id, static_cast<const void*>(&form));
  EXPECT_EQ(helpCalls[0].topic, 262);
  EXPECT_EQ(helpCalls[1].topic, 261);
}

TEST_F(KitEntryFormTest, OptionsClearFirstAndAutoAdvance) {
  Start();
  EntryForm form;
  Three(form);
  form.clearFirst = form.autoAdvance = true;
  // The time typed to its last place goes on to the text by itself.
  Type("{Down}1745Z{F9}");
  EXPECT_EQ(EditForm(form), kRun);
  EXPECT_EQ(v.time, 17 * 3600 + 45 * 60);
  EXPECT_EQ(v.text.str(), "Z");
  EXPECT_EQ(form.current, 2);
}

TEST_F(KitEntryFormTest, CommandsRefusedWhenTakenOrTooMany) {
  EntryForm form;
  Init(form);  // 001Bh and F9
  // Key 0 is no key. Esc and 001Bh share the character already listed, F9 is listed too, and the
  // rest are keys the form itself uses for moving, editing and help.
  for (uint16_t key : {uint16_t(0), kKeyEsc, uint16_t(0x001B), kKeyF9, kKeyUp, kKeyDown, kKeyTab,
                       kKeyShiftTab, kKeyEnter, uint16_t(0x000D), kKeyLeft, kKeyRight, kKeyHome,
                       kKeyEnd, kKeyDel, kKeyIns, kKeyBackspace, kKeyF1, kKeyCtrlY})
    EXPECT_FALSE(AddEntryCommand(form, key, '#')) << KeyName(key);
  EXPECT_TRUE(AddEntryCommand(form, kKeyF8, '#'));
  EXPECT_TRUE(AddEntryCommand(form, AltKey('D'), '$'));
  // Counts from 4 because Esc, F9, F8 and Alt-D are listed by now; the refused keys above took no
  // place.
  for (int i = 4; i < kEntryCommandsMax; ++i)
    EXPECT_TRUE(AddEntryCommand(form, AltFKey(i - 3), 'x'));
  // F10 is not in use, so it is the full list that refuses it.
  EXPECT_FALSE(AddEntryCommand(form, kKeyF10, 'y'));
}

TEST_F(KitEntryFormTest, ChoiceRoutineNamesTheFieldByItsNumber) {
  Start();
  EntryForm form;
  Three(form);
  EXPECT_EQ(AddChoiceField(form, {"Shift", 8, 5, "XXXXX", 8, 20, 263}, StepFour, v.choice), 3);
  // Other tests call StepFour as well, and their field numbers would still be in the list.
  choiceIds.clear();
  DrawForm(form);
  EXPECT_EQ(RowText(8, 20, 5), "One  ");
  // Up wraps from field 0 to the choice in field 3, and + steps it from One to Two.
  Type("{Up}+{F9}");
  EXPECT_EQ(EditForm(form), kRun);
  EXPECT_EQ(v.choice, 2);
  ASSERT_FALSE(choiceIds.empty());
  // The routine gets the field's number, 3, and not its help topic, 263.
  for (uint16_t id : choiceIds) EXPECT_EQ(id, 3);
}

TEST_F(KitEntryFormTest, AFieldLeftAsItWasKeepsWhatItsPictureDoesNotShow) {
  Start();
  // The picture hh:mm shows this as 14:00, and 9999.99 shows 7.004 as 7.00. Storing what is shown
  // would lose the rest, so a field passed through unchanged must not be written back.
  v.time = 14 * 3600 + 59;  // 14:00:59, from a file
  v.real = 7.004;
  EntryForm form;
  Three(form);
  AddRealField(form, {"Deviation", 8, 5, "9999.99", 8, 20, 269}, 0, 0, v.real);
  // Visits all four fields and leaves the time and the real again without typing.
  Type("{Down}{Down}{Down}{Up}{F9}");
  EXPECT_EQ(EditForm(form), kRun);
  EXPECT_EQ(v.time, 14 * 3600 + 59);
  EXPECT_DOUBLE_EQ(v.real.ToDouble(), Real6(7.004).ToDouble());
  // Typed over, the time loses its seconds.
  form.current = 1;
  // Right goes to the second digit and 5 makes 15:00, stored as 54000 without the old 59 seconds.
  Type("{Right}5{F9}");
  EXPECT_EQ(EditForm(form), kRun);
  EXPECT_EQ(v.time, 15 * 3600);
}

}  // namespace
