#pragma once

// Any C library header tells which library this is (__GLIBC__).
#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace morvex {

// Hands the pages the allocator holds free back to the system. After a large
// piece of work (reading a file, choosing a level, a zoom) the blocks it freed
// stay resident inside glibc's heap; the editor stands idle afterwards, so the
// short walk over the heap costs nothing the user waits for.
inline void return_free_memory() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace morvex
