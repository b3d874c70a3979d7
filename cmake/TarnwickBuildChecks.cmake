# Two checks on the build itself, each a cache option:
#
# TARNWICK_WERROR: a warning in Tarnwick's own code (every target of this
# project; GoogleTest is found prebuilt and is not compiled here) is an
# error. Off by default, so that a newer compiler's new warning does not
# stop a user's build; scripts/test.sh turns it on under CI.
#
# TARNWICK_SANITIZE: AddressSanitizer and UndefinedBehaviorSanitizer in
# every target, stopping at the first error. The `sanitize` preset is a
# Debug build: unoptimised it compiles in a quarter of the time, and its
# tests still take seconds. Its test preset has the sanitizers abort
# (status 134, never the 1 or 2 a test may expect of tarnwick), and lets
# ASan's runtime come after the readdir shim that tests/native preloads
# (verify_asan_link_order=0). It leaves out the cases labelled no-sanitize
# (see tests/native), and the packaging tests: the packages are made of
# the plain build.
#
# TARNWICK_SANITIZE_THREAD: ThreadSanitizer instead (the two cannot be
# combined), for the pieces that run on several threads: the deletion
# workers and the held entries of each file system. The `tsan` preset
# builds and runs those tests only.
option(TARNWICK_WERROR "Treat compiler warnings in Tarnwick's own code as errors" OFF)
option(TARNWICK_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(TARNWICK_SANITIZE_THREAD "Build with ThreadSanitizer" OFF)

if(TARNWICK_WERROR)
  if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    add_compile_options(-Werror)
  else()
    message(FATAL_ERROR "TARNWICK_WERROR: no -Werror known for ${CMAKE_CXX_COMPILER_ID}")
  endif()
endif()

if(TARNWICK_SANITIZE)
  if(WIN32 OR NOT CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    message(FATAL_ERROR "TARNWICK_SANITIZE needs a native GCC or Clang build")
  endif()
  # -fno-sanitize-recover: undefined behaviour ends the program as an
  # address error does, instead of a line on standard error that a test
  # could pass over.
  set(tarnwick_sanitize_flags -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_compile_options(${tarnwick_sanitize_flags})
  add_link_options(${tarnwick_sanitize_flags})
  # GCC 12 warns, under the sanitizers' instrumentation only, that a member
  # inside libstdc++'s <regex> "may be used uninitialized" (in the tests
  # that match lines with std::regex). The plain builds keep the warning.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options(-Wno-maybe-uninitialized)
  endif()
endif()

if(TARNWICK_SANITIZE_THREAD)
  if(WIN32 OR TARNWICK_SANITIZE OR NOT CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    message(FATAL_ERROR "TARNWICK_SANITIZE_THREAD needs a native GCC or Clang build without TARNWICK_SANITIZE")
  endif()
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()
