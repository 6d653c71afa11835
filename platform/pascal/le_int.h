// A little-endian integer of alignment 1, as the 16- and 32-bit numbers lie in the system's
// records and files: it can sit at any byte offset of a packed record and still be read and
// written through references, which a plain uint16_t at an odd address cannot.
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

namespace platform {

template <class T>
struct LeInt {
  static_assert(std::is_integral_v<T> && sizeof(T) > 1);
  unsigned char bytes[sizeof(T)];

  LeInt() = default;
  constexpr LeInt(T value) : bytes{} { Store(value); }
  constexpr operator T() const {
    using U = std::make_unsigned_t<T>;
    U v = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i)
      v = static_cast<U>(v | (static_cast<U>(bytes[i]) << (8 * i)));
    return static_cast<T>(v);
  }
  constexpr LeInt& operator=(T value) {
    Store(value);
    return *this;
  }
  // Compound assignments compute as the built-in ones do (promotion, then back to T).
  template <class U>
  constexpr LeInt& operator+=(U v) {
    return *this = static_cast<T>(T(*this) + v);
  }
  template <class U>
  constexpr LeInt& operator-=(U v) {
    return *this = static_cast<T>(T(*this) - v);
  }
  template <class U>
  constexpr LeInt& operator*=(U v) {
    return *this = static_cast<T>(T(*this) * v);
  }
  template <class U>
  constexpr LeInt& operator|=(U v) {
    return *this = static_cast<T>(T(*this) | v);
  }
  template <class U>
  constexpr LeInt& operator&=(U v) {
    return *this = static_cast<T>(T(*this) & v);
  }
  template <class U>
  constexpr LeInt& operator^=(U v) {
    return *this = static_cast<T>(T(*this) ^ v);
  }
  constexpr LeInt& operator++() { return *this += 1; }
  constexpr LeInt& operator--() { return *this -= 1; }
  constexpr T operator++(int) {
    T old = *this;
    *this += 1;
    return old;
  }
  constexpr T operator--(int) {
    T old = *this;
    *this -= 1;
    return old;
  }

 private:
  constexpr void Store(T value) {
    using U = std::make_unsigned_t<T>;
    U v = static_cast<U>(value);
    for (std::size_t i = 0; i < sizeof(T); ++i) bytes[i] = static_cast<unsigned char>(v >> (8 * i));
  }
};

// The element type a packed table keeps: integers wider than a byte as LeInt, everything
// else as it is.
template <class T, bool = std::is_integral_v<T> && (sizeof(T) > 1)>
struct PackedElement {
  using type = T;
};
template <class T>
struct PackedElement<T, true> {
  using type = LeInt<T>;
};

}  // namespace platform
