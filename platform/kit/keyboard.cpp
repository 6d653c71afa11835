#include "platform/kit/keyboard.h"

#include "platform/backend/backend.h"
#include "platform/pc/pc.h"

namespace platform {

Keyboard::Keyboard(Pc& machine) : machine_(machine) {}
Keyboard::~Keyboard() = default;

bool Keyboard::Push(uint16_t keyWord) {
  if (buffer_.size() >= kKeyBufferSize) return false;
  buffer_.push_back(keyWord);
  return true;
}

bool Keyboard::KeyWaiting() {
  machine_.clock.Advance(kBiosCallNs);
  if (machine_.backend) machine_.backend->PollKeys();
  return !buffer_.empty();
}

uint16_t Keyboard::ReadKeyWord() {
  while (!KeyWaiting()) {
    if (machine_.backend) machine_.backend->KeyStarved();
    machine_.clock.Wait(kNsPerMs);
  }
  uint16_t k = buffer_.front();
  buffer_.pop_front();
  return k;
}

}  // namespace platform
