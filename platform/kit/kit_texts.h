// The kit's own texts, in the two language variants of the programs. The program's variant
// object tells the kit which column it shows, once, when the program is linked together;
// without it the kit shows English.
#pragma once

#include <string_view>

namespace platform::kit {

using SpanishProbe = bool (*)();
// Returns true, so a variant object can call it from a static initialiser.
bool SetKitVariantProbe(SpanishProbe spanish);
bool KitSpanish();

struct KitText {
  std::string_view english;
  std::string_view spanish;
  std::string_view operator()() const { return KitSpanish() ? spanish : english; }
};

}  // namespace platform::kit
