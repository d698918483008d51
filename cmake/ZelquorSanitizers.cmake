# Build-wide instrumentation for the check build (`make check`, folder build-check).
#
# ZELQUOR_SANITIZE compiles and links everything with AddressSanitizer and
# UndefinedBehaviorSanitizer; UBSan findings abort (no recovery), so a finding fails its test.
# ZELQUOR_FUZZ (clang only) adds libFuzzer's coverage instrumentation to every object and builds
# the fuzz targets under tests/fuzz; it implies the sanitizers, as libFuzzer finds faults
# through them.

option(ZELQUOR_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(ZELQUOR_FUZZ "Build the libFuzzer targets (clang only; implies ZELQUOR_SANITIZE)" OFF)

if(ZELQUOR_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "ZELQUOR_FUZZ needs clang (configure with CC=clang CXX=clang++)")
  endif()
  set(ZELQUOR_SANITIZE ON CACHE BOOL "" FORCE)
endif()

if(ZELQUOR_SANITIZE)
  set(_zelquor_sanitizers -fsanitize=address,undefined -fno-sanitize-recover=undefined)
  add_compile_options(${_zelquor_sanitizers} -fno-omit-frame-pointer)
  add_link_options(${_zelquor_sanitizers})
endif()

if(ZELQUOR_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
