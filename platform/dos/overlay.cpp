#include "platform/dos/overlay.h"

#include "platform/module_state.h"
#include "platform/pc/pc.h"

namespace platform {

namespace {
struct OverlayState {
  int16_t result = kOvrOk;
  uint16_t trapCount = 0;
  uint16_t loadCount = 0;
  uint8_t fileMode = 0;  // read only, compatibility sharing
  int32_t bufferSize = kOvrDefaultBufferSize;
  int32_t retrySize = 0;
  bool initialised = false;
  std::string fileName;
};
Global<OverlayState> overlay;

// The failure a test asked for, if the PC has an overlay object.
int16_t Injected(int16_t (Overlay::*which)() const) {
  return HasPc() && pc().overlay ? (pc().overlay.get()->*which)() : kOvrOk;
}
}  // namespace

int16_t& OvrResult = overlay->result;
uint16_t& OvrTrapCount = overlay->trapCount;
uint16_t& OvrLoadCount = overlay->loadCount;
uint8_t& OvrFileMode = overlay->fileMode;

void OvrInit(const std::string& fileName) {
  overlay->fileName = fileName;
  int16_t fail = Injected(&Overlay::InitFailure);
  overlay->result = fail;
  overlay->initialised = fail == kOvrOk;
}

int32_t OvrGetBuf() {
  return overlay->bufferSize;
}

void OvrSetBuf(int32_t size) {
  int16_t fail = Injected(&Overlay::SetBufFailure);
  if (fail != kOvrOk) {
    overlay->result = fail;
    return;
  }
  // The buffer can only grow beyond the size the manager chose for the largest overlay.
  if (!overlay->initialised || size < kOvrDefaultBufferSize) {
    overlay->result = kOvrError;
    return;
  }
  overlay->bufferSize = size;
  overlay->result = kOvrOk;
}

void OvrSetRetry(int32_t size) {
  if (size >= 0 && size <= overlay->bufferSize) overlay->retrySize = size;
}

int32_t OvrGetRetry() {
  return overlay->retrySize;
}

void OvrClearBuf() {
  overlay->result = overlay->initialised ? kOvrOk : kOvrError;
}

Overlay::Overlay(Pc&) {}
Overlay::~Overlay() = default;

std::string Overlay::FileName() const {
  return overlay->fileName;
}
bool Overlay::Initialised() const {
  return overlay->initialised;
}

}  // namespace platform
