/*
 * Hands out one table of libpng functions, built on first use and shared by its callers. Of the
 * two load functions one is compiled in: either it opens the library and looks up each entry by
 * name, or it points at functions linked into the program. The lookup can fail, so callers must
 * test for null first.
 */
#include "png_library.h"

#ifdef MORVEX_PNG_AT_RUN_TIME
#include <dlfcn.h>
#endif

namespace morvex {

namespace {

#ifdef MORVEX_PNG_AT_RUN_TIME

template <class Function>
bool find(void* handle, const char* name, Function& function) {
    function = reinterpret_cast<Function>(::dlsym(handle, name));
    return function != nullptr;
}

// The library stays loaded until the program ends.
const PngLibrary* load() {
    void* handle = ::dlopen(MORVEX_PNG_SONAME, RTLD_NOW | RTLD_LOCAL);
    if (!handle) return nullptr;
    static PngLibrary png;
    // The chain stops at the first name not found, leaving later entries null; the table is then
    // withheld whole.
    const bool found = find(handle, "png_create_write_struct", png.create_write_struct) &&
                       find(handle, "png_create_info_struct", png.create_info_struct) &&
                       find(handle, "png_destroy_write_struct", png.destroy_write_struct) &&
                       find(handle, "png_set_longjmp_fn", png.set_longjmp_fn) &&
                       find(handle, "png_longjmp", png.longjmp) && find(handle, "png_set_write_fn", png.set_write_fn) &&
                       find(handle, "png_get_io_ptr", png.get_io_ptr) &&
                       find(handle, "png_set_IHDR", png.set_IHDR) && find(handle, "png_set_pHYs", png.set_pHYs) &&
                       find(handle, "png_write_info", png.write_info) &&
                       find(handle, "png_write_row", png.write_row) && find(handle, "png_write_end", png.write_end);
    return found ? &png : nullptr;
}

#else

const PngLibrary* load() {
    // The values are matched to PngLibrary's fields by position, so both lists must keep the same
    // order.
    static const PngLibrary png = {png_create_write_struct, png_create_info_struct, png_destroy_write_struct,
                                   png_set_longjmp_fn,      png_longjmp,            png_set_write_fn,
                                   png_get_io_ptr,          png_set_IHDR,           png_set_pHYs,
                                   png_write_info,          png_write_row,          png_write_end};
    return &png;
}

#endif

} // namespace

const PngLibrary* png_library() {
    // The static is initialised once, even with several threads calling. A null result is kept
    // too, so a failed load is not tried again.
    static const PngLibrary* const loaded = load();
    return loaded;
}

} // namespace morvex
