# Installation beyond the program itself (the manual pages) and the Debian
# package built by CPack.
include(GNUInstallDirs)

# Files installed gzip-compressed as Debian installs them (gzip -9n: no name,
# no time stamp, so the package is reproducible): the manual pages, the
# Russian original under man/ru and its English translation, and the Debian
# changelog. Without gzip they go in uncompressed.
function(spiral_install_compressed)
  find_program(SPIRAL_GZIP gzip)
  # source | destination directory | installed name
  set(files "man/spiral.1|${CMAKE_INSTALL_MANDIR}/man1|spiral.1"
            "man/ru/spiral.1|${CMAKE_INSTALL_MANDIR}/ru/man1|spiral.1"
            "packaging/changelog|${CMAKE_INSTALL_DOCDIR}|changelog")
  set(outputs)
  foreach(entry ${files})
    string(REPLACE "|" ";" entry "${entry}")
    list(GET entry 0 source)
    list(GET entry 1 destination)
    list(GET entry 2 name)
    set(source "${PROJECT_SOURCE_DIR}/${source}")
    if(SPIRAL_GZIP)
      string(MAKE_C_IDENTIFIER "${destination}" tag)
      set(output "${PROJECT_BINARY_DIR}/compressed/${tag}/${name}.gz")
      add_custom_command(OUTPUT "${output}"
                         COMMAND ${CMAKE_COMMAND} -E make_directory "${PROJECT_BINARY_DIR}/compressed/${tag}"
                         COMMAND ${SPIRAL_GZIP} -9nc "${source}" > "${output}"
                         DEPENDS "${source}" VERBATIM)
      list(APPEND outputs "${output}")
      install(FILES "${output}" DESTINATION "${destination}")
    else()
      install(FILES "${source}" DESTINATION "${destination}" RENAME "${name}")
    endif()
  endforeach()
  # Always defined (empty without gzip). Whatever builds the program builds
  # them too, so that an install or a package straight after building only
  # the program (make build, run, package) finds every file it installs.
  add_custom_target(compressed_files ALL DEPENDS ${outputs})
  add_dependencies(spiral compressed_files)
endfunction()

spiral_install_compressed()
# The licence in the form Debian reads it.
install(FILES packaging/copyright DESTINATION "${CMAKE_INSTALL_DOCDIR}")

set(SPIRAL_PACKAGE_MAINTAINER "spiral maintainers <maintainers@spiral.invalid>"
    CACHE STRING "Maintainer field of the Debian package: Name <address>")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME spiral)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${SPIRAL_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "minimizes a function of three variables by spiral coordinate descent")
# CPack puts the summary first and this text below it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "An interactive 80x25 text-mode program in Russian that finds the minimum of\n\
one of three fixed functions of x1, x2, x3 over a box. By default it shows\n\
framed, animated screens, a live search panel and tones; with the parameter\n\
nocool it asks plain questions and prints a plain report, and also runs with\n\
its answers piped in.")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${SPIRAL_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION math)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
# The run-time libraries (PortAudio, the C++ library) come from
# dpkg-shlibdeps where it works; otherwise they are named here.
find_program(SPIRAL_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(SPIRAL_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libportaudio2 (>= 19.6), libc6, libstdc++6, libgcc-s1")
endif()
include(CPack)
