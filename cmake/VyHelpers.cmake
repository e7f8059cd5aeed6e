# Shared build conventions.
#
# Each deliverable folder <Dir> defines the target named by its folder's last
# component with "_for_tests" appended (for example Engine_for_tests): an
# interface target that tests, benchmarks and fuzz targets link to reach the
# deliverable's code (for plug-ins, the object library behind the module).

# vy_add_tests(PREFIX <name> LIBS <targets...>)
# Every tests/*_test.cpp beside the calling CMakeLists.txt becomes one test
# program <name>_<file> registered with CTest.  Tests run headless (SDL dummy
# drivers) in a scratch folder inside the build tree, never in the source tree.
function(vy_add_tests)
  if(NOT VY_TESTS)
    return()
  endif()
  cmake_parse_arguments(A "" "PREFIX" "LIBS" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*_test.cpp)
  file(GLOB support CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/support/*.cpp)
  # Shared test helpers are compiled once and linked into every test program.
  set(support_lib "")
  if(support)
    set(support_lib ${A_PREFIX}_test_support)
    add_library(${support_lib} STATIC ${support})
    target_link_libraries(${support_lib} PUBLIC ${A_LIBS} GTest::gtest GTest::gmock Threads::Threads)
    target_include_directories(${support_lib} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/tests)
    target_compile_definitions(${support_lib} PUBLIC
      VY_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/tests/data"
      VY_BIN_DIR="${CMAKE_BINARY_DIR}/bin")
  endif()
  foreach(src ${tests})
    get_filename_component(stem ${src} NAME_WE)
    set(t ${A_PREFIX}_${stem})
    add_executable(${t} ${src})
    target_link_libraries(${t} PRIVATE ${support_lib} ${A_LIBS} GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads)
    target_include_directories(${t} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tests)
    target_compile_definitions(${t} PRIVATE
      VY_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/tests/data"
      VY_BIN_DIR="${CMAKE_BINARY_DIR}/bin")
    set_target_properties(${t} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    set(work ${CMAKE_BINARY_DIR}/testwork/${t})
    file(MAKE_DIRECTORY ${work})
    add_test(NAME ${t} COMMAND ${t} WORKING_DIRECTORY ${work})
    set_tests_properties(${t} PROPERTIES
      ENVIRONMENT "SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy;VY_PLATFORM=null;VY_TEST_WORK=${work}"
      TIMEOUT 300)
  endforeach()
endfunction()
