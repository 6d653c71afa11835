#include "platform/pc/key_buffer.h"

#include "platform/pc/key_source.h"
#include "platform/pc/pc.h"

namespace platform {

Keyboard::Keyboard(Pc& thePc)
    : pc_(thePc),
      idleLimitNs_(thePc.SettingNumber("KEY_IDLE_LIMIT", 10000, 0, 86400000) * kNsPerMs) {}

Keyboard::~Keyboard() = default;

bool Keyboard::Push(uint16_t keyWord) {
  if (buffer_.size() >= kKeyBufferSize) return false;
  buffer_.push_back(keyWord);
  return true;
}

bool Keyboard::Poll() {
  pc_.clock.Advance(kBiosCallNs);
  if (source_) source_->PollKeys();
  return !buffer_.empty();
}

bool Keyboard::KeyWaiting() {
  if (Poll()) {
    idleSince_ = -1;
    return true;
  }
  // Polling inside a compute stretch is a scan's test for a key, not a wait for one.
  if (pc_.clock.Computing()) {
    idleSince_ = -1;
    return false;
  }
  // A program that only polls waits for a key as well; past the idle limit the backend hears
  // of it, once for every such stretch.
  int64_t now = pc_.clock.Now();
  if (idleSince_ < 0) {
    idleSince_ = now;
  } else if (now - idleSince_ > idleLimitNs_) {
    idleSince_ = now;
    if (source_) source_->KeyStarved();
  }
  return false;
}

uint16_t Keyboard::ReadKeyWord() {
  while (!Poll()) {
    if (source_) source_->KeyStarved();
    pc_.clock.Wait(kNsPerMs);
  }
  idleSince_ = -1;
  uint16_t k = buffer_.front();
  buffer_.pop_front();
  return k;
}

}  // namespace platform
