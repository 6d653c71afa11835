/*
 * Holds the run's language variant in module state, starting from the linked one.
 */
#include "services/variant.h"

#include "platform/module_state.h"

namespace services {

namespace {
struct VariantState {
  Variant variant = LinkedVariant;
};
platform::Global<VariantState> variantState;
}  // namespace

Variant& ProgramVariant = variantState->variant;

}  // namespace services
