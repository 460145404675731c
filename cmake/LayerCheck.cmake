# A file that includes a header of a layer it must not see fails the
# configure step, so the rule of cmake/Layers.cmake cannot erode quietly:
# src/<layer> may include its own headers and those of the layers below it,
# tests/<layer> those and the test support. No layer sees the test support,
# so the test console never ships.
include(${CMAKE_CURRENT_LIST_DIR}/Layers.cmake)

# Fails when a .h or .cc file under <folder> includes "<name>/..." for a name
# in the list that follows.
function(spiral_check_includes folder)
  if(NOT ARGN)
    return()
  endif()
  list(JOIN ARGN "/|" forbidden)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/${folder}/*.h"
       "${PROJECT_SOURCE_DIR}/${folder}/*.cc")
  foreach(source ${sources})
    file(STRINGS "${source}" includes REGEX "^#include \"(${forbidden}/)")
    if(includes)
      message(FATAL_ERROR "${source}: ${folder} must not include ${includes}")
    endif()
  endforeach()
endfunction()

function(spiral_check_layers)
  foreach(layer ${SPIRAL_LAYERS})
    spiral_layers_below(${layer} below)
    if(layer IN_LIST below)
      message(FATAL_ERROR "cmake/Layers.cmake: the ${layer} layer uses itself (${below})")
    endif()
    set(unseen "")
    foreach(other ${SPIRAL_LAYERS})
      if(NOT other STREQUAL layer AND NOT other IN_LIST below)
        list(APPEND unseen ${other})
      endif()
    endforeach()
    spiral_check_includes(src/${layer} ${unseen} support)
    spiral_check_includes(tests/${layer} ${unseen})
  endforeach()
endfunction()
