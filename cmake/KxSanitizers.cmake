# Instrumented builds, each in its own build folder:
#   KX_SANITIZE         AddressSanitizer and UndefinedBehaviorSanitizer over everything
#                       (scripts/test.sh --sanitize, with clang: its UBSan also checks enum loads)
#   KX_SANITIZE_THREAD  ThreadSanitizer over everything (scripts/test.sh --tsan, clang)
#   KX_BUILD_FUZZ       libFuzzer targets in tests/fuzz, clang only (scripts/fuzz.sh)
option(KX_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(KX_SANITIZE_THREAD "Build with ThreadSanitizer" OFF)
option(KX_BUILD_FUZZ "Build the libFuzzer targets (clang)" OFF)

if(KX_SANITIZE_THREAD AND (KX_SANITIZE OR KX_BUILD_FUZZ))
  message(FATAL_ERROR "KX_SANITIZE_THREAD goes in a build folder of its own")
endif()

if(KX_SANITIZE OR KX_BUILD_FUZZ)
  # Undefined behaviour stops the test like a crash, so a finding cannot scroll by unseen.
  set(kx_sanitize_flags -fsanitize=address,undefined -fno-sanitize-recover=all
      -fno-omit-frame-pointer)
  add_compile_options(${kx_sanitize_flags})
  add_link_options(-fsanitize=address,undefined)
endif()

if(KX_SANITIZE_THREAD)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "KX_SANITIZE_THREAD is built with clang; configure with CXX=clang++-14")
  endif()
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

if(KX_BUILD_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "KX_BUILD_FUZZ needs clang (libFuzzer); configure with CXX=clang++-14")
  endif()
  # Coverage feedback for every library the targets call; the targets link the fuzzer's main.
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
