# Shared build settings and the helpers every folder uses.

set(KOVRA_WARNINGS -Wall -Wextra -Werror -Wno-unused-parameter)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # GCC 12 at -O3 reports false -Wrestrict inside std::string, and false -Wstringop-overflow and
  # -Warray-bounds there too once the string header comes precompiled.
  list(APPEND KOVRA_WARNINGS -Wno-restrict)
  if(CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    list(APPEND KOVRA_WARNINGS -Wno-stringop-overflow -Wno-array-bounds)
  endif()
elseif(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  # The views hide their layout interface's overloads on purpose (another argument type), which
  # GCC's -Wall does not report either.
  list(APPEND KOVRA_WARNINGS -Wno-overloaded-virtual)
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

# KOVRA_HARDEN: hardened as Debian builds its packages (dpkg-buildflags with hardening=+all, as
# amd64 has it from Debian 13 on): checked string and memory functions, stack protector, stack
# clash probes, control-flow protection (indirect branch targets marked, shadow stack allowed),
# read-only relocations bound at start, position-independent programs. The package is built so (scripts/package), since snmpd loads the
# module while still root. The checkout's folder is mapped away as well, so that neither the
# messages nor the binaries name the folder the program was built in.
option(KOVRA_HARDEN "Harden the programs and the module as Debian's packages are" OFF)
if(KOVRA_HARDEN AND (KOVRA_SANITIZE OR KOVRA_TSAN OR KOVRA_FUZZ))
  message(FATAL_ERROR "KOVRA_HARDEN is for the optimised build that is packaged, not with the "
                      "sanitizers or the fuzz targets")
endif()
if(KOVRA_HARDEN)
  target_compile_definitions(kovra_options INTERFACE _FORTIFY_SOURCE=2)
  set(KOVRA_HARDEN_COMPILE -fstack-protector-strong -fstack-clash-protection -Wformat
                           -Werror=format-security -ffile-prefix-map=${PROJECT_SOURCE_DIR}=.)
  if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|i.86)$")
    list(APPEND KOVRA_HARDEN_COMPILE -fcf-protection)
  endif()
  string(FIND "${PROJECT_BINARY_DIR}/" "${PROJECT_SOURCE_DIR}/" binary_in_source)
  if(NOT binary_in_source EQUAL 0)
    list(APPEND KOVRA_HARDEN_COMPILE -ffile-prefix-map=${PROJECT_BINARY_DIR}=build)
  endif()
  set(KOVRA_HARDEN_LINK -Wl,-z,relro -Wl,-z,now)
  if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|i.86)$")
    # The C library's start files of Debian 12 (crt1.o, crti.o, crtn.o) carry no control-flow
    # marks, which would drop the mark of every program and of the module although all of the
    # project's own code has it; their code is only entered directly or from the loader. The
    # output is marked all the same (lld warns for each start file while doing so).
    if(KOVRA_LINKER STREQUAL "lld")
      list(APPEND KOVRA_HARDEN_LINK -Wl,-z,force-ibt -Wl,-z,shstk)
    else()
      list(APPEND KOVRA_HARDEN_LINK -Wl,-z,ibt -Wl,-z,shstk)
    endif()
  endif()
  target_compile_options(kovra_options INTERFACE ${KOVRA_HARDEN_COMPILE})
  target_link_options(kovra_options INTERFACE ${KOVRA_HARDEN_LINK})
  include(CheckPIESupported)
  check_pie_supported()
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
endif()

# KOVRA_LINKER=lld (or gold): the linker the compiler driver uses (-fuse-ld); empty: its default.
set(KOVRA_LINKER "" CACHE STRING "Linker for -fuse-ld (e.g. lld); empty for the compiler's default")
if(KOVRA_LINKER)
  target_link_options(kovra_options INTERFACE -fuse-ld=${KOVRA_LINKER})
endif()

find_package(Threads REQUIRED)
target_link_libraries(kovra_options INTERFACE Threads::Threads)

# Precompiled headers. Most of a source's compile time is the standard library's, GoogleTest's and
# Qt's headers, read anew for each of the few hundred sources in each build: each target reads them
# once. Only headers from outside the project go in, so that a source still needs its own includes
# of the project's headers; Qt's go only to the Qt targets.
option(KOVRA_PCH "Precompile the standard, GoogleTest and Qt headers" ON)
set(KOVRA_PCH_STD <algorithm> <array> <atomic> <chrono> <cstddef> <cstdint> <cstdlib> <cstring>
    <deque> <filesystem> <fstream> <functional> <map> <memory> <mutex> <optional> <set> <sstream>
    <string> <string_view> <thread> <unordered_map> <utility> <vector>)
set(KOVRA_PCH_TEST <gtest/gtest.h> <gmock/gmock.h>)
set(KOVRA_PCH_QT <QApplication> <QComboBox> <QDialog> <QLabel> <QLineEdit> <QListWidget>
    <QMessageBox> <QPainter> <QPushButton> <QTimer> <QWidget>)

# kovra_precompile(<target> [TEST] [QT]): the standard headers, with TEST GoogleTest's, with QT
# the Qt widgets most sources use, precompiled for the target's C++ sources. The first target of
# each kind compiles them; the later ones of its kind, whose flags are the same as far as the
# headers can tell, reuse its compile.
function(kovra_precompile target)
  cmake_parse_arguments(A "TEST;QT" "" "" ${ARGN})
  if(NOT KOVRA_PCH)
    return()
  endif()
  set(headers ${KOVRA_PCH_STD})
  set(kind std)
  if(A_TEST)
    list(APPEND headers ${KOVRA_PCH_TEST})
    string(APPEND kind _test)
  endif()
  if(A_QT)
    list(APPEND headers ${KOVRA_PCH_QT})
    string(APPEND kind _qt)
    # Qt's headers now come first in every source of the target, and with them its keyword macros,
    # which would swallow the agent's wire field named slots. The project uses none of them.
    target_compile_definitions(${target} PRIVATE QT_NO_KEYWORDS)
  endif()
  # A Qt test program is told its own folders (QT_TESTCASE_BUILDDIR), which a compile of the
  # headers records: each compiles its own.
  get_property(host GLOBAL PROPERTY KOVRA_PCH_${kind})
  if(host AND NOT kind STREQUAL "std_test_qt")
    target_precompile_headers(${target} REUSE_FROM ${host})
    return()
  endif()
  set_property(GLOBAL PROPERTY KOVRA_PCH_${kind} ${target})
  target_precompile_headers(${target} PRIVATE ${headers})
endfunction()

# kovra_library(<name> [DEPS <targets...>] [ROOMS <folders...>] [SOURCES <extra...>]
#               [TEST_PROPERTIES <prop value...>])
# One static library from every .cpp and .c in the calling folder and in its rooms (sub-folders
# by concern, named relative to it); its tests (tests/*_test.cpp of the calling folder) become one
# test program registered with CTest, each test with the given properties.
function(kovra_library name)
  cmake_parse_arguments(A "" "" "DEPS;ROOMS;SOURCES;TEST_DEPS;TEST_PROPERTIES" ${ARGN})
  set(globs ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  foreach(room ${A_ROOMS})
    list(APPEND globs ${CMAKE_CURRENT_SOURCE_DIR}/${room}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/${room}/*.c)
  endforeach()
  file(GLOB srcs CONFIGURE_DEPENDS ${globs})
  if(NOT srcs AND NOT A_SOURCES)
    set(stub ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp)
    file(WRITE ${stub} "// ${name} has no sources yet\n")
    set(srcs ${stub})
  endif()
  add_library(${name} STATIC ${srcs} ${A_SOURCES})
  # The precompiled headers are C++ headers: a C source keeps its plain compile.
  foreach(src ${srcs} ${A_SOURCES})
    if(src MATCHES "\\.c$")
      set_source_files_properties(${src} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    endif()
  endforeach()
  target_link_libraries(${name} PUBLIC kovra_options ${A_DEPS})
  set(qt)
  if("Qt6::Widgets" IN_LIST A_DEPS)
    set(qt QT)
  endif()
  kovra_precompile(${name} ${qt})
  kovra_tests(${name} DEPS ${name} ${A_TEST_DEPS} PROPERTIES ${A_TEST_PROPERTIES} ${qt})
endfunction()

# A test program's files are compiled in batches of eight (one compile reads the headers for all
# of them), except these, whose helpers share a name with those of a file batched before them.
option(KOVRA_UNITY_TESTS "Compile the test files in batches" ON)
set(KOVRA_UNITY_ALONE
    agent/tests/callpipe_test.cpp
    app/tests/appwin_test.cpp
    app/tests/prefwins_test.cpp
    app/tests/setfiles_test.cpp
    app/tests/setprefs_test.cpp
    app/tests/setwins_test.cpp
    canvas/tests/liveround_test.cpp
    core/tests/connseq_test.cpp
    core/tests/llattrs_test.cpp
    core/tests/states_test.cpp
    dialogs/tests/hostwins_test.cpp
    dialogs/tests/netnav_test.cpp
    layout/tests/shapes_test.cpp
    print/tests/printkinds_test.cpp
    rules/tests/parmexpr_test.cpp
    rules/tests/tokenize_test.cpp
    snmpagent/tests/snmpd_test.cpp
    tools/agentsim/tests/server_test.cpp)

# kovra_tests(<name> DEPS <targets...> [PROPERTIES <prop value...>] [QT]): tests/*_test.cpp of the
# calling folder as <name>_tests; QT when they use Qt's widgets.
function(kovra_tests name)
  cmake_parse_arguments(A "QT" "" "DEPS;PROPERTIES" ${ARGN})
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
  set(qt)
  if(A_QT)
    set(qt QT)
  endif()
  kovra_precompile(${name}_tests TEST ${qt})
  # In an optimised build the test files themselves are compiled at -O1: what they test, the
  # libraries, keeps the build's own level, and the optimiser spent most of such a build's time
  # on the tests' expanded assertions.
  target_compile_options(${name}_tests PRIVATE $<$<CONFIG:Release>:-O1>)
  if(KOVRA_UNITY_TESTS)
    set_target_properties(${name}_tests PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
    foreach(src ${tsrcs})
      file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${src})
      if(rel IN_LIST KOVRA_UNITY_ALONE)
        set_source_files_properties(${src} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
      endif()
    endforeach()
  endif()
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
