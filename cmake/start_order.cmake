# The code the editor runs from its start until a level lies on the map is
# spread through the program between code that runs only later (the checker,
# the script view, the dialogs, the command-line tool's parts). The kernel
# maps a program's pages in runs around each page it touches, so that spread
# keeps nearly all of the editor's code resident. With each function in its own
# section, lld lays the functions named in src/shell/start_functions.txt out
# first, together, and the editor holds some 500 kB less code. The list is
# written by scripts/start_functions.sh; a name it lacks (new code) only lies
# among the rest, so a stale list costs memory, never a build.
option(MORVEX_START_ORDER "Lay out the code the editor runs at start together (with lld)" ON)
set(MORVEX_START_FUNCTIONS ${CMAKE_SOURCE_DIR}/src/shell/start_functions.txt)
set(morvex_start_order OFF)
if(MORVEX_START_ORDER AND NOT WIN32 AND NOT MORVEX_SANITIZE AND EXISTS ${MORVEX_START_FUNCTIONS})
  include(CheckLinkerFlag)
  check_linker_flag(CXX "-fuse-ld=lld" MORVEX_HAVE_LLD)
  if(MORVEX_HAVE_LLD)
    set(morvex_start_order ON)
    add_compile_options(-ffunction-sections)
  endif()
endif()

# Links `target` with the start functions laid out first, when the build can.
function(morvex_order_start_code target)
  if(morvex_start_order)
    target_link_options(${target} PRIVATE -fuse-ld=lld "LINKER:--symbol-ordering-file=${MORVEX_START_FUNCTIONS}"
                        "LINKER:--no-warn-symbol-ordering")
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${MORVEX_START_FUNCTIONS})
  endif()
endfunction()
