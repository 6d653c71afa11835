// Entry forms: a screen of fields, each a prompt and a picture at their screen rows and
// columns, a help topic, a range and the variable it edits. The form is drawn from the
// variables every time it is entered and edited from the field where the operator last was,
// until a command key; a field's value goes back into its variable when the operator leaves
// the field or gives a command, and only when it is good.
//
// Keys: Up, Shift-Tab go to the field before, Down, Tab and Enter to the next (wrapping at
// both ends); Left, Right, Home, End, Backspace, Del and Ins edit (Ins switches between
// inserting and overwriting); Ctrl-Y blanks the field; Space, + and - step a choice or an
// Off/On field; Esc drops the unfinished edit of the field; a command key ends the edit with
// its command character (a key word with scan code 0 is matched by its character, so ESC
// given as 001Bh is the typed 011Bh); F1 calls the entry help routine with unit code 3, the
// form and the field's topic. A value outside the field's range, an impossible date or a
// number that does not read is refused when the operator leaves the field or gives a
// command (other than Esc): "Value must lie between a and b" on row 25 and a tone, and the
// edit goes on in the field. A real's bounds are compared as the operator would type them,
// so a bound the message names is taken.
//
// A form whose Esc takes the typed value (escTakesValue) treats an Esc command as the other
// commands when the field holds a value the operator changed: the value is checked and
// stored, and the command given; a refused value gives the message and the edit goes on, and
// a second Esc then drops it and gives the command.
//
// A range of (0, 0) is no range. Only a field without a range may be left blank: a blank
// number is 0, a blank text empty, a blank date no date (FFFFh) and a blank time -1.
//
// Pictures: "9999" (as many digits as 9s), "9999.99" (a real with as many decimals as 9s
// after the point), 'X's for a text, a choice or an Off/On field (its width), "dd/mm-yyyy" for
// a date and "hh:mm" for a time (hours and minutes; the seconds are 0 after an entry).
#pragma once

#include <bit>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pascal/le_int.h"
#include "platform/pascal/pstring.h"
#include "platform/pascal/real6.h"

namespace platform::kit {

static_assert(std::endian::native == std::endian::little,
              "entry fields read plain integers as the records' little-endian bytes");

// Colours of a form in the kit's order: prompt, field, the field being edited, the message
// line.
struct EntryColors {
  uint8_t prompt = 0x1B, field = 0x1F, active = 0x5F, message = 0x0F;
};
inline constexpr int kEntryColorCount = 4;
EntryColors EntryColorsOf(const uint8_t (&four)[kEntryColorCount]);

// The routine of a choice field: sets Value one step on (Delta +1) or back (-1), or leaves
// it (any other Delta), and names the value in Text. FieldId is the field's number in its
// form (from 0).
using ChoiceRoutine = void (*)(uint8_t& value, uint16_t fieldId, int16_t delta, std::string& text);

enum class EntryKind : uint8_t {
  Byte,
  Word,
  Integer,
  LongInt,
  Real,
  Text,
  Hidden,  // a text shown as '*'
  OffOn,
  Choice,
  Date,
  Time,
};

// Where a field is on the screen, and its help topic.
struct EntryPlace {
  std::string_view prompt;
  int promptRow = 0, promptColumn = 0;
  std::string_view picture;
  int row = 0, column = 0;
  uint16_t topic = 0;
};

struct EntryField {
  EntryKind kind = EntryKind::Word;
  std::string prompt;
  int promptRow = 0, promptColumn = 0;
  std::string picture;
  int row = 0, column = 0;
  uint16_t topic = 0;
  double low = 0, high = 0;
  uint8_t* variable = nullptr;  // the variable's bytes (a text: its length byte first)
  int maxLength = 0;            // a text: the n of its String[n]
  ChoiceRoutine choice = nullptr;
  int number = 0;  // in its form, from 0
  bool HasRange() const { return low != 0 || high != 0; }
};

inline constexpr int kEntryCommandsMax = 16;

struct EntryForm {
  std::vector<EntryField> fields;
  EntryColors colors;
  // Per form: the first character typed into a field replaces its value; a field typed to its
  // last place goes on to the next field; nothing can be changed (moving, help and commands
  // still work).
  bool clearFirst = false, autoAdvance = false, readOnly = false;
  // Per form: an Esc command takes a value the operator typed into the field (see above).
  bool escTakesValue = false;
  struct Command {
    uint16_t keyWord;
    char command;
  };
  std::vector<Command> commands;
  int current = 0;  // the field the next edit starts at
};

// The edit mode a field starts in: inserting (the start value) or overwriting.
extern bool& EntryInsertMode;

void InitEntryForm(EntryForm& form, const EntryColors& colors);
// False when the table is full, the key is taken (the moving and editing keys, F1, an added
// key) or it is 0.
bool AddEntryCommand(EntryForm& form, uint16_t keyWord, char command);

// Each returns the field's number in the form.
int AddByteField(EntryForm& form, const EntryPlace& at, double low, double high, uint8_t& v);
int AddWordField(EntryForm& form, const EntryPlace& at, double low, double high, uint16_t& v);
int AddWordField(EntryForm& form, const EntryPlace& at, double low, double high,
                 LeInt<uint16_t>& v);
int AddIntegerField(EntryForm& form, const EntryPlace& at, double low, double high, int16_t& v);
int AddIntegerField(EntryForm& form, const EntryPlace& at, double low, double high,
                    LeInt<int16_t>& v);
int AddLongIntField(EntryForm& form, const EntryPlace& at, double low, double high, int32_t& v);
int AddLongIntField(EntryForm& form, const EntryPlace& at, double low, double high,
                    LeInt<int32_t>& v);
int AddRealField(EntryForm& form, const EntryPlace& at, double low, double high, Real6& v);
int AddOffOnField(EntryForm& form, const EntryPlace& at, uint8_t& v);
int AddChoiceField(EntryForm& form, const EntryPlace& at, ChoiceRoutine routine, uint8_t& v);
int AddDateField(EntryForm& form, const EntryPlace& at, double low, double high, uint16_t& v);
int AddDateField(EntryForm& form, const EntryPlace& at, double low, double high,
                 LeInt<uint16_t>& v);
// Seconds of the day.
int AddTimeField(EntryForm& form, const EntryPlace& at, double low, double high, int32_t& v);
int AddTimeField(EntryForm& form, const EntryPlace& at, double low, double high, LeInt<int32_t>& v);
// A String[n] of any n: its length byte and n characters.
int AddTextField(EntryForm& form, const EntryPlace& at, uint8_t* lengthByte, int n, bool hidden);
template <int N>
int AddStringField(EntryForm& form, const EntryPlace& at, PString<N>& v) {
  return AddTextField(form, at, &v.length, N, false);
}
template <int N>
int AddHiddenField(EntryForm& form, const EntryPlace& at, PString<N>& v) {
  return AddTextField(form, at, &v.length, N, true);
}

// Draws the form from the variables and edits it from form.current until a command key;
// returns the command character, form.current is the field it was given in.
char EditForm(EntryForm& form);
// Draws the prompts and the fields from the variables.
void DrawForm(const EntryForm& form);
void DisposeEntryForm(EntryForm& form);

// The text a field shows for its variable's value.
std::string FieldText(const EntryField& field);

}  // namespace platform::kit
