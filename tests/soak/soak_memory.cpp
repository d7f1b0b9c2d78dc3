/*
 * Picks at compile time one of three measures of memory in use: AddressSanitizer's allocator
 * count, glibc's mallinfo2(), or the resident size from /proc. VL_SOAK_MEASURE carries the choice
 * to both functions, so the printed name matches the figure.
 */
#include "tests/soak/soak_memory.h"

#include <cstddef>
#include <cstdio>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VL_SOAK_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define VL_SOAK_ASAN 1
#endif

#if defined(VL_SOAK_ASAN)
#if __has_include(<sanitizer/allocator_interface.h>)
#include <sanitizer/allocator_interface.h>
#else
// GCC ships the sanitizer runtime without its interface headers.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif
#define VL_SOAK_MEASURE 1
#elif defined(__GLIBC__) || __has_include(<malloc.h>)
#include <malloc.h>
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 33))
// mallinfo2() came with glibc 2.33. Elsewhere the macro stays undefined, which #if takes as 0, and
// the /proc branch is compiled.
#define VL_SOAK_MEASURE 2
#endif
#endif

#include <unistd.h>

namespace vl::soak {

std::size_t memory_in_use() {
#if VL_SOAK_MEASURE == 1
  return __sanitizer_get_current_allocated_bytes();
#elif VL_SOAK_MEASURE == 2
  return mallinfo2().uordblks;
#else
  long pages = 0, resident = 0;
  if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
    // The second field is the resident size in pages; if it cannot be read, the result is 0 bytes.
    if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(statm);
  }
  return static_cast<std::size_t>(resident) * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
#endif
}

const char* memory_measure_name() {
#if VL_SOAK_MEASURE == 1
  return "sanitizer heap in use";
#elif VL_SOAK_MEASURE == 2
  return "malloc heap in use";
#else
  return "resident size";
#endif
}

}  // namespace vl::soak
