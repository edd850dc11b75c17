# Run at install time (the Debian package's build installs into its staging
# folder): builds the page with its own preset, so that the package always
# holds it, reusing build/page where ./test or scripts/check-page built it
# (then Ninja finds nothing to do), and keeps a copy of the one file,
# soiltemp-page_<version>.html beside the package, for whoever installs
# nothing: it opens in any browser from a file path.
#
# Called with -DSOURCE_DIR=… -DBINARY_DIR=… -DVERSION=….
if(EXISTS ${SOURCE_DIR}/build/page/build.ninja)
  set(build_page ${CMAKE_COMMAND} --build --preset page)
else()
  set(build_page ${CMAKE_COMMAND} --workflow --preset page)
endif()
execute_process(COMMAND ${build_page} WORKING_DIRECTORY ${SOURCE_DIR}
  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT status EQUAL 0 OR NOT EXISTS ${SOURCE_DIR}/build/page/index.html)
  message(FATAL_ERROR "soiltemp package: the page could not be built (${build_page}; "
    "scripts/install-deps page installs what it needs):\n${output}")
endif()
file(COPY_FILE ${SOURCE_DIR}/build/page/index.html ${BINARY_DIR}/soiltemp-page_${VERSION}.html
  ONLY_IF_DIFFERENT)
