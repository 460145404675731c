# The fuzz targets (libFuzzer) need clang. A clang build builds them among its
# own targets. Any other build, when clang++ is installed, builds them in a
# clang build of tests/fuzz of its own under <build>/fuzz and runs the same
# short tests there, so that `ctest` covers them either way. The sanitizer
# build leaves them to the release build.
find_program(SPIRAL_CLANGXX NAMES clang++ clang++-14)
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang" OR (SPIRAL_CLANGXX AND NOT SPIRAL_SANITIZE))
  set(spiral_fuzz_default ON)
else()
  set(spiral_fuzz_default OFF)
endif()
option(SPIRAL_FUZZ "Build the fuzz targets and run each briefly as a test" ${spiral_fuzz_default})
set(SPIRAL_FUZZ_TEST_SECONDS 3 CACHE STRING "How long each fuzz target runs as a test")
if(NOT SPIRAL_FUZZ)
  return()
endif()

set(spiral_fuzz_targets plain_number parameter_text key_decoder)
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  add_subdirectory(${PROJECT_SOURCE_DIR}/tests/fuzz ${PROJECT_BINARY_DIR}/tests/fuzz)
elseif(SPIRAL_CLANGXX)
  include(ExternalProject)
  set(spiral_fuzz_dir ${PROJECT_BINARY_DIR}/fuzz)
  ExternalProject_Add(fuzz_build
    SOURCE_DIR ${PROJECT_SOURCE_DIR}/tests/fuzz
    BINARY_DIR ${spiral_fuzz_dir}
    CMAKE_GENERATOR ${CMAKE_GENERATOR}
    CMAKE_ARGS -DCMAKE_CXX_COMPILER=${SPIRAL_CLANGXX} -DCMAKE_BUILD_TYPE=RelWithDebInfo
               -DSPIRAL_FUZZ_TEST_SECONDS=${SPIRAL_FUZZ_TEST_SECONDS}
    BUILD_ALWAYS ON
    INSTALL_COMMAND ""
    TEST_COMMAND "")
  foreach(target ${spiral_fuzz_targets})
    add_test(NAME fuzz.${target}
             COMMAND ${CMAKE_CTEST_COMMAND} --test-dir ${spiral_fuzz_dir}
                     -R "^fuzz\\.${target}$" --output-on-failure --no-tests=error)
    set_tests_properties(fuzz.${target} PROPERTIES LABELS fuzz TIMEOUT 120)
  endforeach()
else()
  message(STATUS "SPIRAL_FUZZ is on, but there is no clang++: no fuzz targets")
endif()
