/*
 * Hands out and takes back raw memory, by mmap and munmap or by aligned operator new and delete;
 * both functions test one macro, so a block goes back the way it came.
 */
#include "platform/fresh_pages.h"

#if defined(__linux__) && !defined(__SANITIZE_ADDRESS__)
#include <sys/mman.h>
#define VL_FRESH_PAGES_MAPPED 1
#endif

namespace vl {

void* allocate_fresh_pages(std::size_t size, [[maybe_unused]] std::size_t alignment) {
#ifdef VL_FRESH_PAGES_MAPPED
  void* block = mmap(nullptr, size, PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
  // mmap reports failure as MAP_FAILED, which is not null.
  if (block == MAP_FAILED) throw std::bad_alloc();
  return block;
#else
  return ::operator new (size, std::align_val_t{alignment});
#endif
}

void free_fresh_pages(void* block, std::size_t size,
                      [[maybe_unused]] std::size_t alignment) noexcept {
#ifdef VL_FRESH_PAGES_MAPPED
  munmap(block, size);
#else
  ::operator delete (block, size, std::align_val_t{alignment});
#endif
}

}  // namespace vl
