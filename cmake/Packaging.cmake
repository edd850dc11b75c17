# The Debian package: `cmake --build --preset release --target package`
# writes soiltemp_<version>_<arch>.deb into the build directory, holding the
# three programs and their manual pages under /usr, the licence as
# /usr/share/doc/soiltemp/copyright, which Debian asks of every package, and
# the example field record with its generator in
# /usr/share/doc/soiltemp/examples (installed by examples/CMakeLists.txt).

install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION share/doc/soiltemp RENAME copyright)

# The page: one file that any browser opens, where soillab page finds it.
# Installing builds it first (cmake/PackagePage.cmake: its own preset, a
# no-op where build/page is up to date), so that every package holds it, and
# keeps soiltemp-page_<version>.html beside the package; a build without
# emscripten turns this off to install the programs alone.
option(SOILTEMP_INSTALL_PAGE "Build the page when installing, and install it" ON)
if(SOILTEMP_INSTALL_PAGE)
  install(CODE "execute_process(COMMAND \"${CMAKE_COMMAND}\" -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
    -DBINARY_DIR=${PROJECT_BINARY_DIR} -DVERSION=${PROJECT_VERSION}
    -P ${PROJECT_SOURCE_DIR}/cmake/PackagePage.cmake COMMAND_ERROR_IS_FATAL ANY)")
  install(FILES ${PROJECT_SOURCE_DIR}/build/page/index.html DESTINATION share/soiltemp/page)
endif()

set(SOILTEMP_PACKAGE_MAINTAINER "soiltemp maintainers <soiltemp@example.org>"
    CACHE STRING "Maintainer field of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME soiltemp)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "daily temperature wave in a soil column, with a live viewer and a lab")
set(CPACK_PACKAGE_DESCRIPTION
    "soiltemp simulates how the daily swing of the surface temperature moves
down into a 30 cm soil column, step by step, in turns with a plotting
program through three files. soilview plays that plotting side: it starts
the simulation, draws every step in the terminal and writes a report with
gnuplot. soillab runs any soil and any scheme in memory and makes a
stability map and a convergence study. The page runs the same model in a
browser, with sliders, from one file.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${SOILTEMP_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# gnuplot draws every chart; the libraries the programs link come from
# dpkg-shlibdeps (package dpkg-dev), with the versions they need.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "gnuplot-nox | gnuplot")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# CPack looks at each program with `file` before it asks dpkg-shlibdeps; both
# are checked first, so that a machine without them gets one line naming
# the package to install instead of CPack's own error.
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/PackageTools.cmake)

include(CPack)
