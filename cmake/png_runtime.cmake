# On Linux and the like, libpng is loaded when the first PNG is written, not
# when a program starts (src/citymap/png_library.h): the command-line tool
# writes one only for render-map. The library is loaded by its SONAME, read
# here from the library found; the Debian package then names the package that
# holds it (MORVEX_PNG_PACKAGE), since shlibdeps cannot see a library loaded
# at run time.
set(MORVEX_PNG_SONAME "")
set(MORVEX_PNG_PACKAGE "")
if(UNIX AND NOT APPLE AND PNG_LIBRARY)
    get_filename_component(png_file "${PNG_LIBRARY}" REALPATH)
    find_program(MORVEX_OBJDUMP NAMES objdump)
    if(MORVEX_OBJDUMP)
        execute_process(COMMAND "${MORVEX_OBJDUMP}" -p "${png_file}" OUTPUT_VARIABLE png_headers
                        ERROR_QUIET RESULT_VARIABLE png_status)
        if(png_status EQUAL 0 AND png_headers MATCHES "SONAME[ \t]+([^ \t\r\n]+)")
            set(MORVEX_PNG_SONAME "${CMAKE_MATCH_1}")
        endif()
    endif()
    find_program(MORVEX_DPKG_QUERY NAMES dpkg-query)
    if(MORVEX_PNG_SONAME AND MORVEX_DPKG_QUERY)
        execute_process(COMMAND "${MORVEX_DPKG_QUERY}" -S "${png_file}" OUTPUT_VARIABLE png_owner
                        ERROR_QUIET RESULT_VARIABLE png_status)
        if(png_status EQUAL 0 AND png_owner MATCHES "^([^:, ]+)")
            set(MORVEX_PNG_PACKAGE "${CMAKE_MATCH_1}")
        endif()
    endif()
endif()
if(MORVEX_PNG_SONAME)
    message(STATUS "libpng is loaded at run time as ${MORVEX_PNG_SONAME} (package: ${MORVEX_PNG_PACKAGE})")
endif()
