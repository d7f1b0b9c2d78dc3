// Heap memory in use, to see whether games leave any behind.
#pragma once

#include <cstddef>

namespace vl::soak {

// Bytes the allocator has handed out and not yet been given back (the sanitizer's count under
// AddressSanitizer, the C library's otherwise; the resident size where neither is known).
std::size_t memory_in_use();
const char* memory_measure_name();

}  // namespace vl::soak
