# Shared build settings and the helpers every folder uses.

set(KOVRA_WARNINGS -Wall -Wextra -Werror -Wno-unused-parameter)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # GCC 12 at -O3 reports false -Wrestrict inside std::string.
  list(APPEND KOVRA_WARNINGS -Wno-restrict)
endif()

add_library(kovra_options INTERFACE)
target_compile_options(kovra_options INTERFACE ${KOVRA_WARNINGS})
target_include_directories(kovra_options INTERFACE ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR})

if(KOVRA_SANITIZE)
  target_compile_options(kovra_options INTERFACE -fsanitize=address,undefined
                                                 -fno-sanitize-recover=undefined
                                                 -fno-omit-frame-pointer)
  target_link_options(kovra_options INTERFACE -fsanitize=address,undefined)
  # The sanitizers' records of their checks hold millions of pointers: a position-independent
  # program relocates them all whenever it starts, about half a second of CPU for each test that
  # ctest starts. Programs of this build load at a fixed address instead.
  target_link_options(kovra_options INTERFACE
                      $<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:-no-pie>)
endif()
if(KOVRA_TSAN)
  target_compile_options(kovra_options INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
  target_link_options(kovra_options INTERFACE -fsanitize=thread)
endif()

# KOVRA_LINKER=lld (or gold): the linker the compiler driver uses (-fuse-ld); empty: its default.
set(KOVRA_LINKER "" CACHE STRING "Linker for -fuse-ld (e.g. lld); empty for the compiler's default")
if(KOVRA_LINKER)
  target_link_options(kovra_options INTERFACE -fuse-ld=${KOVRA_LINKER})
endif()

find_package(Threads REQUIRED)
target_link_libraries(kovra_options INTERFACE Threads::Threads)

# kovra_library(<name> [DEPS <targets...>] [SOURCES <extra...>] [TEST_PROPERTIES <prop value...>])
# One static library from every .cpp and .c in the calling folder; its tests (tests/*_test.cpp)
# become one test program registered with CTest, each test with the given properties.
function(kovra_library name)
  cmake_parse_arguments(A "" "" "DEPS;SOURCES;TEST_DEPS;TEST_PROPERTIES" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  if(NOT srcs AND NOT A_SOURCES)
    set(stub ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp)
    file(WRITE ${stub} "// ${name} has no sources yet\n")
    set(srcs ${stub})
  endif()
  add_library(${name} STATIC ${srcs} ${A_SOURCES})
  target_link_libraries(${name} PUBLIC kovra_options ${A_DEPS})
  kovra_tests(${name} DEPS ${name} ${A_TEST_DEPS} PROPERTIES ${A_TEST_PROPERTIES})
endfunction()

# kovra_tests(<name> DEPS <targets...> [PROPERTIES <prop value...>]): tests/*_test.cpp of the
# calling folder as <name>_tests.
function(kovra_tests name)
  cmake_parse_arguments(A "" "" "DEPS;PROPERTIES" ${ARGN})
  if(NOT KOVRA_TESTS)
    return()
  endif()
  file(GLOB tsrcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  if(NOT tsrcs)
    return()
  endif()
  add_executable(${name}_tests ${tsrcs} ${PROJECT_SOURCE_DIR}/platform/testing/scratch.cpp)
  target_link_libraries(${name}_tests PRIVATE ${A_DEPS} kovra_options GTest::gtest GTest::gmock
                                              GTest::gtest_main)
  target_compile_definitions(${name}_tests PRIVATE
                             KOVRA_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
                             KOVRA_BINARY_DIR="${PROJECT_BINARY_DIR}")
  # A few shards per program rather than a process per test: starting a sanitizer program costs
  # more than most of its tests, and the tests that wait out an agent's time-out overlap across
  # shards. Each test file adds a shard; gtest deals the tests out among them. A shard may wait
  # its turn at the agent's rpcbind registration behind a test that watches an agent for minutes,
  # so its limit only stops a hang.
  list(LENGTH tsrcs shards)
  math(EXPR last "${shards} - 1")
  foreach(i RANGE ${last})
    add_test(NAME ${name}_tests/${i} COMMAND ${name}_tests)
    set_tests_properties(${name}_tests/${i} PROPERTIES TIMEOUT 1200 ${A_PROPERTIES}
      ENVIRONMENT_MODIFICATION "GTEST_TOTAL_SHARDS=set:${shards};GTEST_SHARD_INDEX=set:${i}")
  endforeach()
endfunction()

# kovra_fuzzer(<name> <source> DEPS <targets...>): a libFuzzer target, built only with KOVRA_FUZZ.
# Target kovra_fuzzers builds every one of them and only what they need.
function(kovra_fuzzer name src)
  cmake_parse_arguments(A "" "" "DEPS" ${ARGN})
  if(NOT KOVRA_FUZZ)
    return()
  endif()
  add_executable(${name} ${src})
  if(NOT TARGET kovra_fuzzers)
    add_custom_target(kovra_fuzzers)
  endif()
  add_dependencies(kovra_fuzzers ${name})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE ${A_DEPS} kovra_options)
endfunction()

if(KOVRA_FUZZ)
  target_compile_options(kovra_options INTERFACE -fsanitize=fuzzer-no-link)
endif()
