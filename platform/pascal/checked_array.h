// Tables the system indexes from a declared low bound (components 1..6, shots 1..3, slots
// 1..20): exactly Hi-Lo+1 elements with nothing else around them, so they sit inside packed
// records; an index outside the bounds ends the program with run-time error 201. Integers
// wider than a byte are kept as little-endian integers of alignment 1 (LeInt), so a table of
// them may start at any offset of a packed record.
#pragma once

#include <cstddef>

#include "platform/pascal/le_int.h"
#include "platform/pascal/runtime.h"

namespace platform {

template <class T0, int Lo, int Hi>
struct Array {
  static_assert(Hi >= Lo, "an array holds at least one element");
  using T = typename PackedElement<T0>::type;

  T items[Hi - Lo + 1]{};

  static constexpr int Low() { return Lo; }
  static constexpr int High() { return Hi; }
  static constexpr int Count() { return Hi - Lo + 1; }

  T& operator[](long long i) { return items[Offset(i)]; }
  const T& operator[](long long i) const { return items[Offset(i)]; }

  T* begin() { return items; }
  T* end() { return items + Count(); }
  const T* begin() const { return items; }
  const T* end() const { return items + Count(); }

  void Fill(const T0& value) {
    for (T& x : items) x = value;
  }

  friend bool operator==(const Array&, const Array&) = default;

 private:
  static std::size_t Offset(long long i) {
    if (i < Lo || i > Hi) RunError(kRangeCheckError);
    return static_cast<std::size_t>(i - Lo);
  }
};

}  // namespace platform
