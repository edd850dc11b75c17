# soil_library(NAME SOURCES... [PUBLIC deps...] [PRIVATE deps...]): one
# module's static library, with src/ as its include root and the project's
# flags. soil_program(NAME SOURCE LIBS...): a thin executable written to
# bin/ in the build directory and installed into bin/.
function(soil_library name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;PUBLIC;PRIVATE")
  add_library(${name} STATIC ${arg_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${arg_PUBLIC} PRIVATE ${arg_PRIVATE} project_options)
endfunction()

function(soil_program name source)
  add_executable(${name} ${source})
  target_link_libraries(${name} PRIVATE ${ARGN} project_options)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)
  install(TARGETS ${name} RUNTIME DESTINATION bin)
endfunction()

# soil_test(NAME SOURCES... [LIBS libs...] [PROGRAMS targets...]
#           [DEFINITIONS defs...] [TIMEOUT seconds]): a GoogleTest executable
# linked with the test support library, its tests registered with ctest.
# PROGRAMS are built before it (end-to-end tests run them), and its tests
# are labelled end_to_end; the others are labelled unit and built by the
# target unit_tests, which is what the sanitizer build builds and runs.
function(soil_test name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "TIMEOUT" "SOURCES;LIBS;PROGRAMS;DEFINITIONS")
  add_executable(${name} ${arg_SOURCES})
  target_link_libraries(${name} PRIVATE ${arg_LIBS} test_support GTest::gtest_main project_options)
  target_compile_definitions(${name} PRIVATE ${arg_DEFINITIONS})
  set(label unit)
  if(arg_PROGRAMS)
    add_dependencies(${name} ${arg_PROGRAMS})
    set(label end_to_end)
  else()
    add_dependencies(unit_tests ${name})
  endif()
  set(properties LABELS ${label})
  if(arg_TIMEOUT)
    # The timeout only catches a runaway; the sanitizers make every run
    # several times slower.
    if(SOILTEMP_SANITIZE)
      math(EXPR arg_TIMEOUT "${arg_TIMEOUT} * 5")
    endif()
    list(APPEND properties TIMEOUT ${arg_TIMEOUT})
  endif()
  gtest_discover_tests(${name} PROPERTIES ${properties})
endfunction()
