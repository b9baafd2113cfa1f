# Build helpers: one call per kind of target, so a component's CMakeLists.txt is a handful of lines.
#
#   corvex_library(Name SOURCES ... [LIBS ...] [PUBLIC_LIBS ...] [GUI])
#   corvex_program(name SOURCES ... [LIBS ...] [GUI])
#   corvex_plugin(name SOURCES ... [LIBS ...])
#   corvex_test(name LABEL label SOURCES ... [LIBS ...] [GUI] [DATA dir])
#   corvex_fuzz(name LABEL label SOURCE file CORPUS dir [LIBS ...])
#   corvex_bench(name SOURCES ... [LIBS ...])
#
# One naming scheme: a test executable is named after its library with "Tests" (SampleioTests), a
# fuzz target "Fuzz" and the reader it attacks (FuzzSampleFile); both are checked here.
#
# CORVEX_FUZZ=ON is the clang build that links the fuzz targets with libFuzzer; scripts/test builds
# only the target corvex_fuzzers in it.

include_guard(GLOBAL)

set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)

option(CORVEX_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" ON)
option(CORVEX_FUZZ "Link fuzz targets with libFuzzer (needs clang)" OFF)

find_program(CORVEX_CCACHE ccache)
if(CORVEX_CCACHE)
  set(CMAKE_C_COMPILER_LAUNCHER ${CORVEX_CCACHE})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CORVEX_CCACHE})
endif()

# Results must not depend on the machine: no contraction into fused multiply-adds, no fast math,
# no -march=native.
add_compile_options(-ffp-contract=off)
if(CORVEX_SANITIZE OR CORVEX_FUZZ)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer -O1 -g)
  add_link_options(-fsanitize=address,undefined)
endif()
if(CORVEX_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link -DCORVEX_FUZZING=1)
endif()

enable_testing()
find_package(GTest)
include(GoogleTest)

set(CORVEX_WX_FOUND FALSE)
macro(corvex_find_wx)
  if(NOT CORVEX_WX_FOUND)
    find_package(wxWidgets REQUIRED COMPONENTS core base adv html xml)
    set(CORVEX_WX_FOUND TRUE)
  endif()
endmacro()

set(CORVEX_ROOT_DIR ${CMAKE_CURRENT_LIST_DIR}/..)
set(CORVEX_LSAN_SUPP ${CMAKE_CURRENT_LIST_DIR}/lsan.supp)

function(_corvex_common target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
endfunction()

function(_corvex_link_gui target)
  corvex_find_wx()
  target_include_directories(${target} SYSTEM PRIVATE ${wxWidgets_INCLUDE_DIRS})
  target_compile_definitions(${target} PRIVATE ${wxWidgets_DEFINITIONS})
  target_compile_options(${target} PRIVATE ${wxWidgets_CXX_FLAGS})
  target_link_libraries(${target} PRIVATE ${wxWidgets_LIBRARIES})
endfunction()

function(corvex_library name)
  cmake_parse_arguments(A "GUI" "" "SOURCES;LIBS;PUBLIC_LIBS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  target_include_directories(${name}
    PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include
    PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${A_PUBLIC_LIBS} PRIVATE ${A_LIBS})
  _corvex_common(${name})
  if(A_GUI)
    _corvex_link_gui(${name})
    # Users of a window library need the toolkit's headers too.
    target_include_directories(${name} SYSTEM PUBLIC ${wxWidgets_INCLUDE_DIRS})
    target_compile_definitions(${name} PUBLIC ${wxWidgets_DEFINITIONS})
    target_link_libraries(${name} PUBLIC ${wxWidgets_LIBRARIES})
  endif()
endfunction()

function(corvex_program name)
  cmake_parse_arguments(A "GUI" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
  target_link_libraries(${name} PRIVATE ${A_LIBS})
  _corvex_common(${name})
  if(A_GUI)
    _corvex_link_gui(${name})
  endif()
endfunction()

function(corvex_plugin name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} MODULE ${A_SOURCES})
  # RUNPATH $ORIGIN: a library the plug-in depends on is found beside it, wherever the host runs.
  set_target_properties(${name} PROPERTIES PREFIX "" CXX_VISIBILITY_PRESET hidden
    BUILD_RPATH "$ORIGIN" INSTALL_RPATH "$ORIGIN")
  target_link_options(${name} PRIVATE -Wl,--enable-new-dtags)
  target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
  target_link_libraries(${name} PRIVATE ${A_LIBS})
  _corvex_common(${name})
endfunction()

# A GoogleTest executable; every test in it carries the component's label. Tests find their
# fixtures through the CORVEX_TEST_DATA definition (the component's tests/data folder by default).
function(corvex_test name)
  cmake_parse_arguments(A "GUI" "LABEL;DATA" "SOURCES;LIBS" ${ARGN})
  if(NOT name MATCHES "Tests$")
    message(FATAL_ERROR "test executable ${name}: name it after its library with \"Tests\" (SampleioTests)")
  endif()
  if(NOT GTest_FOUND)
    return()
  endif()
  if(NOT A_DATA)
    set(A_DATA ${CMAKE_CURRENT_SOURCE_DIR}/tests/data)
  endif()
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LIBS} GTest::gmock GTest::gtest_main Testkit)
  target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
  target_compile_definitions(${name} PRIVATE
    CORVEX_TEST_DATA="${A_DATA}" CORVEX_SOURCE_ROOT="${CORVEX_ROOT_DIR}")
  _corvex_common(${name})
  set(labels ${A_LABEL})
  set(extra "")
  if(A_GUI)
    _corvex_link_gui(${name})
    list(APPEND labels gui)
    # Window tests move the one pointer and keyboard of the shared display: one at a time.
    set(extra RESOURCE_LOCK display)
  endif()
  # The properties reach the discovered tests through three rounds of list expansion; each eats one
  # level of escaping, so a list of labels keeps its separators only escaped three times over.
  string(REPLACE ";" "\\\\\\\\\\\\\\;" labels "${labels}")
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS "${labels}"
               ENVIRONMENT "LSAN_OPTIONS=suppressions=${CORVEX_LSAN_SUPP}:print_suppressions=0"
               ${extra})
endfunction()

# A fuzz target. In the normal build it links a replay main and CTest runs it over the seed corpus;
# in the CORVEX_FUZZ build it is a libFuzzer binary, listed in fuzzers.txt for scripts/test.
function(corvex_fuzz name)
  cmake_parse_arguments(A "" "LABEL;SOURCE;CORPUS" "LIBS" ${ARGN})
  if(NOT name MATCHES "^Fuzz[A-Z]")
    message(FATAL_ERROR "fuzz target ${name}: name it \"Fuzz\" and the reader it attacks (FuzzSampleFile)")
  endif()
  if(CORVEX_FUZZ)
    add_executable(${name} ${A_SOURCE})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    if(NOT TARGET corvex_fuzzers)
      add_custom_target(corvex_fuzzers)
      file(WRITE ${CMAKE_BINARY_DIR}/fuzzers.txt "")
    endif()
    add_dependencies(corvex_fuzzers ${name})
    file(APPEND ${CMAKE_BINARY_DIR}/fuzzers.txt "${CMAKE_CURRENT_BINARY_DIR}/${name}\t${A_CORPUS}\n")
  else()
    add_executable(${name} ${A_SOURCE} ${CORVEX_ROOT_DIR}/platform/testkit/src/FuzzReplayMain.cpp)
    add_test(NAME ${name}.corpus COMMAND ${name} ${A_CORPUS})
    set_tests_properties(${name}.corpus PROPERTIES LABELS "${A_LABEL};fuzz"
      ENVIRONMENT "LSAN_OPTIONS=suppressions=${CORVEX_LSAN_SUPP}:print_suppressions=0")
  endif()
  # Fuzz targets reach readers that take file names through testkit's in-memory files.
  target_link_libraries(${name} PRIVATE ${A_LIBS} PlatformOs)
  target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src
    ${CORVEX_ROOT_DIR}/platform/testkit/include)
  _corvex_common(${name})
endfunction()

function(corvex_bench name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LIBS})
  _corvex_common(${name})
endfunction()
