# Shared build conventions: one call per deliverable.
#
#   vy_deliverable(<Dir>
#     SHARED | MODULE | PROGRAM      what the deliverable is; with none of
#                                    them it has no code of its own and its
#                                    tests link LINK (a folder of tools)
#     [STATIC_CODE]                  SHARED: also keep the code as the static
#                                    library <name>Code, for a program to
#                                    build it in
#     [TARGET <name>]                its target name (default <Dir>)
#     [SOURCES <files...>]           default: every src/**/*.cpp
#     [MAIN <file>]                  PROGRAM: the file with main(); the rest
#                                    is the static library <name>Code
#     [INCLUDE <dirs...>]            public include folders (default include/)
#     [PRIVATE_INCLUDE <dirs...>]    the deliverable's own headers (default src/)
#     [LINK <targets...>]            public link dependencies
#     [LINK_PRIVATE <targets...>]    private link dependencies
#     [TEST_LIBS <targets...>]       what the tests and their helpers link besides
#     [TEST_PREFIX <prefix>])        test program names (default: <dir> lowercased)
#
# It creates:
#   <name>               the shared library, the plug-in (MODULE, symbols
#                        hidden but the exported ones) or the program;
#   <name>Code           the code of a plug-in, a program or a STATIC_CODE
#                        library as a static library (compiled once; the
#                        module or program and the tests link it);
#   <name>_api           MODULE: the interface headers alone, for the code
#                        that loads the plug-in;
#   <Dir>_for_tests      what tests, benchmarks and fuzz targets link: the
#                        code and its private headers;
#   <prefix>_test_support  tests/support/*.cpp (or header-only): shared test
#                        helpers with their own link dependencies; other
#                        deliverables' tests link it and include
#                        "support/<file>.h";
#   <prefix>_<file>      one GoogleTest program per tests/*_test.cpp;
#   fuzz_<Dir>_<file>    one per fuzz/<Dir>/*.cpp (libFuzzer with VY_FUZZ,
#                        otherwise a corpus replay registered as a test);
#                        like the benchmarks, it may include the header-only
#                        helpers of the deliverable's tests as
#                        "support/<file>.h" (built without GoogleTest);
#   bench_<Dir>_<file>   one Google Benchmark program per bench/<Dir>/*.cpp,
#                        with the libraries bench/<Dir>/extra_libs.cmake
#                        appends to VY_BENCH_EXTRA.
#
# Test code (tests, their helpers, corpus replays, and benchmarks in a
# sanitizer build) is compiled with VY_TEST_CODE_FLAGS (default -O0): it only
# drives the product code, which keeps the build type's optimisation, and at
# -O0 a GoogleTest file compiles three to four times faster.

set(VY_EMPTY_SOURCE ${CMAKE_CURRENT_LIST_DIR}/empty.cpp)
set(VY_TEST_CODE_FLAGS "-O0" CACHE STRING "Compile options of test code (tests, their helpers, corpus replays)")

# Compile options of test code; applied per target, after the build type's.
function(vy_test_code target)
  separate_arguments(flags UNIX_COMMAND "${VY_TEST_CODE_FLAGS}")
  if(VY_FUZZ)
    # Only the code under test carries the fuzzers' coverage.
    list(APPEND flags -fno-sanitize=fuzzer-no-link)
  endif()
  target_compile_options(${target} PRIVATE ${flags})
endfunction()

# A shared library or plug-in calls its own functions directly rather than
# through the dynamic linker's symbol lookup (-Bsymbolic-functions): the
# program starts with fewer lookups, and calls inside a library skip the
# procedure linkage table.  Nothing in the project replaces a library's
# function from outside; its data keeps one copy for everyone.
function(vy_bind_own_functions target)
  target_link_options(${target} PRIVATE -Wl,-Bsymbolic-functions)
endfunction()

function(vy_deliverable dir)
  cmake_parse_arguments(A "SHARED;MODULE;PROGRAM;STATIC_CODE" "TARGET;MAIN;TEST_PREFIX"
    "SOURCES;INCLUDE;PRIVATE_INCLUDE;LINK;LINK_PRIVATE;TEST_LIBS" ${ARGN})
  set(name ${dir})
  if(A_TARGET)
    set(name ${A_TARGET})
  endif()
  string(TOLOWER ${dir} prefix)
  if(A_TEST_PREFIX)
    set(prefix ${A_TEST_PREFIX})
  endif()
  if(NOT DEFINED A_SOURCES)
    file(GLOB_RECURSE A_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/src/*.cpp)
  endif()
  if(A_MAIN)
    list(REMOVE_ITEM A_SOURCES ${A_MAIN})
  endif()
  if(NOT DEFINED A_INCLUDE AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/include)
    set(A_INCLUDE ${CMAKE_CURRENT_SOURCE_DIR}/include)
  endif()
  if(NOT DEFINED A_PRIVATE_INCLUDE AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/src)
    set(A_PRIVATE_INCLUDE ${CMAKE_CURRENT_SOURCE_DIR}/src)
  endif()

  if(NOT A_SHARED AND NOT A_MODULE AND NOT A_PROGRAM)
    set(code "")
  elseif(A_SHARED AND NOT A_STATIC_CODE)
    add_library(${name} SHARED ${A_SOURCES})
    vy_bind_own_functions(${name})
    set(code ${name})
  else()
    # The code is compiled once into a static library; a shared library or
    # plug-in takes all of it, the tests and the program only what they use.
    set(code ${name}Code)
    add_library(${code} STATIC ${A_SOURCES})
    if(A_MODULE)
      set_target_properties(${code} PROPERTIES
        CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON)
      add_library(${name}_api INTERFACE)
      target_include_directories(${name}_api INTERFACE ${A_INCLUDE})
      target_link_libraries(${name}_api INTERFACE ${A_LINK})
    endif()
    if(A_MODULE OR A_SHARED)
      if(A_MODULE)
        add_library(${name} MODULE ${VY_EMPTY_SOURCE})
      else()
        add_library(${name} SHARED ${VY_EMPTY_SOURCE})
      endif()
      target_link_libraries(${name} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${code}>" PUBLIC ${A_LINK})
      target_include_directories(${name} PUBLIC ${A_INCLUDE})
      vy_bind_own_functions(${name})
    elseif(A_MAIN AND EXISTS ${A_MAIN})
      add_executable(${name} ${A_MAIN})
      target_include_directories(${name} PRIVATE ${A_PRIVATE_INCLUDE})
      target_link_libraries(${name} PRIVATE ${code})
    endif()
  endif()
  if(code)
    target_include_directories(${code} PUBLIC ${A_INCLUDE} PRIVATE ${A_PRIVATE_INCLUDE})
    target_link_libraries(${code} PUBLIC ${A_LINK} PRIVATE ${A_LINK_PRIVATE})
  endif()

  add_library(${dir}_for_tests INTERFACE)
  target_link_libraries(${dir}_for_tests INTERFACE ${code} ${A_LINK})
  target_include_directories(${dir}_for_tests INTERFACE ${A_PRIVATE_INCLUDE})

  vy_add_tests(PREFIX ${prefix} LIBS ${dir}_for_tests ${A_TEST_LIBS})
  vy_add_fuzz_targets(${dir})
  vy_add_benchmarks(${dir})
  set_property(GLOBAL APPEND PROPERTY VY_DELIVERABLES ${dir})
endfunction()

# Tests run headless wherever they are started: a desktop's display would
# bring up its session services (their libraries keep memory to the end,
# which the leak checker reports) and could show the tests' windows.
set(VY_TEST_NO_DISPLAY "DISPLAY=unset:;WAYLAND_DISPLAY=unset:" CACHE INTERNAL "")

# vy_add_tests(PREFIX <name> LIBS <targets...>)
# Every tests/*_test.cpp beside the calling CMakeLists.txt becomes one test
# program <name>_<file> registered with CTest.  Tests run headless (SDL dummy
# drivers, null platform backend) in a scratch folder of their own inside the
# build tree, never in the source tree.
function(vy_add_tests)
  if(NOT VY_TESTS)
    return()
  endif()
  cmake_parse_arguments(A "" "PREFIX" "LIBS" ${ARGN})
  set(tdir ${CMAKE_CURRENT_SOURCE_DIR}/tests)
  file(GLOB tests CONFIGURE_DEPENDS ${tdir}/*_test.cpp)
  file(GLOB support_src CONFIGURE_DEPENDS ${tdir}/support/*.cpp)
  set(defs VY_TEST_DATA_DIR="${tdir}/data" VY_BIN_DIR="${CMAKE_BINARY_DIR}/bin")

  # Shared test helpers are compiled once and linked into every test program
  # of the deliverable, and of any other deliverable that links the target.
  set(support "")
  if(IS_DIRECTORY ${tdir}/support)
    set(support ${A_PREFIX}_test_support)
    if(support_src)
      add_library(${support} STATIC ${support_src})
      target_link_libraries(${support} PUBLIC ${A_LIBS} vy_gtest)
      target_include_directories(${support} PUBLIC ${tdir})
      target_compile_definitions(${support} PRIVATE ${defs})
      vy_test_code(${support})
    else()
      add_library(${support} INTERFACE)
      target_link_libraries(${support} INTERFACE ${A_LIBS} vy_gtest)
      target_include_directories(${support} INTERFACE ${tdir})
    endif()
  endif()

  foreach(src ${tests})
    get_filename_component(stem ${src} NAME_WE)
    set(t ${A_PREFIX}_${stem})
    add_executable(${t} ${src})
    target_link_libraries(${t} PRIVATE ${support} ${A_LIBS} vy_gtest_main)
    target_include_directories(${t} PRIVATE ${tdir})
    target_compile_definitions(${t} PRIVATE ${defs})
    vy_test_code(${t})
    vy_use_gtest_pch(${t})
    set_target_properties(${t} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    set(work ${CMAKE_BINARY_DIR}/testwork/${t})
    file(MAKE_DIRECTORY ${work})
    add_test(NAME ${t} COMMAND ${t} WORKING_DIRECTORY ${work})
    set_tests_properties(${t} PROPERTIES
      ENVIRONMENT "SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy;VY_PLATFORM=null;VY_TEST_WORK=${work}"
      ENVIRONMENT_MODIFICATION "${VY_TEST_NO_DISPLAY}"
      TIMEOUT 300)
  endforeach()
endfunction()

# GoogleTest, and its precompiled header shared by every test program.
function(vy_setup_gtest)
  if(NOT VY_TESTS)
    return()
  endif()
  add_library(vy_gtest INTERFACE)
  target_link_libraries(vy_gtest INTERFACE GTest::gtest GTest::gmock Threads::Threads)
  add_library(vy_gtest_main INTERFACE)
  target_link_libraries(vy_gtest_main INTERFACE vy_gtest GTest::gtest_main)
  if(VY_GTEST_PCH)
    # The header is compiled once, by an empty test program with the flags of
    # test code, and every test program reuses it.
    add_executable(vy_gtest_pch ${VY_EMPTY_SOURCE})
    target_link_libraries(vy_gtest_pch PRIVATE vy_gtest_main)
    target_precompile_headers(vy_gtest_pch PRIVATE <gtest/gtest.h> <gmock/gmock.h>)
    vy_test_code(vy_gtest_pch)
  endif()
endfunction()

function(vy_use_gtest_pch target)
  if(VY_GTEST_PCH)
    target_precompile_headers(${target} REUSE_FROM vy_gtest_pch)
  endif()
endfunction()

# Every fuzz/<Dir>/*.cpp defines LLVMFuzzerTestOneInput and links with
# <Dir>_for_tests.  Its seed corpus is fuzz/<Dir>/corpus/<file name>/.  With
# VY_FUZZ (clang) each becomes a libFuzzer program (with VY_TESTS its seeds
# are also run once as a test); otherwise each is linked
# with a small driver that replays its corpus, registered as a test.
function(vy_add_fuzz_targets dir)
  set(fdir ${PROJECT_SOURCE_DIR}/fuzz/${dir})
  file(GLOB srcs CONFIGURE_DEPENDS ${fdir}/*.cpp)
  foreach(src ${srcs})
    get_filename_component(stem ${src} NAME_WE)
    set(t fuzz_${dir}_${stem})
    if(VY_FUZZ)
      add_executable(${t} ${src})
      target_link_options(${t} PRIVATE -fsanitize=fuzzer)
      if(VY_TESTS AND IS_DIRECTORY ${fdir}/corpus/${stem})
        # Each seed once, nothing written (-runs=0 makes no new inputs).
        add_test(NAME ${t}_corpus COMMAND ${t} -runs=0 ${fdir}/corpus/${stem})
      endif()
    elseif(VY_TESTS)
      if(NOT TARGET vy_fuzz_replay)
        # The replay driver is compiled once for every target.
        add_library(vy_fuzz_replay STATIC ${PROJECT_SOURCE_DIR}/fuzz/replay_main.cpp)
        vy_test_code(vy_fuzz_replay)
      endif()
      add_executable(${t} ${src})
      target_link_libraries(${t} PRIVATE vy_fuzz_replay)
      vy_test_code(${t})
      add_test(NAME ${t}_corpus COMMAND ${t} ${fdir}/corpus/${stem})
    else()
      continue()
    endif()
    target_link_libraries(${t} PRIVATE ${dir}_for_tests Threads::Threads)
    # Header-only helpers of the deliverable's tests: "support/<file>.h".
    target_include_directories(${t} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tests)
    set_target_properties(${t} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  endforeach()
endfunction()

# Every bench/<Dir>/*.cpp becomes one Google Benchmark program (built by the
# test command, never run by it).
function(vy_add_benchmarks dir)
  if(NOT VY_BENCH)
    return()
  endif()
  set(bdir ${PROJECT_SOURCE_DIR}/bench/${dir})
  file(GLOB srcs CONFIGURE_DEPENDS ${bdir}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  set(VY_BENCH_EXTRA "")
  if(EXISTS ${bdir}/extra_libs.cmake)
    include(${bdir}/extra_libs.cmake)
  endif()
  foreach(src ${srcs})
    get_filename_component(stem ${src} NAME_WE)
    set(t bench_${dir}_${stem})
    add_executable(${t} ${src})
    target_link_libraries(${t} PRIVATE ${dir}_for_tests benchmark::benchmark Threads::Threads ${VY_BENCH_EXTRA})
    # Header-only helpers of the deliverable's tests: "support/<file>.h".
    target_include_directories(${t} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tests)
    if(VY_SANITIZE)
      # Only built to show that it still compiles; its numbers mean nothing.
      vy_test_code(${t})
    endif()
    set_target_properties(${t} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  endforeach()
endfunction()
