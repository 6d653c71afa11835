/*
 * Runs a setup screen described by a table of fields, commands and checks. ScreenRun copies the
 * bytes of each record, lays the fields over the copies as an entry form and lets the form edit
 * them in place, so the live records stay as they are until a save. Esc leads through the save
 * question, the screen's check and its own question; after that the changed copies go back into
 * the records and their write routines are called. The texts of the choice fields lie in a module
 * table, filled anew for each page.
 */
#include "cycle/setup/setup_screens.h"

#include <algorithm>
#include <cstring>

#include "cycle/setup/setup_menu.h"
#include "platform/kit/crt.h"
#include "platform/kit/entry_forms.h"
#include "platform/kit/keys.h"
#include "platform/kit/windows.h"
#include "platform/module_state.h"
#include "platform/pascal/format.h"
#include "services/message_boxes.h"

namespace cycle {

namespace kit = platform::kit;
using services::VariantText;

namespace {

// ---- the running screen ------------------------------------------------------------------

// The value texts of the choice fields of the form being edited, by field number: the
// kit's choice routine gets only the number.
struct SetupScreensState {
  // The entries point into the screen's field table, which must outlive the form.
  std::vector<const ValueTexts*> choices;
};
platform::Global<SetupScreensState> screens;

constexpr int kTop = 1, kBottom = 24, kFirstRow = 3, kNoteRow = 23, kHelpRow = 25;
constexpr int kNameColumn = 3, kNumberColumn = 2, kEntryColumn = 7;
constexpr uint8_t kWindowAttr = 0x1F, kFrameAttr = 0x1E, kHeaderAttr = 0x1E, kNoteAttr = 0x1E;
constexpr uint8_t kHelpAttr = 0x30;
constexpr uint8_t kEntryColors[kit::kEntryColorCount] = {0x1B, 0x1F, 0x70, 0x4F};

constexpr char kCommandEsc = '\x1B', kCommandPageUp = '<', kCommandPageDown = '>';
// Added commands count up from here, so index 1 comes back as 'b'. Esc and the page commands have
// lower codes, which lets one comparison tell them apart.
constexpr char kCommandFirstAdded = 'a';

struct ScreenTexts {
  VariantText help, readOnly, entries, of;
};
const ScreenTexts kScreenTexts = {
    {" F1 Help   Esc Back", " F1 Ayuda   Esc Volver"},
    {"   Read only", "   Solo lectura"},
    {"Entries ", "Entradas "},
    {" of ", " de "},
};

// A value beyond the texts shows the text picked by others, or "-" when others is negative. The
// stored byte is not changed by this.
std::string_view ValueName(const ValueTexts& t, uint8_t value) {
  if (value < t.texts.size()) return t.texts[value]();
  if (t.others >= 0) return t.texts[std::size_t(t.others)]();
  return "-";
}

// Steps round in a ring. With three texts, 2 goes up to 0 and 0 goes down to 2; a value out of
// range, say 7, goes up to 0 or down to 2. Any other delta just gives the text of the present
// value.
void StepValueText(uint8_t& value, uint16_t fieldId, int16_t delta, std::string& text) {
  const ValueTexts& t = *screens->choices.at(fieldId);
  const int n = int(t.texts.size());
  if (delta == 1) value = value + 1 >= n ? 0 : uint8_t(value + 1);
  if (delta == -1) value = value == 0 || value >= n ? uint8_t(n - 1) : uint8_t(value - 1);
  text = std::string(ValueName(t, value));
}

int ValueWidth(const SetupField& f) {
  switch (f.kind) {
    case SetupKind::Text:
      return f.length;
    case SetupKind::OffOn:
      return 3;
    case SetupKind::Choice: {
      // A choice is as wide as its longest text in the current language, so stepping through the
      // values never needs more room.
      std::size_t w = 1;
      for (const VariantText& t : f.texts->texts) w = std::max(w, t().size());
      return int(w);
    }
    default:
      return int(f.picture.size());
  }
}

std::string Picture(const SetupField& f) {
  if (f.kind == SetupKind::Text || f.kind == SetupKind::OffOn || f.kind == SetupKind::Choice)
    return std::string(std::size_t(ValueWidth(f)), 'X');
  return std::string(f.picture);
}

// A text that is already wider comes back whole, not cut.
std::string RightAligned(std::string s, int width) {
  return s.size() < std::size_t(width) ? std::string(std::size_t(width) - s.size(), ' ') + s : s;
}

// One value of the form: the field of the table, where it lies and what it edits.
void AddValue(kit::EntryForm& form, const SetupField& f, uint8_t* v, std::string_view prompt,
              int promptRow, int promptColumn, int row, int column, uint16_t topic) {
  const std::string picture = Picture(f);
  const kit::EntryPlace at{prompt, promptRow, promptColumn, picture, row, column, topic};
  int number = 0;
  switch (f.kind) {
    // A heading gets no field, and so no field number and no entry in the choices.
    case SetupKind::Heading:
      return;
    case SetupKind::Byte:
      number = kit::AddByteField(form, at, f.low, f.high, *v);
      break;
    case SetupKind::Word:
      // The wider values are edited where they lie in the copy's bytes, so the field's kind must
      // match what the record holds at v.
      number = kit::AddWordField(form, at, f.low, f.high,
                                 *reinterpret_cast<platform::LeInt<uint16_t>*>(v));
      break;
    case SetupKind::Integer:
      number = kit::AddIntegerField(form, at, f.low, f.high,
                                    *reinterpret_cast<platform::LeInt<int16_t>*>(v));
      break;
    case SetupKind::LongInt:
      number = kit::AddLongIntField(form, at, f.low, f.high,
                                    *reinterpret_cast<platform::LeInt<int32_t>*>(v));
      break;
    case SetupKind::Real:
      number = kit::AddRealField(form, at, f.low, f.high, *reinterpret_cast<platform::Real6*>(v));
      break;
    case SetupKind::Text:
      number = kit::AddTextField(form, at, v, f.length, false);
      break;
    case SetupKind::OffOn:
      number = kit::AddOffOnField(form, at, *v);
      break;
    case SetupKind::Choice:
      number = kit::AddChoiceField(form, at, StepValueText, *v);
      break;
  }
  // The table is sized to the newest field number: number 5 makes six entries. Numbers must rise
  // in the order the fields are added, as a lower one would cut off entries already made.
  screens->choices.resize(std::size_t(number) + 1, nullptr);
  screens->choices[std::size_t(number)] = f.texts;
}

class ScreenRun {
 public:
  // A copy has the same index as its record, and a field's record number picks the copy by that
  // index.
  ScreenRun(const SetupScreen& screen, std::span<const SetupRecord> records)
      : screen_(screen), records_(records.begin(), records.end()) {
    for (const SetupRecord& r : records_) {
      const uint8_t* bytes = static_cast<const uint8_t*>(r.data);
      copies_.emplace_back(bytes, bytes + r.size);
    }
  }

  // Returns true only after a save. A refused check or a declined question goes back to the form
  // with the entered values kept.
  bool Run() {
    kit::WindowPtr w = kit::MakeWindow(1, kTop, 80, kBottom, true, true, true, kWindowAttr,
                                       kFrameAttr, kHeaderAttr, screen_.header());
    if (!w || !kit::DisplayWindow(w)) services::FatalOutOfMemory();
    kit::ScreenSave* helpBeneath = kit::SaveWindow(1, kHelpRow, 80, kHelpRow);
    if (!helpBeneath) services::FatalOutOfMemory();
    readOnly_ = !HasRight(screen_.right);
    // Another screen opened while this one runs would clear the shared table, so each run puts
    // back the choices it found.
    const std::vector<const ValueTexts*> outerChoices = screens->choices;
    bool wrote = false;
    BuildPage();
    DrawHelpLine();
    for (;;) {
      const char command = kit::EditForm(form_);
      // A refusal stays on row 25 while the form is edited again, and the help line replaces it at
      // the next command.
      if (refused_) DrawHelpLine(), refused_ = false;
      if (command == kCommandPageUp || command == kCommandPageDown) {
        TurnPage(command == kCommandPageUp ? -1 : 1);
        continue;
      }
      // These commands run without the right as well, but what they change in the copies is then
      // dropped on Esc. They may change bytes but must not resize a copy, since the form's fields
      // point into it.
      if (command >= kCommandFirstAdded && command != kCommandEsc) {
        screen_.commands[std::size_t(command - kCommandFirstAdded)].run(copies_);
        continue;
      }
      // The save question comes up only when there is a change that may be saved. Answering no
      // leaves the screen and drops the copies.
      if (readOnly_ || !Changed() || !AskSaveChanges()) break;
      std::string message;
      if (screen_.check && !screen_.check(copies_, message)) {
        Refuse(message);
        continue;
      }
      if (screen_.question) {
        // The question gets both the new and the stored values, so it can depend on what changed;
        // an empty text means there is nothing to ask. It follows the check, so it is asked only
        // about values the check let pass.
        const std::string question = screen_.question(copies_, records_);
        if (!question.empty() && !AskYesNo(question)) continue;
      }
      Save();
      wrote = true;
      break;
    }
    kit::DisposeEntryForm(form_);
    screens->choices = outerChoices;
    kit::RestoreWindow(helpBeneath);
    kit::EraseTopWindow();
    kit::DisposeWindow(w);
    return wrote;
  }

 private:
  // With offset 10, entry stride 20 and stride 2, value 1 of entry 3 lies at 10 + 60 + 2 = 72. The
  // field table must keep this within the record's size.
  uint8_t* ValueAt(const SetupField& f, int entry, int i) {
    return copies_.at(f.record).data() + f.offset + std::size_t(entry) * screen_.entryStride +
           std::size_t(i) * f.stride;
  }

  // Rounds up: 50 entries at 20 a page make (50 + 19) / 20 = 3 pages. perPage must not be 0 for
  // this layout.
  int Pages() const {
    return screen_.layout == SetupLayout::Entries
               ? (screen_.entries + screen_.perPage - 1) / screen_.perPage
               : 1;
  }

  // Covers rows 2 to 23 and columns 2 to 79, which leaves the frame standing.
  void ClearInside() {
    for (int row = kTop + 1; row < kBottom; ++row)
      kit::FastWrite(std::string(78, ' '), row, 2, kWindowAttr);
  }

  // Starts the form afresh for the current page, so the flags, commands and fields all have to be
  // set again after InitEntryForm. The inside is cleared before any field or note is drawn, or the
  // clearing would wipe them.
  void BuildPage() {
    const int keep = form_.current;
    kit::InitEntryForm(form_, kit::EntryColorsOf(kEntryColors));
    form_.readOnly = readOnly_;
    form_.clearFirst = true;
    form_.escTakesValue = true;
    screens->choices.clear();
    kit::AddEntryCommand(form_, kit::kKeyEsc, kCommandEsc);
    if (Pages() > 1) {
      kit::AddEntryCommand(form_, kit::kKeyPgUp, kCommandPageUp);
      kit::AddEntryCommand(form_, kit::kKeyPgDn, kCommandPageDown);
    }
    for (std::size_t i = 0; i < screen_.commands.size(); ++i)
      kit::AddEntryCommand(form_, screen_.commands[i].keyWord, char(kCommandFirstAdded + i));
    ClearInside();
    if (screen_.layout == SetupLayout::Lines)
      BuildLines();
    else
      BuildEntries();
    if (!screen_.note().empty()) kit::FastWrite(screen_.note(), kNoteRow, kNameColumn, kNoteAttr);
    // Keeps the cursor on the same field after a page turn. The last page may have fewer fields:
    // position 30 becomes 11 when there are 12. The inner max keeps the bounds in order for a form
    // with no fields.
    form_.current = std::clamp(keep, 0, std::max(0, int(form_.fields.size()) - 1));
  }

  // Each table line takes one row from row 3 on and there is no paging, so 20 lines fit above the
  // note row. Only the first value of a line carries the name as its prompt.
  void BuildLines() {
    int row = kFirstRow;
    for (const SetupField& f : screen_.fields) {
      if (f.kind == SetupKind::Heading) {
        kit::FastWrite(f.name(), row, kNameColumn, form_.colors.prompt);
        for (int i = 0; i < f.count; ++i)
          kit::FastWrite(RightAligned(platform::IntStr(i + 1), screen_.columnWidth - 1), row,
                         screen_.valueColumn + i * screen_.columnWidth, form_.colors.prompt);
      } else {
        for (int i = 0; i < f.count; ++i)
          AddValue(form_, f, ValueAt(f, 0, i), i == 0 ? f.name() : std::string_view(), row,
                   kNameColumn, row, screen_.valueColumn + i * screen_.columnWidth, screen_.topic);
      }
      ++row;
    }
  }

  // Each field's column is as wide as its name or its value, whichever is longer, plus two spaces.
  // A value of 10 under a 4-letter name at column 7 puts the next column at 19.
  void BuildEntries() {
    std::vector<int> columns;
    int column = kEntryColumn;
    for (const SetupField& f : screen_.fields) {
      columns.push_back(column);
      kit::FastWrite(f.name(), kTop + 1, column, form_.colors.prompt);
      column += std::max(int(f.name().size()), ValueWidth(f)) + 2;
    }
    const int first = page_ * screen_.perPage;
    // The last page may be short: with 50 entries at 20 a page, page 2 runs from 40 up to but not
    // including 50.
    const int last = std::min<int>(screen_.entries, first + screen_.perPage);
    for (int entry = first; entry < last; ++entry) {
      const int row = kFirstRow + entry - first;
      kit::FastWrite(RightAligned(platform::IntStr(screen_.firstNumber + entry), 3), row,
                     kNumberColumn, form_.colors.prompt);
      for (std::size_t k = 0; k < screen_.fields.size(); ++k)
        AddValue(form_, screen_.fields[k], ValueAt(screen_.fields[k], entry, 0), {}, row, 0, row,
                 columns[k], screen_.topic);
    }
    if (Pages() > 1) {
      std::string line =
          std::string(kScreenTexts.entries()) + platform::IntStr(screen_.firstNumber + first) +
          "-" + platform::IntStr(screen_.firstNumber + last - 1) + std::string(kScreenTexts.of()) +
          platform::IntStr(screen_.entries) + "   PgUp PgDn";
      kit::FastWrite(line, kNoteRow, 80 - 2 - int(line.size()), kNoteAttr);
    }
  }

  // At the first or last page the step is clamped away and nothing is redrawn. The copies span all
  // pages, so turning a page needs no save.
  void TurnPage(int step) {
    const int page = std::clamp(page_ + step, 0, Pages() - 1);
    if (page == page_) return;
    page_ = page;
    BuildPage();
  }

  // The line is filled to 80 columns so that nothing of a refusal remains beside it.
  void DrawHelpLine() {
    std::string line = std::string(kScreenTexts.help());
    if (readOnly_) line += kScreenTexts.readOnly();
    line.resize(80, ' ');
    kit::FastWrite(line, kHelpRow, 1, kHelpAttr);
  }

  void Refuse(std::string_view message) {
    ShowSetupRefusal(message);
    refused_ = true;
  }

  bool Changed() const {
    for (std::size_t i = 0; i < records_.size(); ++i)
      if (CopyChanged(records_[i], copies_[i].data())) return true;
    return false;
  }

  void Save() {
    for (std::size_t i = 0; i < records_.size(); ++i) SaveCopy(records_[i], copies_[i].data());
  }

  const SetupScreen& screen_;
  std::vector<SetupRecord> records_;
  SetupCopies copies_;
  kit::EntryForm form_;
  bool readOnly_ = false, refused_ = false;
  int page_ = 0;
};

}  // namespace

// Compares with the live record as it is now, not as it was when the screen opened, and covers
// every byte of it. The copy must be at least record.size long.
bool CopyChanged(const SetupRecord& record, const void* copy) {
  return std::memcmp(copy, record.data, record.size) != 0;
}

// An unchanged record is neither copied nor written. write() gets no argument, so the new bytes
// must be in the live record before it is called.
void SaveCopy(const SetupRecord& record, const void* copy) {
  if (!CopyChanged(record, copy)) return;
  std::memcpy(record.data, copy, record.size);
  record.write();
}

bool RunSetupScreen(const SetupScreen& screen, std::span<const SetupRecord> records) {
  ScreenRun run(screen, records);
  return run.Run();
}

}  // namespace cycle
