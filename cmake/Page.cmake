# The page: the model core, the studies and a soillab run case (its option
# table and reader, its summary, case.json and profiles.csv: src/run_case), compiled to WebAssembly by Debian's
# emscripten (the `page` preset points CMake at its toolchain file), and
# bundled with the chart library from npm into one self-contained
# build/page/index.html that opens from a file path with no server.
#
# Debian's emscripten runs its JavaScript tools under node and needs Debian's
# JavaScript modules (node-acorn) from /usr/share/nodejs: a node that is not
# Debian's own finds them only through NODE_PATH, which the preset sets.

# Only the sources the page needs: nothing here reads or writes files, runs
# gnuplot or parses a command line (the option table's checks are CLI11
# validators, and CLI11 is header-only).
set(page_sources
  src/model/accuracy.cpp src/model/case_run.cpp src/model/case_stepper.cpp
  src/model/enthalpy_step.cpp src/model/freezing.cpp src/model/frozen_ground.cpp src/model/grid.cpp
  src/model/harmonics.cpp src/model/interface_flux.cpp src/model/periodic_state.cpp
  src/model/periodic_wave.cpp src/model/profile.cpp src/model/profile_flux.cpp
  src/model/settling.cpp src/model/soil.cpp src/model/soil_case.cpp src/model/stability.cpp
  src/model/theta_step.cpp src/model/waves.cpp
  src/studies/compare.cpp src/studies/stability_map.cpp
  src/text/csv_cell.cpp src/text/nearest.cpp src/text/numbers.cpp src/text/shortest_form.cpp
  src/text/width.cpp
  src/command_line/checks.cpp src/command_line/command_line.cpp
  src/run_case/case_file.cpp src/run_case/case_reader.cpp src/run_case/run_options.cpp
  src/run_case/run_record.cpp src/run_case/run_report.cpp
  src/page/page_run.cpp src/page/bindings.cpp)

# Debian's header-only libraries, each by its own folder: /usr/include itself
# would bring glibc's headers in place of emscripten's.
set(page_headers ${PROJECT_BINARY_DIR}/headers)
file(MAKE_DIRECTORY ${page_headers})
foreach(library fmt nlohmann CLI fast_float)
  if(NOT EXISTS /usr/include/${library})
    message(FATAL_ERROR "/usr/include/${library} not found: scripts/install-deps page installs it")
  endif()
  file(CREATE_LINK /usr/include/${library} ${page_headers}/${library} SYMBOLIC)
endforeach()

add_executable(soil_page ${page_sources})
target_include_directories(soil_page PRIVATE ${PROJECT_SOURCE_DIR}/src ${page_headers}
  /usr/include/eigen3)
target_compile_definitions(soil_page PRIVATE FMT_HEADER_ONLY SOIL_VERSION="${PROJECT_VERSION}")
target_link_libraries(soil_page PRIVATE project_options)
target_compile_options(soil_page PRIVATE -O2)
# One script with the WebAssembly inside, made into a factory (SoilModel())
# so that the page starts it when it is ready; memory grows with the grid.
target_link_options(soil_page PRIVATE -O2 --bind -sSINGLE_FILE=1 -sMODULARIZE=1
  -sEXPORT_NAME=SoilModel -sALLOW_MEMORY_GROWTH=1 -sENVIRONMENT=web)
set_target_properties(soil_page PROPERTIES SUFFIX ".js")

# The chart library, as package-lock.json pins it.
find_program(NPM npm REQUIRED)
find_program(NODE node REQUIRED)
set(npm_stamp ${PROJECT_SOURCE_DIR}/node_modules/.package-lock.json)
add_custom_command(OUTPUT ${npm_stamp}
  COMMAND ${NPM} ci --ignore-scripts --no-audit --no-fund
  WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
  DEPENDS ${PROJECT_SOURCE_DIR}/package.json ${PROJECT_SOURCE_DIR}/package-lock.json
  COMMENT "npm ci: the chart library as package-lock.json pins it")

# The page's script: its ES modules (src/page/*.mjs, main.mjs first) bundled
# into one classic script by Debian's esbuild, so that it runs from a file
# path, where a browser loads no module files.
find_program(ESBUILD esbuild REQUIRED)
file(GLOB page_modules CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/page/*.mjs)
list(REMOVE_ITEM page_modules ${PROJECT_SOURCE_DIR}/src/page/bundle.mjs)
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/page.js
  COMMAND ${ESBUILD} ${PROJECT_SOURCE_DIR}/src/page/main.mjs --bundle --format=iife
          --log-level=warning --outfile=${PROJECT_BINARY_DIR}/page.js
  DEPENDS ${page_modules}
  COMMENT "Bundling the page's modules (esbuild)")

set(page_parts src/page/index.html src/page/page.css src/page/bundle.mjs)
list(TRANSFORM page_parts PREPEND ${PROJECT_SOURCE_DIR}/)
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/index.html
  COMMAND ${NODE} ${PROJECT_SOURCE_DIR}/src/page/bundle.mjs ${PROJECT_SOURCE_DIR}
          $<TARGET_FILE:soil_page> ${PROJECT_BINARY_DIR}/page.js ${PROJECT_BINARY_DIR}/index.html
  DEPENDS soil_page ${PROJECT_BINARY_DIR}/page.js ${page_parts} ${npm_stamp}
  COMMENT "Bundling build/page/index.html")
add_custom_target(page ALL DEPENDS ${PROJECT_BINARY_DIR}/index.html)
