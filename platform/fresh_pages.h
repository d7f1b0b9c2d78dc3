// Memory for one large object that is written all over soon after it is made (the services,
// whose screen holds a 300 KiB picture). On Linux the block is mapped with its pages already
// in: one call instead of a page fault for each of its 77 pages, which costs about a third as
// much. Elsewhere, and under AddressSanitizer (which watches the heap), it is the heap.
#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <utility>

namespace vl {

// `alignment` at most a page. Throws std::bad_alloc.
void* allocate_fresh_pages(std::size_t size, std::size_t alignment);
void free_fresh_pages(void* block, std::size_t size, std::size_t alignment) noexcept;

template <class T>
struct FreshPagesDelete {
  void operator()(T* object) const noexcept {
    object->~T();
    free_fresh_pages(object, sizeof(T), alignof(T));
  }
};

template <class T>
using FreshPagesPtr = std::unique_ptr<T, FreshPagesDelete<T>>;

template <class T, class... Args>
FreshPagesPtr<T> make_in_fresh_pages(Args&&... args) {
  static_assert(alignof(T) <= 4096);
  void* block = allocate_fresh_pages(sizeof(T), alignof(T));
  try {
    return FreshPagesPtr<T>(new (block) T(std::forward<Args>(args)...));
  } catch (...) {
    free_fresh_pages(block, sizeof(T), alignof(T));
    throw;
  }
}

}  // namespace vl
