// The language variant of the program, as the system's modules name it: the variant and its
// text pairs are the platform's (platform/variant.h), so the kit's own texts and the
// modules' follow the one variant object the program links.
#pragma once

#include "platform/variant.h"

namespace services {

using platform::IsSpanish;
using platform::LinkedVariant;
using platform::ProgramVariant;
using platform::Variant;
using platform::VariantText;

}  // namespace services
