# One static library per source folder: every .cpp in the folder belongs to
# it, so adding a module is adding its .h/.cpp pair.
function(game_library name)
  cmake_parse_arguments(ARG "" "" "DIRS;DEPS;EXCLUDE" ${ARGN})
  set(sources)
  foreach(dir IN LISTS ARG_DIRS)
    file(GLOB found CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp)
    list(APPEND sources ${found})
  endforeach()
  foreach(ex IN LISTS ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${ex}")
  endforeach()
  if(NOT sources)
    # A folder whose first module has not landed yet.
    set(sources ${PROJECT_BINARY_DIR}/empty_${name}.cpp)
    file(WRITE ${sources} "")
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

# One test program per test folder; every test runs in its own process
# (process-wide state such as the exit chain's running flag is set once).
# A program's tests carry the label "threads", and the program belongs to
# the target threaded_tests (what the thread-sanitizer build makes), unless
# it is marked SINGLE_THREADED: nothing it tests starts a thread.
function(game_test name)
  cmake_parse_arguments(ARG "SINGLE_THREADED" "" "DIRS;DEPS;SOURCES" ${ARGN})
  set(sources)
  foreach(dir IN LISTS ARG_DIRS)
    file(GLOB found CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp)
    list(APPEND sources ${found})
  endforeach()
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  # test_support holds the shared main.
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} test_support GTest::gtest GTest::gmock)
  target_compile_definitions(${name} PRIVATE
    GAME_BINARY_DIR="${PROJECT_BINARY_DIR}"
    GAME_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  if(GAME_TEST_PCH)
    # The test framework's headers cost more to read than most tests to compile.
    target_precompile_headers(${name} PRIVATE <gtest/gtest.h> <gmock/gmock.h>)
  endif()
  if(ARG_SINGLE_THREADED)
    set(labels single_threaded)
  else()
    set(labels threads)
    if(NOT TARGET threaded_tests)
      add_custom_target(threaded_tests)
    endif()
    add_dependencies(threaded_tests ${name})
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "GAME_TEST=1" LABELS "${labels}")
endfunction()
