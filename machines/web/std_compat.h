// Included before every source of the web build: what the C++20 library of Debian's Emscripten
// (3.1.6, its libc++) lacks and the code uses. The compiler has what it takes, so the missing
// pieces are thin wrappers over its builtins, constexpr like the real ones.
#pragma once

#include <bit>
#include <type_traits>

#if !defined(__cpp_lib_bit_cast)
namespace std {
template <class To, class From>
requires(sizeof(To) == sizeof(From) && is_trivially_copyable_v<To> &&
         is_trivially_copyable_v<From>) constexpr To bit_cast(const From& from) noexcept {
  return __builtin_bit_cast(To, from);
}
}  // namespace std
#endif
