#pragma once

// The libpng functions the PNG writer calls. Where the platform loads
// libraries at run time (MORVEX_PNG_AT_RUN_TIME, with the library's file name
// in MORVEX_PNG_SONAME), libpng is loaded the first time a PNG is written, so
// that a program which never writes one (the command-line tool for all but
// render-map) neither loads nor relocates it, nor zlib under it, at start.
// Elsewhere the functions are libpng's own, linked in.
#include <csetjmp>

#include <png.h>

namespace morvex {

struct PngLibrary {
    decltype(&png_create_write_struct) create_write_struct;
    decltype(&png_create_info_struct) create_info_struct;
    decltype(&png_destroy_write_struct) destroy_write_struct;
    decltype(&png_set_longjmp_fn) set_longjmp_fn;
    decltype(&png_longjmp) longjmp;
    decltype(&png_set_write_fn) set_write_fn;
    decltype(&png_get_io_ptr) get_io_ptr;
    decltype(&png_set_IHDR) set_IHDR;
    decltype(&png_set_pHYs) set_pHYs;
    decltype(&png_write_info) write_info;
    decltype(&png_write_row) write_row;
    decltype(&png_write_end) write_end;
};

// The functions, loaded on the first call; null when libpng cannot be loaded
// or lacks one of them.
const PngLibrary* png_library();

} // namespace morvex
