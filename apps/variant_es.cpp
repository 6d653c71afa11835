#include "platform/kit/kit_texts.h"
#include "services/variant.h"

const services::Variant services::LinkedVariant = services::Variant::Spanish;

// The kit's own texts follow the program's variant.
static const bool kitTextsFollowTheVariant =
    platform::kit::SetKitVariantProbe(&services::IsSpanish);
