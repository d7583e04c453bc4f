// Allocation failure on demand, for tests of what happens when memory runs
// out on a large file: while `g_large_allocations_left` is n >= 0, the
// (n+1)-th allocation of at least `g_large_size` bytes throws std::bad_alloc.
// It replaces the global operator new, so include it in exactly one source
// file of a test program.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

// GCC cannot see that these replacements pair malloc with free.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

std::atomic<long> g_large_allocations_left{-1};
std::atomic<size_t> g_large_size{0};

void* operator new(size_t n) {
  if (g_large_size.load() != 0 && n >= g_large_size.load() && g_large_allocations_left.load() >= 0 &&
      g_large_allocations_left.fetch_sub(1) == 0)
    throw std::bad_alloc();
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
