#include "platform/kit/keyboard.h"

#include "platform/backend/backend.h"
#include "platform/pc/pc.h"

namespace platform {

Keyboard::Keyboard(Pc& machine)
    : machine_(machine), idleLimitNs_(machine.SettingNumber("KEY_IDLE_LIMIT", 10000) * kNsPerMs) {}

Keyboard::~Keyboard() = default;

bool Keyboard::Push(uint16_t keyWord) {
  if (buffer_.size() >= kKeyBufferSize) return false;
  buffer_.push_back(keyWord);
  return true;
}

bool Keyboard::Poll() {
  machine_.clock.Advance(kBiosCallNs);
  if (machine_.backend) machine_.backend->PollKeys();
  return !buffer_.empty();
}

bool Keyboard::KeyWaiting() {
  if (Poll()) {
    idleSince_ = -1;
    return true;
  }
  // A program that only polls waits for a key as well; past the idle limit the backend hears
  // of it, once for every such stretch.
  int64_t now = machine_.clock.Now();
  if (idleSince_ < 0) {
    idleSince_ = now;
  } else if (now - idleSince_ > idleLimitNs_) {
    idleSince_ = now;
    if (machine_.backend) machine_.backend->KeyStarved();
  }
  return false;
}

uint16_t Keyboard::ReadKeyWord() {
  while (!Poll()) {
    if (machine_.backend) machine_.backend->KeyStarved();
    machine_.clock.Wait(kNsPerMs);
  }
  idleSince_ = -1;
  uint16_t k = buffer_.front();
  buffer_.pop_front();
  return k;
}

}  // namespace platform
