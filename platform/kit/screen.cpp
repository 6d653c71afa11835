/*
 * Starts the text screen blank: each cell a space with attribute 07h.
 */
#include "platform/kit/screen.h"

#include "platform/pc/pc.h"

namespace platform {

Screen::Screen(Pc& machine) : machine_(machine) {
  for (int i = 0; i < kVideoBytes; i += 2) {
    video[i] = ' ';
    video[i + 1] = 0x07;
  }
}

Screen::~Screen() = default;

}  // namespace platform
