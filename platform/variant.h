// The language variant of the program. The variants share all code; each module, the kit's
// own included, keeps its texts in one table with an English and a Spanish column, and each
// program links one small variant object (apps/variant_en.cpp or apps/variant_es.cpp) that
// names the column.
#pragma once

#include <cstdint>
#include <string_view>

namespace platform {

enum class Variant : uint8_t { English = 0, Spanish = 1 };

// The variant the program links.
extern const Variant LinkedVariant;
// The variant of the run: module state that every new PC starts at the linked variant, so
// a test that switches it leaves the next test in the linked one.
extern Variant& ProgramVariant;

inline bool IsSpanish() {
  return ProgramVariant == Variant::Spanish;
}

// A text in both variants, as code page 437 bytes.
struct VariantText {
  std::string_view english;
  std::string_view spanish;
  std::string_view operator()() const { return IsSpanish() ? spanish : english; }
};

}  // namespace platform
