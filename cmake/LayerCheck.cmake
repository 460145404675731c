# The folders form layers: driver -> dialogs -> screen -> console,
# terminal -> console, driver -> terminal, driver -> trace -> engine,
# dialogs -> engine (numeric model only). A layer that includes a header of one it must not see
# fails the configure step, so the rule cannot erode quietly. No layer sees the
# test support (tests/support), so the test console never ships.
function(spiral_check_layers)
  set(forbidden_engine "console/|terminal/|screen/|dialogs/|driver/|trace/|support/")
  set(forbidden_trace "console/|terminal/|screen/|dialogs/|driver/|support/")
  set(forbidden_console "terminal/|screen/|dialogs/|driver/|engine/|trace/|support/")
  set(forbidden_terminal "screen/|dialogs/|driver/|engine/|trace/|support/")
  set(forbidden_screen "terminal/|dialogs/|driver/|engine/|trace/|support/")
  set(forbidden_dialogs "terminal/|driver/|trace/|support/")
  set(forbidden_driver "support/")
  foreach(layer engine trace console terminal screen dialogs driver)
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
