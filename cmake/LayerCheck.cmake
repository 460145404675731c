# The folders form layers: driver -> dialogs -> screen, driver -> engine,
# dialogs -> engine (numeric model only). A lower layer that includes a header
# of a higher one fails the configure step, so the rule cannot erode quietly.
function(spiral_check_layers)
  set(forbidden_engine "screen/|dialogs/|driver/")
  set(forbidden_screen "dialogs/|driver/|engine/")
  set(forbidden_dialogs "driver/")
  foreach(layer engine screen dialogs)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS
         "${PROJECT_SOURCE_DIR}/src/${layer}/*.h" "${PROJECT_SOURCE_DIR}/src/${layer}/*.cc")
    foreach(source ${sources})
      file(STRINGS "${source}" includes REGEX "^#include \"(${forbidden_${layer}})")
      if(includes)
        message(FATAL_ERROR "${source}: the ${layer} layer must not include ${includes}")
      endif()
    endforeach()
  endforeach()
endfunction()
