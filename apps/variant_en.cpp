#include "services/variant.h"

services::Variant services::ProgramVariant = services::Variant::English;
