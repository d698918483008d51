# Helpers that keep every folder's CMakeLists short and alike.
# Includes are written from the repository root: #include "common/text/gbk.h".

set(ZELQUOR_WARNINGS -Wall -Wextra -Wno-missing-field-initializers)

# zelquor_library(<target> SOURCES ... DEPS ...)
function(zelquor_library target)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${target} STATIC ${ARG_SOURCES})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_options(${target} PRIVATE ${ZELQUOR_WARNINGS})
  target_link_libraries(${target} PUBLIC ${ARG_DEPS})
endfunction()

# zelquor_executable(<target> SOURCES ... DEPS ...)
function(zelquor_executable target)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_options(${target} PRIVATE ${ZELQUOR_WARNINGS})
  target_link_libraries(${target} PRIVATE ${ARG_DEPS})
endfunction()

# zelquor_gtest(<target> SOURCES ... DEPS ...): a GoogleTest binary registered as one CTest test.
function(zelquor_gtest target)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  zelquor_executable(${target} SOURCES ${ARG_SOURCES} DEPS ${ARG_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
  add_test(NAME ${target} COMMAND ${target})
  set_tests_properties(${target} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()

# zelquor_qtest(<target> SOURCES ... DEPS ...): a QtTest binary run offscreen, on a desktop-sized
# screen (the plugin's own is 800 x 800, too small for the main window, which keeps on screen).
function(zelquor_qtest target)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  zelquor_executable(${target} SOURCES ${ARG_SOURCES} DEPS ${ARG_DEPS} Qt6::Test)
  add_test(NAME ${target} COMMAND ${target})
  set_tests_properties(${target} PROPERTIES ENVIRONMENT
    "QT_QPA_PLATFORM=offscreen:configfile=${PROJECT_SOURCE_DIR}/tests/support/offscreen_desktop.json")
endfunction()

# zelquor_benchmark(<target> SOURCES ... DEPS ...): never part of ctest.
function(zelquor_benchmark target)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  zelquor_executable(${target} SOURCES ${ARG_SOURCES} DEPS ${ARG_DEPS} benchmark::benchmark)
endfunction()

# zelquor_fuzz_target(<name> SOURCES ... DEPS ...): the libFuzzer target fuzz_<name>, built only
# in a ZELQUOR_FUZZ build (`make check`). Its seed corpus is tests/fuzz/corpus/<name>/ (it must
# exist: scripts/run-fuzzers finds the targets through these folders) and its dictionary, when the
# input has keywords, tests/fuzz/<name>.dict. CTest replays the seed corpus once, so a seed that
# once crashed stays a test; scripts/run-fuzzers fuzzes from it for a fixed time.
function(zelquor_fuzz_target name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  set(corpus ${PROJECT_SOURCE_DIR}/tests/fuzz/corpus/${name})
  if(NOT IS_DIRECTORY ${corpus})
    message(FATAL_ERROR "fuzz target ${name} has no seed corpus folder ${corpus}")
  endif()
  zelquor_executable(fuzz_${name} SOURCES ${ARG_SOURCES} DEPS ${ARG_DEPS})
  target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
  # -runs=0 executes every seed once and mutates nothing.
  add_test(NAME fuzz_${name}_seeds COMMAND fuzz_${name} -runs=0 ${corpus})
  set_tests_properties(fuzz_${name}_seeds PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
