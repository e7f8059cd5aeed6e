# The bare SDL program whose first present the game's start-up is set
# against: its own small program, linked with SDL2 alone, so that it loads no
# more than such a program does.
pkg_check_modules(BENCH_VY3_SDL2 REQUIRED IMPORTED_TARGET sdl2)
if(NOT TARGET bench_Vy3Client_bare_present)
  add_executable(bench_Vy3Client_bare_present ${CMAKE_CURRENT_LIST_DIR}/bare/bare_present.cpp)
  target_link_libraries(bench_Vy3Client_bare_present PRIVATE PkgConfig::BENCH_VY3_SDL2)
  set_target_properties(bench_Vy3Client_bare_present PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  if(VY_SANITIZE)
    vy_test_code(bench_Vy3Client_bare_present)
  endif()
  # The world benchmark runs it: built with it (once that target exists).
  cmake_language(DEFER CALL add_dependencies bench_Vy3Client_world bench_Vy3Client_bare_present)
endif()
# Its runs give the copied sample folder the first-run settings the scripts
# that play it use (sample/first-run).
cmake_language(DEFER CALL target_compile_definitions bench_Vy3Client_world PRIVATE
  VY_FIRST_RUN_DIR="${PROJECT_SOURCE_DIR}/sample/first-run")
cmake_language(DEFER CALL target_compile_definitions bench_Vy3Client_addin_stream PRIVATE
  VY_FIRST_RUN_DIR="${PROJECT_SOURCE_DIR}/sample/first-run")
