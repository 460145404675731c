# The layer graph, written once. Each folder of src/ is a layer and one
# library target; a layer uses the layers listed for it here directly and,
# through them, theirs. The configure check (cmake/LayerCheck.cmake), the
# libraries' links, the test programs' links and the fuzz build's links all
# follow from this table. The test console (tests/support) is no layer: it
# uses the console, and no layer may see it.
set(SPIRAL_LAYERS engine console trace terminal web screen dialogs driver)
set(SPIRAL_USES_engine "")
set(SPIRAL_USES_console "")
set(SPIRAL_USES_trace engine)
set(SPIRAL_USES_terminal console)
# The page's backend: the terminal's presenter and key decoder in a browser.
set(SPIRAL_USES_web terminal)
set(SPIRAL_USES_screen console)
set(SPIRAL_USES_dialogs screen engine)
set(SPIRAL_USES_driver dialogs terminal web trace engine)
set(SPIRAL_USES_support console)

# <out> = the layers that <layer> may include: those it uses, and theirs.
function(spiral_layers_below layer out)
  set(below "")
  set(queue ${SPIRAL_USES_${layer}})
  while(queue)
    list(POP_FRONT queue next)
    if(NOT next IN_LIST below)
      list(APPEND below ${next})
      list(APPEND queue ${SPIRAL_USES_${next}})
    endif()
  endwhile()
  set(${out} ${below} PARENT_SCOPE)
endfunction()

# The library of the layer whose folder this is: its .cc files but those
# named after EXCEPT, linked to the layers it uses.
function(spiral_add_layer layer)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "EXCEPT")
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cc)
  foreach(name ${arg_EXCEPT})
    list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${name})
  endforeach()
  add_library(${layer} STATIC ${sources})
  target_include_directories(${layer} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${layer} PUBLIC ${SPIRAL_USES_${layer}})
endfunction()
