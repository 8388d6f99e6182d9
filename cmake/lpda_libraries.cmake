# The libraries of the programs, one definition for the main build and the
# fuzz build (which sets its own compile options before it includes this).
#
# The console's layers (see src/console/console.h), each a library that links
# only the layers below it, then the design dialog on top. Each layer is also
# linked whole into a small program with nothing but the layers below: a use
# of a layer above fails to link there (not in the fuzz build, whose
# instrumented code links only into a fuzzer). And each library is compiled
# seeing only the headers of its own folder and of the libraries below it:
# its include directory is a view of src/ made of links to those folders
# alone, so that an include of a layer above fails to compile, naming the
# header. What the programs and tests include is theirs to say (lpda_core).
get_filename_component(LPDA_ROOT "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
set(LPDA_CONSOLE_LAYERS errors numbers screen terminal keys input run)
function(lpda_header_view name)
  set(view ${CMAKE_BINARY_DIR}/header_views/${name})
  file(REMOVE_RECURSE ${view})
  foreach(path ${ARGN})
    # A folder inside one already linked is seen through that link.
    set(covered FALSE)
    foreach(other ${ARGN})
      string(FIND "${path}" "${other}/" at)
      if(at EQUAL 0)
        set(covered TRUE)
      endif()
    endforeach()
    if(covered)
      continue()
    endif()
    get_filename_component(parent ${view}/${path} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${LPDA_ROOT}/src/${path} ${view}/${path} SYMBOLIC)
  endforeach()
endfunction()
# lpda_library(NAME FOLDER [HEADER...] [LIBRARY_BELOW...]): FOLDER under src/,
# the chief headers it may also see (paths under src/ ending in .h), then the
# libraries it stands on.
function(lpda_library name folder)
  set(visible src/${folder})
  set(below "")
  foreach(item ${ARGN})
    if(item MATCHES "\\.h$")
      list(APPEND visible src/${item})
    else()
      list(APPEND below ${item})
      get_target_property(seen ${item} LPDA_VISIBLE_PATHS)
      list(APPEND visible ${seen})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES visible)
  string(REPLACE "src/" "" view_paths "${visible}")
  lpda_header_view(${name} ${view_paths})
  file(GLOB sources CONFIGURE_DEPENDS ${LPDA_ROOT}/src/${folder}/*.cpp)
  add_library(lpda_${name} STATIC ${sources})
  set_target_properties(lpda_${name} PROPERTIES LPDA_VISIBLE_PATHS "${visible}")
  target_include_directories(lpda_${name} PRIVATE ${CMAKE_BINARY_DIR}/header_views/${name})
  target_link_libraries(lpda_${name} PUBLIC ${below})
  if(NOT LPDA_NO_LINK_CHECKS)
    add_executable(lpda_${name}_links_alone ${LPDA_ROOT}/src/layer_link_check.cpp)
    target_link_libraries(lpda_${name}_links_alone PRIVATE
      -Wl,--whole-archive lpda_${name} -Wl,--no-whole-archive ${below})
  endif()
endfunction()
set(lpda_layers_below "")
foreach(layer ${LPDA_CONSOLE_LAYERS})
  lpda_library(${layer} console/${layer} ${lpda_layers_below})
  list(PREPEND lpda_layers_below lpda_${layer})
endforeach()
# The renderer loads the terminfo library (dlopen) when it draws on a
# terminal; nothing of it is needed to build.
target_link_libraries(lpda_terminal PUBLIC ${CMAKE_DL_LIBS})
# The design calculations stand on the arithmetic alone (numbers and
# errors), so that lpda-model links nothing else of the console; the dialog
# stands on them and the whole console.
lpda_library(design_calculations design/calculations lpda_numbers lpda_errors)
lpda_library(design design console/console.h lpda_design_calculations ${lpda_layers_below})
