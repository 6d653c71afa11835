// The variant object of the English programs: it names the column of every text table.
#include "platform/variant.h"

const platform::Variant platform::LinkedVariant = platform::Variant::English;
