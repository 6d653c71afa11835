#include "platform/kit/kit_texts.h"
#include "services/variant.h"

services::Variant services::ProgramVariant = services::Variant::English;

// The kit's own texts follow the program's variant.
static const bool kitTextsFollowTheVariant =
    platform::kit::SetKitVariantProbe(&services::IsSpanish);
