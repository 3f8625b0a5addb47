# Build helpers shared by every folder.
#
# The framework folders compile twice from the same sources: once with the
# wide character type (UNICODE, for the main programs and the notifier) and
# once with 8-bit text (for the conduit and its installer).  Targets carry
# the suffix _w or _a.

set(QLX_MODES w a)

function(qlx_mode_definitions target mode)
  if(mode STREQUAL "w")
    target_compile_definitions(${target} PUBLIC UNICODE _UNICODE)
  endif()
endfunction()

# Precompiled system headers, one set per character mode (<windows.h> reads
# UNICODE): qlx_pch_<mode> for the libraries; the test support library
# qlxtest_<mode> adds GoogleTest for the test executables.
set(QLX_PCH_HEADERS <windows.h> <algorithm> <cstring> <functional> <map> <memory> <mutex> <string> <vector>)
foreach(mode ${QLX_MODES})
  add_library(qlx_pch_${mode} OBJECT ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  qlx_mode_definitions(qlx_pch_${mode} ${mode})
  target_include_directories(qlx_pch_${mode} PUBLIC ${CMAKE_SOURCE_DIR})
  target_precompile_headers(qlx_pch_${mode} PRIVATE ${QLX_PCH_HEADERS})
endforeach()

# Unity builds: each library and test executable compiles its sources in
# batches of QLX_UNITY_BATCH files, one translation unit per batch, which
# takes most of the build's time away (the headers and the inline code are
# compiled once per batch instead of once per file).  Names a file keeps to
# itself (anonymous namespaces, statics) must therefore be unique within its
# folder.  -DQLX_UNITY=OFF builds file by file.
option(QLX_UNITY "Compile libraries and tests in unity batches" ON)
set(QLX_UNITY_BATCH 16 CACHE STRING "Source files per unity batch")

function(qlx_unity target)
  if(QLX_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${QLX_UNITY_BATCH})
  endif()
endfunction()

# qlx_library(<name> <folder> [MODES w a] [DEPS lib...] [SYSLIBS lib...])
# One static library per mode from every .cpp in <folder>: a folder is one
# floor (tools/floors checks its includes against DEPS).  DEPS are our own
# libraries (named without suffix); SYSLIBS are Windows import libraries.
function(qlx_library name folder)
  cmake_parse_arguments(A "" "" "MODES;DEPS;SYSLIBS" ${ARGN})
  if(NOT A_MODES)
    set(A_MODES ${QLX_MODES})
  endif()
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.cpp)
  list(FILTER srcs EXCLUDE REGEX ".*/QLXWinMain\\.cpp$")
  if(NOT srcs)
    set(srcs ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  foreach(mode ${A_MODES})
    add_library(${name}_${mode} STATIC ${srcs})
    qlx_unity(${name}_${mode})
    target_include_directories(${name}_${mode} PUBLIC ${CMAKE_SOURCE_DIR})
    qlx_mode_definitions(${name}_${mode} ${mode})
    target_precompile_headers(${name}_${mode} REUSE_FROM qlx_pch_${mode})
    foreach(dep ${A_DEPS})
      target_link_libraries(${name}_${mode} PUBLIC ${dep}_${mode})
    endforeach()
    target_link_libraries(${name}_${mode} PUBLIC ${A_SYSLIBS})
  endforeach()
endfunction()

# qlx_interface(<name> <folder> [DEPS lib...])
# A header-only library over <folder>: the headers that two sides of a binary
# interface share (a program and the engine it loads), so that each side links
# what it includes.
function(qlx_interface name folder)
  cmake_parse_arguments(A "" "" "DEPS" ${ARGN})
  add_library(${name} INTERFACE)
  target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} INTERFACE ${A_DEPS})
  # Named per mode too, so that a qlx_library's DEPS take it like any other.
  foreach(mode ${QLX_MODES})
    add_library(${name}_${mode} INTERFACE)
    target_link_libraries(${name}_${mode} INTERFACE ${name})
  endforeach()
endfunction()

# qlx_program(<target> <mode> <kind: EXE|GUI|DLL> SOURCES ... LIBS ...)
function(qlx_program target mode kind)
  cmake_parse_arguments(A "" "OUTPUT_NAME" "SOURCES;LIBS" ${ARGN})
  if(kind STREQUAL "DLL")
    add_library(${target} SHARED ${A_SOURCES})
    set_target_properties(${target} PROPERTIES PREFIX "")
  else()
    add_executable(${target} ${A_SOURCES})
    if(kind STREQUAL "GUI")
      target_link_options(${target} PRIVATE -mwindows)
    endif()
    if(mode STREQUAL "w")
      target_link_options(${target} PRIVATE -municode)
    endif()
  endif()
  qlx_mode_definitions(${target} ${mode})
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR})
  foreach(lib ${A_LIBS})
    if(TARGET ${lib}_${mode})
      target_link_libraries(${target} PRIVATE ${lib}_${mode})
    else()
      target_link_libraries(${target} PRIVATE ${lib})
    endif()
  endforeach()
  if(A_OUTPUT_NAME)
    set_target_properties(${target} PROPERTIES OUTPUT_NAME ${A_OUTPUT_NAME})
  endif()
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin
                                             LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
endfunction()

# qlx_test_runs(<test target> <executable>...): programs a test starts or
# copies when it runs.  They are built before the test links, but the test's
# sources compile without waiting for them (add_dependencies on an executable
# holds every compile of the test until that program has linked, which put the
# largest test compiles at the very end of the build).
function(qlx_test_runs test)
  foreach(exe ${ARGN})
    set_property(TARGET ${test} APPEND PROPERTY LINK_DEPENDS $<TARGET_FILE:${exe}>)
  endforeach()
endfunction()

# The ODBC drivers and data sources every test sees (platform/odbc writes
# them): the host's unixODBC, reached through Wine's odbc32, reads these
# files and never the user's own.
set(QLX_ODBC_ENVIRONMENT "ODBCSYSINI=${CMAKE_BINARY_DIR}/odbc;ODBCINI=${CMAKE_BINARY_DIR}/odbc/user-odbc.ini")

# The tests' own sources (and their support library) compile without
# optimisation: their speed does not show in the test times, which Wine and
# the windows set, and it takes about a third off their compile (they are
# most of the build) against -O1.  The libraries they link keep the
# project's level.
set(QLX_TEST_OPTIMIZE -O0 CACHE STRING "Optimisation of the tests' own sources")

# qlx_test(<name> <folder> [MODES w a] [LIBS lib...] [LABELS ...] [TIMEOUT s] [ARGS ...]
#          [SPLIT filter...])
# One GoogleTest executable per mode from every .cpp in tests/<folder>,
# registered with CTest as <name>_<mode> (run with ARGS) and run under Wine.
# With SPLIT the executable is registered once per GoogleTest filter, as
# <name>_<mode>_1 and on, plus a last entry, <name>_<mode>, with every test the
# filters leave; each entry has its own timeout.  A test labelled gui takes one
# slot of the "display" resource: tools/test starts a display (and a Wine
# prefix) per slot, so window tests run side by side, never two on one
# display.
function(qlx_test name folder)
  cmake_parse_arguments(A "" "TIMEOUT" "MODES;LIBS;LABELS;SYSLIBS;ARGS;SPLIT" ${ARGN})
  if(NOT A_MODES)
    set(A_MODES ${QLX_MODES})
  endif()
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 300)
  endif()
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${folder}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  foreach(mode ${A_MODES})
    set(t ${name}_${mode})
    add_executable(${t} ${srcs} ${CMAKE_SOURCE_DIR}/tests/support/QLXTestMain.cpp)
    qlx_unity(${t})
    qlx_mode_definitions(${t} ${mode})
    target_compile_options(${t} PRIVATE ${QLX_TEST_OPTIMIZE})
    target_include_directories(${t} PRIVATE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${t} PRIVATE qlxtest_${mode})
    foreach(lib ${A_LIBS})
      target_link_libraries(${t} PRIVATE ${lib}_${mode})
    endforeach()
    target_link_libraries(${t} PRIVATE ${A_SYSLIBS} GTest::gtest)
    if(QLX_LLD_SPECS)
      target_link_options(${t} PRIVATE -specs=${QLX_LLD_SPECS})
    endif()
    target_precompile_headers(${t} REUSE_FROM qlxtest_${mode})
    set_target_properties(${t} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    set(entries)
    set(rest)
    set(i 0)
    foreach(filter ${A_SPLIT})
      math(EXPR i "${i} + 1")
      add_test(NAME ${t}_${i} COMMAND ${t} ${A_ARGS} --gtest_filter=${filter}
               WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
      list(APPEND entries ${t}_${i})
      list(APPEND rest ${filter})
    endforeach()
    if(rest)
      list(JOIN rest ":" rest)
      add_test(NAME ${t} COMMAND ${t} ${A_ARGS} --gtest_filter=-${rest}
               WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    else()
      add_test(NAME ${t} COMMAND ${t} ${A_ARGS} WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    endif()
    list(APPEND entries ${t})
    set_tests_properties(${entries} PROPERTIES
      TIMEOUT ${A_TIMEOUT}
      LABELS "${A_LABELS};mode-${mode}"
      ENVIRONMENT "QLX_WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix;QLX_FIXTURES=Z:${CMAKE_SOURCE_DIR}/tests;${QLX_ODBC_ENVIRONMENT}")
    if("gui" IN_LIST A_LABELS)
      set_tests_properties(${entries} PROPERTIES RESOURCE_GROUPS "display:1")
    endif()
  endforeach()
endfunction()
