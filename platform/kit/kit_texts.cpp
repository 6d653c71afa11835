#include "platform/kit/kit_texts.h"

namespace platform::kit {

namespace {
// Bound when the program is linked together, not program state: a new PC keeps it.
SpanishProbe probe = nullptr;
}  // namespace

bool SetKitVariantProbe(SpanishProbe spanish) {
  probe = spanish;
  return true;
}

bool KitSpanish() {
  return probe && probe();
}

}  // namespace platform::kit
