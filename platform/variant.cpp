/*
 * Binds the public reference to module state, so readers and switchers share one value.
 */
#include "platform/variant.h"

#include "platform/module_state.h"

namespace platform {

namespace {
struct VariantState {
  Variant variant = LinkedVariant;
};
Global<VariantState> variantState;
}  // namespace

Variant& ProgramVariant = variantState->variant;

}  // namespace platform
