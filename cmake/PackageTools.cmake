# Read by cpack before it builds a package (CPACK_PROJECT_CONFIG_FILE). The
# DEB generator runs `file` and dpkg-shlibdeps to find the programs' library
# dependencies, and stops with an error of its own where they are missing,
# as on a minimal Debian. They are looked up here first, on PATH alone, and
# handed on in the variables the generator reads, so that a missing one
# stops the build with one line naming the Debian package that brings it.
if(CPACK_GENERATOR STREQUAL "DEB")
  foreach(tool IN ITEMS "FILE_EXECUTABLE;file;file" "SHLIBDEPS_EXECUTABLE;dpkg-shlibdeps;dpkg-dev")
    list(GET tool 0 variable)
    list(GET tool 1 program)
    list(GET tool 2 package)
    find_program(${variable} ${program} NO_DEFAULT_PATH PATHS ENV PATH)
    if(NOT ${variable})
      # The leading space keeps CMake from wrapping the line.
      message(FATAL_ERROR " soiltemp package: `${program}` is not on PATH; install the Debian package ${package} (scripts/install-deps package)")
    endif()
  endforeach()
endif()
