# Build helpers: one call per kind of target, so a component's CMakeLists.txt is a handful of lines.
#
#   corvex_library(Name SOURCES ... [LIBS ...] [PUBLIC_LIBS ...] [GUI])
#   corvex_program(name SOURCES ... [LIBS ...] [GUI])
#   corvex_plugin(name SOURCES ... [LIBS ...])
#   corvex_test(name LABEL label SOURCES ... [LIBS ...] [GUI] [DATA dir])
#   corvex_fuzz(name LABEL label SOURCE file CORPUS dir [LIBS ...])
#   corvex_bench(name SOURCES ... [LIBS ...])
#   corvex_quick_start(target)
#
# One naming scheme: a test executable is named after its library with "Tests" (SampleioTests), a
# fuzz target "Fuzz" and the reader it attacks (FuzzSampleFile); both are checked here.
#
# CORVEX_FUZZ=ON (clang only) makes one build serve the tests and the fuzzing: the libraries carry
# libFuzzer's coverage instrumentation, the fuzz targets are libFuzzer binaries (listed in
# fuzzers.txt for scripts/test) and CTest replays each seed corpus through them; the test programs
# link the same library objects without libFuzzer.
#
# Layers: corvex_layer(name dirs...) names the component folders of one layer, lowest layer first;
# corvex_check_layers() fails the configure when a library or program links one of a higher layer.
# corvex_sublayers(parent LAYERS ... [ALLOW ...]) orders the library folders inside one component
# the same way, and there the check also reads the #include lines of the libraries' sources.
# corvex_toolkit_free(folder [HEADERS regex...]) keeps the libraries below a folder free of windows:
# no toolkit header, no header of a window library, none that HEADERS names.

include_guard(GLOBAL)

set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)

option(CORVEX_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" ON)
option(CORVEX_TEST_CASES "Register every GoogleTest case as a CTest test of its own (ctest -R Suite.Case) instead of a few shards a test program" OFF)
option(CORVEX_STRICT_TOOLKIT "Fail a window test whose program writes a toolkit error, critical or warning line" ON)
# The window tests of these components also fail on a screen position asked before the window is shown.
set(CORVEX_LAYOUT_BEFORE_SHOWN_LABELS Tavik Platewise Cellform)
option(CORVEX_FUZZ "Instrument the libraries for libFuzzer and link the fuzz targets with it (clang)" OFF)
set(_corvex_clang FALSE)
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  set(_corvex_clang TRUE)
endif()
if(CORVEX_FUZZ AND NOT _corvex_clang)
  message(FATAL_ERROR "CORVEX_FUZZ needs clang (CC=clang CXX=clang++)")
endif()
# Build aids pay off in the large sanitizer build that scripts/test makes from scratch; they are
# measured in docs/ARCHITECTURE.md ("The test command's time").
option(CORVEX_BUILD_AIDS "Precompiled headers, unity builds of the libraries and lld" ${_corvex_clang})

find_program(CORVEX_CCACHE ccache)
if(CORVEX_CCACHE)
  # Precompiled headers are cached only when ccache may ignore their time stamps.
  set(_launcher ${CMAKE_COMMAND} -E env
      CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime ${CORVEX_CCACHE})
  set(CMAKE_C_COMPILER_LAUNCHER ${_launcher})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${_launcher})
endif()

# Every program may start threads; one threading flag everywhere also lets every target of a kind
# share its precompiled header.
add_compile_options(-pthread)
add_link_options(-pthread)

# Results must not depend on the machine: no contraction into fused multiply-adds, no fast math,
# no -march=native.
add_compile_options(-ffp-contract=off)
if(CORVEX_SANITIZE OR CORVEX_FUZZ)
  # Line tables are enough for the sanitizers' stack traces and cost a third of full debug info.
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer -O1 -g1)
  add_link_options(-fsanitize=address,undefined)
endif()
# Test sources are glue around the libraries: they compile at -O0, in a third of the time, while
# the libraries they exercise keep -O1.
set(CORVEX_TEST_FLAGS "")
if(CORVEX_SANITIZE OR CORVEX_FUZZ)
  set(CORVEX_TEST_FLAGS -O0)
endif()
# GCC 12's flow warnings at -O3 (-Wrestrict, -Wmaybe-uninitialized, -Warray-bounds,
# -Wstringop-overflow, -Wstringop-overread) fire inside the standard library's string and vector code that test glue
# inlines, on paths the tests never take; the sanitizer build runs the same tests and catches a real
# overrun. Libraries and programs keep them.
set(CORVEX_GLUE_WARNINGS "")
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND NOT (CORVEX_SANITIZE OR CORVEX_FUZZ))
  set(CORVEX_GLUE_WARNINGS -Wno-restrict -Wno-maybe-uninitialized -Wno-array-bounds
      -Wno-stringop-overflow -Wno-stringop-overread)
endif()
# Coverage instrumentation guides the fuzzers, so it goes into the fuzz targets and the libraries
# they can reach. Window libraries get none: no fuzz target links one (corvex_check_layers fails
# the configure if one does), and in them it took a third of the compile time and slowed every
# window test through a hook call at each comparison.
set(CORVEX_COVERAGE_FLAGS "")
if(CORVEX_FUZZ)
  set(CORVEX_COVERAGE_FLAGS -fsanitize=fuzzer-no-link)
endif()
if(CORVEX_BUILD_AIDS)
  find_program(CORVEX_LLD ld.lld)
  if(CORVEX_LLD AND _corvex_clang)
    add_link_options(-fuse-ld=lld)
  endif()
endif()

# Release builds optimise across sources and libraries (link-time optimisation): the callers'
# passes call many small functions of the trace and numerics libraries, which then inline. It
# changes no result (no contraction, no fast math either way). Sanitizer and fuzz builds are for
# finding faults and keep their objects plain, and so do test programs and fuzz targets, which are
# glue. Clang's bitcode links only with lld, which the build aids bring. A target built for two vector
# units (NUMKIT_WIDE) turns it off for itself.
set(CORVEX_LTO OFF)
if(NOT (CORVEX_SANITIZE OR CORVEX_FUZZ) AND CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo)$"
   AND (NOT _corvex_clang OR CORVEX_LLD))
  include(CheckIPOSupported)
  check_ipo_supported(RESULT CORVEX_LTO LANGUAGES C CXX)
  set(CMAKE_INTERPROCEDURAL_OPTIMIZATION ${CORVEX_LTO})
endif()

enable_testing()
find_package(GTest)
include(GoogleTest)

# The toolkit is looked up once, here at the top folder's scope, so every folder and function sees
# its variables: each lookup runs wx-config several times, and one per window target made the
# configure take minutes on a small machine.
find_package(wxWidgets REQUIRED COMPONENTS aui core base adv html xml)

# corvex_embed_pngs(DIR NAME...): writes DIR/NAME.inc in the build tree, the bytes of
# resources/NAME.png as a C list, so a program carries its pictures without installing them. The
# configure step re-runs when a picture changes.
function(corvex_embed_pngs dir)
  foreach(picture ${ARGN})
    set(png ${CMAKE_CURRENT_SOURCE_DIR}/resources/${picture}.png)
    file(READ ${png} hex HEX)
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
    file(WRITE ${dir}/${picture}.inc "${bytes}\n")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${png})
  endforeach()
endfunction()

set(CORVEX_ROOT_DIR ${CMAKE_CURRENT_LIST_DIR}/..)
set(CORVEX_LSAN_SUPP ${CMAKE_CURRENT_LIST_DIR}/lsan.supp)
set(CORVEX_OWN_DISPLAY ${CMAKE_CURRENT_LIST_DIR}/own-display)

# A help book: the pages in the folder help/ packed as the zip archive the help viewer opens, as
# <program>.htb in the current binary folder, made whenever `program` is built.
function(corvex_help_book program)
  list(TRANSFORM ARGN PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/help/ OUTPUT_VARIABLE sources)
  set(book ${CMAKE_CURRENT_BINARY_DIR}/${program}.htb)
  add_custom_command(OUTPUT ${book}
    COMMAND ${CMAKE_COMMAND} -E tar cf ${book} --format=zip ${ARGN}
    WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/help DEPENDS ${sources})
  add_custom_target(${program}_help DEPENDS ${book})
  if(TARGET ${program})
    add_dependencies(${program} ${program}_help)
  endif()
endfunction()

function(_corvex_common target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(_corvex_clang)
    # The window layer keeps the classic calls (SetScrollPos with its BOOL, OnDraw with a CDC,
    # Create with a rectangle) beside the toolkit's of the same names, which hides overloads by
    # design; GCC's -Wall does not warn of it either.
    target_compile_options(${target} PRIVATE -Wno-overloaded-virtual)
  endif()
  if(CORVEX_BUILD_AIDS AND _corvex_clang)
    # A precompiled header without its time stamp lets ccache reuse what includes it.
    target_compile_options(${target} PRIVATE -Xclang -fno-pch-timestamp)
  endif()
endfunction()

# Every corvex library, program and plug-in is remembered with its folder for the layer check.
function(_corvex_record target)
  file(RELATIVE_PATH dir ${CORVEX_ROOT_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  set_property(GLOBAL APPEND PROPERTY CORVEX_LAYERED_TARGETS ${target})
  set_property(TARGET ${target} PROPERTY CORVEX_FOLDER ${dir})
endfunction()

function(_corvex_link_gui target)
  set_property(TARGET ${target} PROPERTY CORVEX_GUI ON)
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
  if(NOT A_GUI)
    target_compile_options(${name} PRIVATE ${CORVEX_COVERAGE_FLAGS})
  endif()
  _corvex_common(${name})
  _corvex_record(${name})
  if(CORVEX_BUILD_AIDS)
    # Eight sources to a unit halve the libraries' share of the build: each unit parses the
    # project headers and instantiates their templates once, not eight times. A source whose
    # file-local names clash with a neighbour's compiles apart (SKIP_UNITY_BUILD_INCLUSION in its
    # folder's CMakeLists.txt); a library of many such dialogs turns UNITY_BUILD off.
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  endif()
  if(A_GUI)
    _corvex_link_gui(${name})
    # Users of a window library need the toolkit's headers too.
    target_include_directories(${name} SYSTEM PUBLIC ${wxWidgets_INCLUDE_DIRS})
    target_compile_definitions(${name} PUBLIC ${wxWidgets_DEFINITIONS})
    target_link_libraries(${name} PUBLIC ${wxWidgets_LIBRARIES})
    _corvex_pch(${name} libgui)
  else()
    _corvex_pch(${name} lib)
  endif()
endfunction()

function(corvex_program name)
  cmake_parse_arguments(A "GUI" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
  target_link_libraries(${name} PRIVATE ${A_LIBS})
  _corvex_common(${name})
  _corvex_record(${name})
  if(A_GUI)
    _corvex_link_gui(${name})
  endif()
endfunction()

# corvex_quick_start(target): a program or plug-in that a run starts anew for every sample
# (batchcall and the plug-in it loads) is linked so that the loader has little to do at each start.
# The C++ run-time is linked in: no libstdc++ or libgcc_s to map and relocate (about 2 ms and 50
# page faults of a sample's process on this hardware). A program is position-dependent: its
# addresses are fixed when it is linked, where a position-independent one had some 5,600 pointers
# relocated and their pages copied at each start (about 1 ms). The run-time's symbols stay inside
# (a program exports none; a plug-in's version script keeps only its exports), and the plug-in
# interface is C, so another host's run-time never meets this one's objects. A program binds
# its imports when it starts rather than at each first call: a warm parent that forks a process
# per sample then binds them once, where each child bound the hundreds it calls again (about
# 0.6 ms of a child's CPU on this hardware); a plain start calls most of them anyway. Sanitizer
# and fuzz builds keep the shared run-time and the position-independent program their run-times
# expect.
function(corvex_quick_start target)
  if(CORVEX_SANITIZE OR CORVEX_FUZZ)
    return()
  endif()
  target_link_options(${target} PRIVATE -static-libstdc++ -static-libgcc)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    target_link_options(${target} PRIVATE -no-pie -Wl,-z,now)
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
  _corvex_record(${name})
endfunction()

# A GoogleTest executable; every test in it carries the component's label. Tests find their
# fixtures through the CORVEX_TEST_DATA definition (the component's tests/data folder by default).
function(corvex_test name)
  cmake_parse_arguments(A "GUI;SERIAL" "LABEL;DATA" "SOURCES;LIBS" ${ARGN})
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
  if(CORVEX_BUILD_AIDS)
    # As with the libraries: eight test sources to a unit parse the headers of the library under
    # test once, not eight times. A source whose file-local names clash with a neighbour's
    # compiles apart (SKIP_UNITY_BUILD_INCLUSION in its folder's CMakeLists.txt).
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  endif()
  target_compile_options(${name} PRIVATE ${CORVEX_TEST_FLAGS})
  set_target_properties(${name} PROPERTIES INTERPROCEDURAL_OPTIMIZATION OFF)
  target_link_libraries(${name} PRIVATE ${A_LIBS} GTest::gmock GTest::gtest_main Testkit)
  target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
  target_compile_definitions(${name} PRIVATE
    CORVEX_TEST_DATA="${A_DATA}" CORVEX_SOURCE_ROOT="${CORVEX_ROOT_DIR}")
  _corvex_common(${name})
  target_compile_options(${name} PRIVATE ${CORVEX_GLUE_WARNINGS})
  set(labels ${A_LABEL})
  set(extra "")
  if(A_GUI)
    _corvex_link_gui(${name})
    _corvex_pch(${name} testgui)
    list(APPEND labels gui)
    # Window tests move the pointer and keyboard of their display: each runs on an X server no
    # other test holds (cmake/own-display), so that they can run side by side.
    set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR ${CORVEX_OWN_DISPLAY})
    set(extra RESOURCE_GROUPS displays:1)
  else()
    _corvex_pch(${name} test)
  endif()
  if(A_GUI AND CORVEX_STRICT_TOOLKIT)
    # A toolkit error, critical or warning line is a misuse of the toolkit by the code under test
    # (a size below zero, a top-level call on a child, a tree call on no tree): the test fails.
    set(strict "-(ERROR|CRITICAL|WARNING) [*][*]|invalid cast from")
    # The toolkit's debug line for a screen position asked of a window whose top-level window is
    # not shown yet: the answer is wrong, and a layout built on it holds only by chance. These
    # components lay out in their owners' coordinates before they are shown; the image
    # program's graph windows still ask the screen early.
    if(A_LABEL IN_LIST CORVEX_LAYOUT_BEFORE_SHOWN_LABELS)
      string(APPEND strict "|cannot work when toplevel window is not shown")
    endif()
    list(APPEND extra FAIL_REGULAR_EXPRESSION "${strict}")
  endif()
  if(A_SERIAL)
    # A whole run of the simulated instrument on the faster clock: squeezed among as many tests as
    # the run has slots its programs fall behind the clock, yet alone it leaves most of the machine
    # idle while it waits on that clock. It takes three slots: on two cores (four slots) one test
    # runs beside it, on more about one a core. CTest holds no slots back for a test that needs
    # three: started in order, such tests waited until every other test had ended and then ran one
    # after another on an otherwise idle machine (five minutes on two cores). A COST above every
    # other test's starts them first, so that they follow one another while the rest of the run
    # fills the slot beside them.
    list(APPEND extra PROCESSORS 3 COST 250)
  endif()
  set(environment "LSAN_OPTIONS=suppressions=${CORVEX_LSAN_SUPP}:print_suppressions=0")
  if(CORVEX_TEST_CASES)
    # One CTest test a case. The properties reach the discovered tests through three rounds of list
    # expansion; each eats one level of escaping, so a list of labels keeps its separators only
    # escaped three times over.
    string(REPLACE ";" "\\\\\\\\\\\\\\;" labels "${labels}")
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
      PROPERTIES LABELS "${labels}" ENVIRONMENT "${environment}" ${extra})
    return()
  endif()
  # A test program's cases run in a few processes (GoogleTest's shards), not one process a case: a
  # sanitized window program pays about a second to start, the whole test run over two thousand
  # starts. The cases are counted in the sources; a shard holds about eight window cases or
  # twenty-four others, so shards stay well under a minute and share the cores. Cases that need
  # the machine to themselves (SERIAL) run one to a shard, each its own process as before.
  set(cases 0)
  foreach(source ${A_SOURCES})
    if(NOT source MATCHES "[.]cpp$")
      continue()
    endif()
    get_filename_component(source ${source} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    file(STRINGS ${source} found REGEX "^(TEST|TEST_F|TEST_P|TYPED_TEST)\\(")
    list(LENGTH found n)
    math(EXPR cases "${cases} + ${n}")
  endforeach()
  if(A_SERIAL)
    set(per_shard 1)
  elseif(A_GUI)
    set(per_shard 8)
  else()
    set(per_shard 24)
  endif()
  math(EXPR shards "(${cases} + ${per_shard} - 1) / ${per_shard}")
  if(shards LESS 1)
    set(shards 1)
  endif()
  math(EXPR last "${shards} - 1")
  foreach(index RANGE ${last})
    math(EXPR number "${index} + 1")
    set(test ${name}.${number}of${shards})
    add_test(NAME ${test} COMMAND ${name})
    set_tests_properties(${test} PROPERTIES LABELS "${labels}"
      ENVIRONMENT "${environment};GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${index}" ${extra})
  endforeach()
endfunction()

# A fuzz target. CTest replays its seed corpus (and every crash input kept in it): in the CORVEX_FUZZ
# build through libFuzzer itself, which runs each input once with -runs=0; elsewhere through a small
# replay main. The CORVEX_FUZZ build also lists it in fuzzers.txt for scripts/test's bounded fuzzing.
function(corvex_fuzz name)
  cmake_parse_arguments(A "" "LABEL;SOURCE;CORPUS" "LIBS" ${ARGN})
  if(NOT name MATCHES "^Fuzz[A-Z]")
    message(FATAL_ERROR "fuzz target ${name}: name it \"Fuzz\" and the reader it attacks (FuzzSampleFile)")
  endif()
  # Every target shares the sanitizer's defaults of fuzzing (a small quarantine of freed memory)
  # and, without libFuzzer, the replay main: compiled once for all of them, not once a target.
  if(NOT TARGET corvex_fuzz_support)
    set(support ${CORVEX_ROOT_DIR}/platform/testkit/src/FuzzSanitizerDefaults.cpp)
    if(NOT CORVEX_FUZZ)
      list(APPEND support ${CORVEX_ROOT_DIR}/platform/testkit/src/FuzzReplayMain.cpp)
    endif()
    add_library(corvex_fuzz_support OBJECT ${support})
    target_compile_options(corvex_fuzz_support PRIVATE ${CORVEX_COVERAGE_FLAGS})
    set_target_properties(corvex_fuzz_support PROPERTIES INTERPROCEDURAL_OPTIMIZATION OFF)
    _corvex_common(corvex_fuzz_support)
  endif()
  set_property(GLOBAL APPEND PROPERTY CORVEX_FUZZ_TARGETS ${name})
  if(CORVEX_FUZZ)
    add_executable(${name} ${A_SOURCE})
    target_compile_options(${name} PRIVATE ${CORVEX_COVERAGE_FLAGS})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    if(NOT TARGET corvex_fuzzers)
      add_custom_target(corvex_fuzzers)
      file(WRITE ${CMAKE_BINARY_DIR}/fuzzers.txt "")
    endif()
    add_dependencies(corvex_fuzzers ${name})
    file(APPEND ${CMAKE_BINARY_DIR}/fuzzers.txt "${CMAKE_CURRENT_BINARY_DIR}/${name}\t${A_CORPUS}\n")
    add_test(NAME ${name}.corpus COMMAND ${name} -runs=0 -rss_limit_mb=2048 ${A_CORPUS})
  else()
    add_executable(${name} ${A_SOURCE})
    add_test(NAME ${name}.corpus COMMAND ${name} ${A_CORPUS})
  endif()
  set_tests_properties(${name}.corpus PROPERTIES LABELS "${A_LABEL};fuzz"
    ENVIRONMENT "LSAN_OPTIONS=suppressions=${CORVEX_LSAN_SUPP}:print_suppressions=0")
  # Fuzz targets reach readers that take file names through testkit's in-memory files.
  target_link_libraries(${name} PRIVATE corvex_fuzz_support ${A_LIBS} PlatformOs)
  target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src
    ${CORVEX_ROOT_DIR}/platform/testkit/include)
  set_target_properties(${name} PROPERTIES INTERPROCEDURAL_OPTIMIZATION OFF)
  _corvex_common(${name})
  target_compile_options(${name} PRIVATE ${CORVEX_GLUE_WARNINGS})
  # A fuzz target is one small source that includes much of the standard library: one
  # precompiled header for them all spares each parsing it again.
  _corvex_pch(${name} fuzz)
endfunction()

function(corvex_bench name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LIBS})
  # A sanitized build only proves that a benchmark compiles and links (its timings would mean
  # nothing there): its own sources compile at -O0, as test sources do.
  target_compile_options(${name} PRIVATE ${CORVEX_TEST_FLAGS})
  _corvex_common(${name})
endfunction()

# One precompiled header per kind of target (libraries, window libraries, test programs, window
# test programs, fuzz targets), made once by a small holder target and reused by every target of that kind. The
# holder is compiled with the flags of its kind, so the header fits every user.
function(_corvex_pch target kind)
  if(NOT CORVEX_BUILD_AIDS)
    return()
  endif()
  set(holder corvex_pch_${kind})
  if(NOT TARGET ${holder})
    set(pch ${CORVEX_ROOT_DIR}/cmake/pch)
    set(headers ${pch}/Std.h)
    if(kind MATCHES "^test")
      add_executable(${holder} EXCLUDE_FROM_ALL ${pch}/EmptyMain.cpp)
      target_link_libraries(${holder} PRIVATE GTest::gmock GTest::gtest_main)
      target_compile_options(${holder} PRIVATE ${CORVEX_TEST_FLAGS})
      set_target_properties(${holder} PROPERTIES INTERPROCEDURAL_OPTIMIZATION OFF)
      list(APPEND headers ${pch}/Test.h)
    elseif(kind STREQUAL "fuzz")
      # A program's objects are position-independent executables' (-fPIE), not a library's.
      add_executable(${holder} EXCLUDE_FROM_ALL ${pch}/FuzzHolder.cpp)
      target_link_libraries(${holder} PRIVATE corvex_fuzz_support)
      target_compile_options(${holder} PRIVATE ${CORVEX_COVERAGE_FLAGS})
      if(CORVEX_FUZZ)
        target_link_options(${holder} PRIVATE -fsanitize=fuzzer)
      endif()
      set_target_properties(${holder} PROPERTIES INTERPROCEDURAL_OPTIMIZATION OFF)
    else()
      add_library(${holder} OBJECT EXCLUDE_FROM_ALL ${pch}/Empty.cpp)
      if(NOT kind MATCHES "gui$")
        target_compile_options(${holder} PRIVATE ${CORVEX_COVERAGE_FLAGS})
      endif()
    endif()
    if(kind MATCHES "gui$")
      _corvex_link_gui(${holder})
      list(APPEND headers ${pch}/Wx.h)
    endif()
    _corvex_common(${holder})
    target_precompile_headers(${holder} PRIVATE ${headers})
  endif()
  target_precompile_headers(${target} REUSE_FROM ${holder})
endfunction()

macro(corvex_layer layer)
  list(APPEND CORVEX_LAYERS ${layer})
  foreach(_dir ${ARGN})
    list(APPEND CORVEX_COMPONENTS ${_dir})
    set(CORVEX_LAYER_OF_${_dir} ${layer})
  endforeach()
endmacro()

# The longest of `folders` that is `dir` or holds it, or "" when none does.
function(_corvex_longest_holder dir folders out)
  set(best "")
  set(best_length 0)
  foreach(folder IN LISTS folders)
    string(LENGTH "${folder}" length)
    if((dir STREQUAL folder OR dir MATCHES "^${folder}/") AND length GREATER best_length)
      set(best ${folder})
      set(best_length ${length})
    endif()
  endforeach()
  set(${out} "${best}" PARENT_SCOPE)
endfunction()

# The layer of a folder: that of the component folder holding it.
function(_corvex_layer_of dir out)
  _corvex_longest_holder("${dir}" "${CORVEX_COMPONENTS}" best)
  if(best STREQUAL "")
    set(${out} "" PARENT_SCOPE)
  else()
    set(${out} ${CORVEX_LAYER_OF_${best}} PARENT_SCOPE)
  endif()
endfunction()

# Sub-layers inside one component: corvex_sublayers(parent LAYERS layer... [ALLOW edge...]) names
# the layers lowest first, each a folder below `parent` or a quoted, space-separated list of
# folders of equal rank; a folder's subfolders share its rank unless named themselves. A library
# there may link, and include the exported headers (include/...) of, only libraries of its own
# sub-layer or below. ALLOW lists the upward edges still tolerated, "from -> to" by library folder:
# each is debt to pay, not a rule.
function(corvex_sublayers parent)
  cmake_parse_arguments(A "" "" "LAYERS;ALLOW" ${ARGN})
  set(rank 0)
  foreach(layer IN LISTS A_LAYERS)
    separate_arguments(dirs UNIX_COMMAND "${layer}")
    foreach(dir IN LISTS dirs)
      if(NOT IS_DIRECTORY ${CORVEX_ROOT_DIR}/${parent}/${dir})
        message(FATAL_ERROR "corvex_sublayers(${parent}) names ${dir}, which is no folder")
      endif()
      set_property(GLOBAL APPEND PROPERTY CORVEX_SUBLAYER_DIRS ${parent}/${dir})
      set_property(GLOBAL PROPERTY CORVEX_SUBLAYER_RANK:${parent}/${dir} ${rank})
    endforeach()
    math(EXPR rank "${rank} + 1")
  endforeach()
  set_property(GLOBAL APPEND PROPERTY CORVEX_SUBLAYER_PARENTS ${parent})
  foreach(edge IN LISTS A_ALLOW)
    if(NOT edge MATCHES "^([^ ]+) -> ([^ ]+)$")
      message(FATAL_ERROR "corvex_sublayers(${parent}): ALLOW \"${edge}\" is not \"from -> to\"")
    endif()
    set_property(GLOBAL APPEND PROPERTY CORVEX_SUBLAYER_ALLOWED
      "${parent}/${CMAKE_MATCH_1}>${parent}/${CMAKE_MATCH_2}")
  endforeach()
endfunction()

# The sub-layer rank of a folder (the longest named folder holding it), or "" outside them all.
function(_corvex_sublayer_of dir out)
  get_property(dirs GLOBAL PROPERTY CORVEX_SUBLAYER_DIRS)
  _corvex_longest_holder("${dir}" "${dirs}" best)
  if(best STREQUAL "")
    set(${out} "" PARENT_SCOPE)
  else()
    get_property(rank GLOBAL PROPERTY CORVEX_SUBLAYER_RANK:${best})
    set(${out} ${rank} PARENT_SCOPE)
  endif()
endfunction()

# The #include lines of a target's own sources and exported headers (not its tests), each as
# "file>name": the file's absolute path and the name between the quotes or brackets. A file already
# in the list variable `seen_var` is skipped and each file read is added to it, so one scan reads a
# file once however many targets list it. The layer checks read the includes through this.
function(_corvex_target_includes target seen_var out)
  get_target_property(_source_dir ${target} SOURCE_DIR)
  get_target_property(_sources ${target} SOURCES)
  file(GLOB_RECURSE _exported ${_source_dir}/include/*)
  set(_seen "${${seen_var}}")
  set(_found "")
  foreach(_source IN LISTS _sources _exported)
    get_filename_component(_source ${_source} ABSOLUTE BASE_DIR ${_source_dir})
    if(_source IN_LIST _seen OR NOT EXISTS ${_source})
      continue()
    endif()
    list(APPEND _seen ${_source})
    file(STRINGS ${_source} _lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"][^>\"]+[>\"]")
    foreach(_line IN LISTS _lines)
      string(REGEX MATCH "[<\"]([^>\"]+)[>\"]" _ignored "${_line}")
      list(APPEND _found "${_source}>${CMAKE_MATCH_1}")
    endforeach()
  endforeach()
  set(${seen_var} "${_seen}" PARENT_SCOPE)
  set(${out} "${_found}" PARENT_SCOPE)
endfunction()

# One entry of _corvex_target_includes: the including file and the included name.
function(_corvex_split_include include file_var name_var)
  string(REGEX MATCH "^(.*)>([^>]*)$" _ignored "${include}")
  set(${file_var} "${CMAKE_MATCH_1}" PARENT_SCOPE)
  set(${name_var} "${CMAKE_MATCH_2}" PARENT_SCOPE)
endfunction()

# The faults of the sub-layers: upward links, and #include lines naming a higher library's header.
# Only the libraries' and programs' own sources and exported headers are read, not their tests,
# and a header is known by its path below include/, so the scan costs one read per file.
function(_corvex_check_sublayers out)
  get_property(parents GLOBAL PROPERTY CORVEX_SUBLAYER_PARENTS)
  get_property(allowed GLOBAL PROPERTY CORVEX_SUBLAYER_ALLOWED)
  get_property(targets GLOBAL PROPERTY CORVEX_LAYERED_TARGETS)
  set(faults "")
  # Which library folder exports each header; a name two folders export counts as the lower one.
  foreach(parent IN LISTS parents)
    file(GLOB_RECURSE headers RELATIVE ${CORVEX_ROOT_DIR} ${CORVEX_ROOT_DIR}/${parent}/*)
    list(FILTER headers INCLUDE REGEX "/include/")
    foreach(header IN LISTS headers)
      if(NOT header MATCHES "^(.+)/include/(.+)$")
        continue()
      endif()
      set(folder ${CMAKE_MATCH_1})
      set(name ${CMAKE_MATCH_2})
      _corvex_sublayer_of(${folder} rank)
      if(rank STREQUAL "")
        continue()
      endif()
      if(DEFINED _owner_rank_${name} AND NOT rank LESS _owner_rank_${name})
        continue()
      endif()
      set(_owner_${name} ${folder})
      set(_owner_rank_${name} ${rank})
    endforeach()
  endforeach()
  set(read "")
  foreach(target IN LISTS targets)
    get_target_property(dir ${target} CORVEX_FOLDER)
    _corvex_sublayer_of(${dir} rank)
    if(rank STREQUAL "")
      continue()
    endif()
    get_target_property(links ${target} LINK_LIBRARIES)
    foreach(link IN LISTS links)
      if(NOT TARGET ${link})
        continue()
      endif()
      get_target_property(link_dir ${link} CORVEX_FOLDER)
      if(NOT link_dir)
        continue()
      endif()
      _corvex_sublayer_of(${link_dir} link_rank)
      if(NOT link_rank STREQUAL "" AND link_rank GREATER rank AND NOT "${dir}>${link_dir}" IN_LIST allowed)
        list(APPEND faults "${target} (${dir}) links ${link} (${link_dir})")
      endif()
    endforeach()
    _corvex_target_includes(${target} read includes)
    foreach(include IN LISTS includes)
      _corvex_split_include("${include}" source name)
      if(NOT DEFINED _owner_rank_${name} OR NOT _owner_rank_${name} GREATER rank
         OR "${dir}>${_owner_${name}}" IN_LIST allowed)
        continue()
      endif()
      file(RELATIVE_PATH shown ${CORVEX_ROOT_DIR} ${source})
      list(APPEND faults "${shown} (${dir}) includes ${name} (${_owner_${name}})")
    endforeach()
  endforeach()
  set(${out} "${faults}" PARENT_SCOPE)
endfunction()

# corvex_toolkit_free(folder [HEADERS regex...]): the libraries below `folder` show no window, so
# they are tested without a display and the windows reach them through interfaces. Their sources
# and exported headers include no header of the toolkit (wx/, gtk/, gdk/, X11/), none that a window
# library (GUI) exports from a source of its own, and none whose name matches one of HEADERS (the
# boxes and dialogs of a library that needs no toolkit to be linked); no such library is a window
# library itself. Checked by corvex_check_layers().
function(corvex_toolkit_free folder)
  cmake_parse_arguments(A "" "" "HEADERS" ${ARGN})
  if(NOT IS_DIRECTORY ${CORVEX_ROOT_DIR}/${folder})
    message(FATAL_ERROR "corvex_toolkit_free names ${folder}, which is no folder")
  endif()
  set_property(GLOBAL APPEND PROPERTY CORVEX_TOOLKIT_FREE_DIRS ${folder})
  set_property(GLOBAL PROPERTY CORVEX_TOOLKIT_FREE_HEADERS:${folder} "${A_HEADERS}")
endfunction()

# The faults of the toolkit-free folders. A window library's header is one below its include/
# named as one of its sources (src/wx/Frame.cpp exports lib/Frame.h); its toolkit-free sibling of
# the same folder exports the rest.
function(_corvex_check_toolkit_free out)
  get_property(free_dirs GLOBAL PROPERTY CORVEX_TOOLKIT_FREE_DIRS)
  get_property(targets GLOBAL PROPERTY CORVEX_LAYERED_TARGETS)
  set(faults "")
  if(NOT free_dirs)
    set(${out} "" PARENT_SCOPE)
    return()
  endif()
  set(gui_headers "")
  foreach(target IN LISTS targets)
    get_target_property(gui ${target} CORVEX_GUI)
    get_target_property(type ${target} TYPE)
    if(NOT gui OR NOT type MATCHES "LIBRARY")
      continue()
    endif()
    get_target_property(source_dir ${target} SOURCE_DIR)
    get_target_property(sources ${target} SOURCES)
    set(stems "")
    foreach(source IN LISTS sources)
      get_filename_component(stem ${source} NAME_WE)
      list(APPEND stems ${stem})
    endforeach()
    file(GLOB_RECURSE exported RELATIVE ${source_dir}/include ${source_dir}/include/*.h)
    foreach(header IN LISTS exported)
      get_filename_component(stem ${header} NAME_WE)
      if(stem IN_LIST stems)
        list(APPEND gui_headers ${header})
        set(_gui_owner_${header} ${target})
      endif()
    endforeach()
  endforeach()
  set(read "")
  foreach(target IN LISTS targets)
    get_target_property(dir ${target} CORVEX_FOLDER)
    _corvex_longest_holder("${dir}" "${free_dirs}" free)
    if(free STREQUAL "")
      continue()
    endif()
    get_property(forbidden GLOBAL PROPERTY CORVEX_TOOLKIT_FREE_HEADERS:${free})
    get_target_property(gui ${target} CORVEX_GUI)
    if(gui)
      list(APPEND faults "${target} (${dir}) is a window library")
    endif()
    _corvex_target_includes(${target} read includes)
    foreach(include IN LISTS includes)
      _corvex_split_include("${include}" source name)
      set(why "")
      if(name MATCHES "^(wx|gtk|gdk|X11)/")
        set(why "a toolkit header")
      elseif(name IN_LIST gui_headers)
        set(why "a header of the window library ${_gui_owner_${name}}")
      else()
        foreach(pattern IN LISTS forbidden)
          if(name MATCHES "${pattern}")
            set(why "a header it must not show boxes or dialogs through")
          endif()
        endforeach()
      endif()
      if(why)
        file(RELATIVE_PATH shown ${CORVEX_ROOT_DIR} ${source})
        list(APPEND faults "${shown} (${dir}) includes ${name}, ${why}")
      endif()
    endforeach()
  endforeach()
  set(${out} "${faults}" PARENT_SCOPE)
endfunction()

function(corvex_check_layers)
  get_property(targets GLOBAL PROPERTY CORVEX_LAYERED_TARGETS)
  set(faults "")
  foreach(target IN LISTS targets)
    get_target_property(dir ${target} CORVEX_FOLDER)
    _corvex_layer_of(${dir} layer)
    list(FIND CORVEX_LAYERS "${layer}" rank)
    get_target_property(links ${target} LINK_LIBRARIES)
    if(NOT links)
      continue()
    endif()
    foreach(link IN LISTS links)
      if(NOT TARGET ${link})
        continue()
      endif()
      get_target_property(real ${link} ALIASED_TARGET)
      if(real)
        set(link ${real})
      endif()
      get_target_property(link_dir ${link} CORVEX_FOLDER)
      if(NOT link_dir)
        continue()
      endif()
      _corvex_layer_of(${link_dir} link_layer)
      list(FIND CORVEX_LAYERS "${link_layer}" link_rank)
      if(link_rank GREATER rank)
        string(APPEND faults "\n  ${target} (${dir}, layer ${layer}) links ${link} (${link_dir}, layer ${link_layer})")
      endif()
    endforeach()
  endforeach()
  if(faults)
    message(FATAL_ERROR "A lower layer links a higher one:${faults}\nSee docs/ARCHITECTURE.md, \"Layers\".")
  endif()
  _corvex_check_sublayers(sub_faults)
  if(sub_faults)
    list(JOIN sub_faults "\n  " shown)
    message(FATAL_ERROR "A lower sub-layer links or includes a higher one:\n  ${shown}\n"
      "See docs/ARCHITECTURE.md, \"Layers\".")
  endif()
  _corvex_check_toolkit_free(free_faults)
  if(free_faults)
    list(JOIN free_faults "\n  " shown)
    message(FATAL_ERROR "A library that shows no window reaches the window toolkit:\n  ${shown}\n"
      "See docs/ARCHITECTURE.md, \"Layers\".")
  endif()
  _corvex_check_fuzz_reach(fuzz_faults)
  if(fuzz_faults)
    list(JOIN fuzz_faults "\n  " shown)
    message(FATAL_ERROR "A fuzz target reaches a window library, which carries no coverage "
      "instrumentation (CORVEX_COVERAGE_FLAGS):\n  ${shown}")
  endif()
endfunction()

# Sets OUT to "fuzz target -> window library" for every window library a fuzz target links,
# directly or through other libraries.
function(_corvex_check_fuzz_reach out)
  get_property(fuzzers GLOBAL PROPERTY CORVEX_FUZZ_TARGETS)
  set(found "")
  foreach(fuzzer IN LISTS fuzzers)
    if(NOT TARGET ${fuzzer})
      continue()
    endif()
    set(queue ${fuzzer})
    set(seen ${fuzzer})
    while(queue)
      list(POP_FRONT queue target)
      get_target_property(links ${target} LINK_LIBRARIES)
      get_target_property(public ${target} INTERFACE_LINK_LIBRARIES)
      foreach(link IN LISTS links public)
        if(NOT TARGET ${link} OR link IN_LIST seen)
          continue()
        endif()
        list(APPEND seen ${link})
        get_target_property(imported ${link} IMPORTED)
        if(imported)
          continue()
        endif()
        get_target_property(gui ${link} CORVEX_GUI)
        if(gui)
          list(APPEND found "${fuzzer} -> ${link}")
        endif()
        list(APPEND queue ${link})
      endforeach()
    endwhile()
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()
