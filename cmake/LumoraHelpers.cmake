# Helpers shared by every folder: one static library per folder of src/, one helper per test.

# lumora_add_library(<name> [DIRS <folders...>] [DEPS <targets...>])
# Builds a static library from every .cpp and .h in the given folders (relative to the calling
# folder; the calling folder itself when none are given), so adding a file needs no edit here.
function(lumora_add_library name)
  cmake_parse_arguments(ARG "" "" "DIRS;DEPS" ${ARGN})
  if(NOT ARG_DIRS)
    set(ARG_DIRS ".")
  endif()
  set(sources "")
  foreach(dir IN LISTS ARG_DIRS)
    file(GLOB found CONFIGURE_DEPENDS
         "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.h")
    list(APPEND sources ${found})
  endforeach()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}/src")
  target_compile_definitions(${name} PUBLIC QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII
                                            QT_NO_URL_CAST_FROM_STRING)
  target_compile_options(${name} PRIVATE -Wall -Wextra)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

# lumora_add_test(<name> [SERVER] SOURCES <files...> LIBS <targets...>)
# SERVER: the program's tests talk to the private PostgreSQL test server, which CTest starts
# before them (fixture lumora_pg, tests/CMakeLists.txt).
# One GoogleTest program, run by CTest with the offscreen platform. Tests are listed when CTest
# runs (not at build time) so that a broken test program shows up as a failed test.
function(lumora_add_test name)
  cmake_parse_arguments(ARG "SERVER" "" "SOURCES;LIBS" ${ARGN})
  set(fixture "")
  if(ARG_SERVER)
    set(fixture FIXTURES_REQUIRED lumora_pg)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE lumora_test_support ${ARG_LIBS} GTest::gtest Qt6::Test)
  # The installed folders the build staged, for tests that read installed content. Given as a
  # definition: a list-valued ENVIRONMENT does not survive test discovery.
  target_compile_definitions(${name} PRIVATE LUMORA_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}"
                                             LUMORA_STAGE_DIR="${LUMORA_STAGE_DIR}")
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
               TIMEOUT 300 ${fixture})
endfunction()
