/*
 * Serves mould records out of one shared heap buffer, swapping whole files through it. The
 * caller's page state names the file it expects and whether that was changed, while bufferFile
 * records which file was last loaded; a selection reuses the buffer only when both agree. Changes
 * stay in memory until a selection moves to another file or WriteMouldFile is called directly.
 */
#include "services/mould_pager.h"

#include <string>

#include "machine/set_flow_output.h"
#include "platform/dos/dos.h"
#include "platform/module_state.h"
#include "platform/pascal/runtime.h"
#include "services/data_files.h"
#include "services/message_boxes.h"

namespace services {

namespace {

struct MouldPagerState {
  FormDataFile* pageBuffer = nullptr;
  MouldPageState pages{};
  // The mould file whose contents the buffer holds; -1 until a file was read into it.
  int bufferFile = -1;
};
platform::Global<MouldPagerState> pager;

constexpr std::string_view kMouldMessage = " Formdata ikke laest / er slettet (FORMDATA.DAT)";

FormDataFile& PageBuffer() {
  if (!TakeMouldPageBuffer()) FatalOutOfMemory();
  return *MouldPageBuffer;
}

}  // namespace

FormDataFile*& MouldPageBuffer = pager->pageBuffer;
MouldPageState& MouldPages = pager->pages;

ShotBlock& MouldRecord::Shot(int shot) {
  if (shot < 1 || shot > 3) platform::RunError(platform::kRangeCheckError);
  return shot == 1 ? Shot1 : shot == 2 ? Shot2 : Shot3;
}

const ShotBlock& MouldRecord::Shot(int shot) const {
  return const_cast<MouldRecord*>(this)->Shot(shot);
}

bool TakeMouldPageBuffer() {
  if (!MouldPageBuffer) MouldPageBuffer = platform::NewRecord<FormDataFile>();
  return MouldPageBuffer != nullptr;
}

void ReadMouldFile(uint8_t n) {
  FormDataFile& page = PageBuffer();
  // Set before the read, so a failed read also counts as loaded: the zeroed page is then used
  // without a new read at each selection.
  pager->bufferFile = n;
  if (ReadRecord("Formda" + std::to_string(n) + ".dat", &page, sizeof(page)) == 0) return;
  page = FormDataFile{};
  machine::CurrentMouldRecord = MouldRecord{};
  ShowMissingDataMessage(kMouldMessage);
}

void WriteMouldFile(uint8_t n) {
  const FormDataFile& page = PageBuffer();
  std::string name = "FormDa" + std::to_string(n) + ".dat";
  if (platform::dos::FileExists(name))
    WriteRecordInto(name, &page, sizeof(page));
  else
    WriteRecordFile(name, &page, sizeof(page));
}

void InitMouldPages(MouldPageState& state) {
  state.Page = 0;
  ReadMouldFile(0);
  state.Changed = 0;
  RecordsReloaded = 1;
}

uint16_t SelectMouldRecord(uint16_t mould, uint8_t mark, MouldPageState& state) {
  if (mould > kHighestMould) platform::RunError(platform::kRangeCheckError);
  // Mould 1234 gives page 12 here and index 34 at the return.
  const uint8_t page = static_cast<uint8_t>(mould / kMouldsPerFile);
  // A zeroed state already names page 0, so the page number alone cannot show that file 0 was ever
  // read.
  const bool pageInBuffer = MouldPageBuffer && pager->bufferFile == state.Page;
  if (page != state.Page || !pageInBuffer) {
    // Only a page that was read can be written back over its file.
    if (state.Changed != 0 && pageInBuffer) WriteMouldFile(state.Page);
    state.Page = page;
    ReadMouldFile(page);
    state.Changed = 0;
  }
  // Marked after the swap, which clears the flag; any other mark leaves an earlier change
  // standing.
  if (mark == 1) state.Changed = 1;
  return mould % kMouldsPerFile;
}

// The reference points into the shared buffer: selecting a mould of another file replaces the
// record behind it.
MouldRecord& MouldRecordOf(uint16_t mould, uint8_t mark, MouldPageState& state) {
  uint16_t index = SelectMouldRecord(mould, mark, state);
  return MouldPageBuffer->Moulds[index];
}

}  // namespace services
