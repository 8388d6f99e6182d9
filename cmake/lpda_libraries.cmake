# The libraries of the programs, one definition for the main build and the
# fuzz build (which sets its own compile options before it includes this).
#
# The console's layers (see src/console/console.h), each a library that links
# only the layers below it, then the design dialog on top. Each layer is also
# linked whole into a small program with nothing but the layers below: a use
# of a layer above fails to link there (not in the fuzz build, whose
# instrumented code links only into a fuzzer).
get_filename_component(LPDA_ROOT "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
set(LPDA_CONSOLE_LAYERS errors numbers screen terminal keys input run)
function(lpda_library name folder)
  file(GLOB sources CONFIGURE_DEPENDS ${LPDA_ROOT}/${folder}/*.cpp)
  add_library(lpda_${name} STATIC ${sources})
  target_include_directories(lpda_${name} PUBLIC ${LPDA_ROOT}/src)
  target_link_libraries(lpda_${name} PUBLIC ${ARGN})
  if(NOT LPDA_NO_LINK_CHECKS)
    add_executable(lpda_${name}_links_alone ${LPDA_ROOT}/src/layer_link_check.cpp)
    target_link_libraries(lpda_${name}_links_alone PRIVATE
      -Wl,--whole-archive lpda_${name} -Wl,--no-whole-archive ${ARGN})
  endif()
endfunction()
set(lpda_layers_below "")
foreach(layer ${LPDA_CONSOLE_LAYERS})
  lpda_library(${layer} src/console/${layer} ${lpda_layers_below})
  list(PREPEND lpda_layers_below lpda_${layer})
endforeach()
# The renderer loads the terminfo library (dlopen) when it draws on a
# terminal; nothing of it is needed to build.
target_link_libraries(lpda_terminal PUBLIC ${CMAKE_DL_LIBS})
# The design calculations stand on the arithmetic alone (numbers and
# errors), so that lpda-model links nothing else of the console; the dialog
# stands on them and the whole console.
lpda_library(design_calculations src/design/calculations lpda_numbers lpda_errors)
lpda_library(design src/design lpda_design_calculations ${lpda_layers_below})
