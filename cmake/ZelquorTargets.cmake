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

# zelquor_qtest(<target> SOURCES ... DEPS ...): a QtTest binary run offscreen.
function(zelquor_qtest target)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  zelquor_executable(${target} SOURCES ${ARG_SOURCES} DEPS ${ARG_DEPS} Qt6::Test)
  add_test(NAME ${target} COMMAND ${target})
  set_tests_properties(${target} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()

# zelquor_benchmark(<target> SOURCES ... DEPS ...): never part of ctest.
function(zelquor_benchmark target)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  zelquor_executable(${target} SOURCES ${ARG_SOURCES} DEPS ${ARG_DEPS} benchmark::benchmark)
endfunction()
