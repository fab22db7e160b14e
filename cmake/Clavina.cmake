# Shared build settings and the helpers every CMakeLists uses:
#   clavina_library(name DIR)          static library from DIR/Sources/**.cpp
#   clavina_test(name SOURCES ... LIBS ... [THREADS] [NO_MAIN] [REAL_TIME] [ENV ...])
#   clavina_test_support(name SOURCES ... LIBS ...)  sources shared by several tests
#   clavina_fuzz(name SOURCES ... LIBS ... SEEDS dir RUNS n)
#   clavina_benchmark(name SOURCES ... LIBS ...)
#   clavina_test_folders()             add_subdirectory for each Tests/*/ with a CMakeLists.txt

find_package(Threads REQUIRED)

# Generated pieces must be bit-for-bit reproducible: no fused multiply-add.
add_compile_options(-Wall -Wextra -ffp-contract=off)

if(CLAVINA_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "CLAVINA_FUZZ needs clang (CC=clang CXX=clang++)")
  endif()
  add_compile_options(-fsanitize=address,undefined,fuzzer-no-link -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
elseif(CLAVINA_SANITIZE STREQUAL "address")
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
elseif(CLAVINA_SANITIZE STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
elseif(NOT CLAVINA_SANITIZE STREQUAL "")
  message(FATAL_ERROR "CLAVINA_SANITIZE must be address, thread or empty")
endif()

# Debug information: line tables only (-g1) wherever nobody steps through the
# code in a debugger: the sanitizer and fuzz builds, and the tests and
# benchmarks of the default build (see clavina_line_tables). File and line
# still show in every stack trace; full -g makes these compiles half as long
# again. The libraries and the program of the default build keep full -g.
set(CLAVINA_LINE_TABLES $<$<CONFIG:RelWithDebInfo>:-g1>)
if(CLAVINA_FUZZ OR NOT CLAVINA_SANITIZE STREQUAL "")
  add_compile_options(${CLAVINA_LINE_TABLES})
endif()
function(clavina_line_tables target)
  target_compile_options(${target} PRIVATE ${CLAVINA_LINE_TABLES})
endfunction()

# Sanitized code runs several times slower: tests that keep time against the
# wall clock widen their tolerances there (the plain build keeps them tight).
if(CLAVINA_FUZZ OR NOT CLAVINA_SANITIZE STREQUAL "")
  add_compile_definitions(CLAVINA_SANITIZED=1)
endif()

# GoogleTest is built from Debian's sources with our flags, so that the
# sanitizers see it too.
if(NOT CLAVINA_FUZZ)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)

  # GoogleTest's and GoogleMock's headers are a good part of each test's
  # compile: they are parsed once per build, into a precompiled header that
  # every test reuses (the compile flags are the same for all).
  set(pch_source ${CMAKE_BINARY_DIR}/clavina_test_pch.cpp)
  file(GENERATE OUTPUT ${pch_source} CONTENT "// The precompiled test headers' own unit.\n")
  add_library(clavina_test_pch STATIC EXCLUDE_FROM_ALL ${pch_source})
  target_link_libraries(clavina_test_pch PRIVATE GTest::gmock)
  clavina_line_tables(clavina_test_pch)
  target_compile_definitions(clavina_test_pch PRIVATE
    CLAVINA_SOURCE_DIR="${PROJECT_SOURCE_DIR}" CLAVINA_BINARY_DIR="${CMAKE_BINARY_DIR}")
  target_precompile_headers(clavina_test_pch PRIVATE <gtest/gtest.h> <gmock/gmock.h>)
endif()
# A test target's use of the precompiled headers (it must define the same
# macros as clavina_test_pch). Read from there, libstdc++'s headers no longer
# count as system headers for GCC 12's object-size warnings, which then report
# their known false alarm on std::string's operator+ (a copy "out of the
# bounds" of the short-string buffer) in the tests' string building. The
# tests go without these three warnings; the libraries and the program keep
# them.
function(clavina_test_headers target)
  target_precompile_headers(${target} REUSE_FROM clavina_test_pch)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-array-bounds -Wno-stringop-overflow -Wno-stringop-overread)
  endif()
endfunction()

set(CLAVINA_LSAN_SUPPRESSIONS ${PROJECT_SOURCE_DIR}/cmake/lsan.supp)
set(CLAVINA_TSAN_SUPPRESSIONS ${PROJECT_SOURCE_DIR}/cmake/tsan.supp)
# The whole program's runs under TSan name only the system libraries' own
# reports.
set(CLAVINA_TSAN_PROGRAM_SUPPRESSIONS ${PROJECT_SOURCE_DIR}/cmake/tsan_program.supp)

# Assertion reports name a file by its path inside its own library
# ("Sources/SmartPointer.cpp"), and a header of another library by its path
# from the including library ("../utility/Sources/Singleton.h"). GCC tries
# the last map first, so the library's own folder wins over the root.
function(clavina_file_names target dir)
  target_compile_options(${target} PRIVATE
    -fmacro-prefix-map=${PROJECT_SOURCE_DIR}/=../
    -fmacro-prefix-map=${dir}/=)
endfunction()

function(clavina_library name dir)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/Sources/*.cpp)
  list(FILTER sources EXCLUDE REGEX "/Sources/main\\.cpp$")
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    clavina_file_names(${name} ${dir})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
  endif()
endfunction()

function(clavina_test_folders)
  file(GLOB lists CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/Tests/*/CMakeLists.txt)
  foreach(list ${lists})
    get_filename_component(folder ${list} DIRECTORY)
    add_subdirectory(${folder})
  endforeach()
endfunction()

# The library a test belongs to (utility, graphics or app), from the folder
# that declares it: every test carries it as a label, so that
# "ctest -L graphics" runs one library's tests.
function(clavina_library_label out)
  file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  string(REGEX REPLACE "/.*" "" library "${relative}")
  set(${out} ${library} PARENT_SCOPE)
endfunction()

# The tests that judge timing against the wall clock run through this
# launcher: at a real-time priority where the system allows it (see the
# script), so that other work on a busy machine does not hold up the threads
# whose timing they judge.
set(CLAVINA_REAL_TIME_LAUNCHER ${PROJECT_SOURCE_DIR}/cmake/real_time.sh)

# One ctest test per executable. THREADS marks the tests that the TSan build
# runs; NO_MAIN for tests that bring their own main (subprocess fixtures);
# REAL_TIME for tests that measure what is played against the wall clock (the
# wave recordings): ctest runs them alone, so no other test takes the cores
# they keep time on, and through CLAVINA_REAL_TIME_LAUNCHER.
function(clavina_test name)
  cmake_parse_arguments(T "THREADS;NO_MAIN;REAL_TIME" "" "SOURCES;LIBS;ENV;LABELS" ${ARGN})
  if(CLAVINA_FUZZ)
    return()
  endif()
  if(CLAVINA_SANITIZE STREQUAL "thread" AND NOT T_THREADS)
    return()
  endif()
  add_executable(${name} ${T_SOURCES})
  clavina_line_tables(${name})
  clavina_test_headers(${name})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gmock)
  if(NOT T_NO_MAIN)
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  target_compile_definitions(${name} PRIVATE
    CLAVINA_SOURCE_DIR="${PROJECT_SOURCE_DIR}" CLAVINA_BINARY_DIR="${CMAKE_BINARY_DIR}")
  clavina_file_names(${name} ${CMAKE_CURRENT_SOURCE_DIR})
  if(T_REAL_TIME)
    add_test(NAME ${name} COMMAND ${CLAVINA_REAL_TIME_LAUNCHER} $<TARGET_FILE:${name}>)
  else()
    add_test(NAME ${name} COMMAND ${name})
  endif()
  clavina_library_label(library)
  set(labels ${library} ${T_LABELS})
  if(T_THREADS)
    list(APPEND labels threads)
  endif()
  set_tests_properties(${name} PROPERTIES
    LABELS "${labels}"
    ENVIRONMENT "ALSOFT_DRIVERS=null;LSAN_OPTIONS=suppressions=${CLAVINA_LSAN_SUPPRESSIONS}:print_suppressions=0;TSAN_OPTIONS=suppressions=${CLAVINA_TSAN_SUPPRESSIONS}:halt_on_error=1:second_deadlock_stack=1;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1;${T_ENV}"
    TIMEOUT 600)
  if(T_REAL_TIME)
    set_tests_properties(${name} PROPERTIES RUN_SERIAL TRUE)
  endif()
endfunction()

# Sources that several tests share, compiled once into a library that those
# tests link. Built only when a test of the build links it (the TSan build
# runs some tests only, the fuzz build none).
function(clavina_test_support name)
  cmake_parse_arguments(S "" "" "SOURCES;LIBS" ${ARGN})
  if(CLAVINA_FUZZ)
    return()
  endif()
  add_library(${name} STATIC EXCLUDE_FROM_ALL ${S_SOURCES})
  clavina_line_tables(${name})
  clavina_test_headers(${name})
  target_link_libraries(${name} PUBLIC ${S_LIBS} GTest::gmock)
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_compile_definitions(${name} PRIVATE
    CLAVINA_SOURCE_DIR="${PROJECT_SOURCE_DIR}" CLAVINA_BINARY_DIR="${CMAKE_BINARY_DIR}")
  clavina_file_names(${name} ${CMAKE_CURRENT_SOURCE_DIR})
endfunction()

# libFuzzer harness: built and run only in the fuzz build, for a bounded
# number of runs over a copy of the seed corpus.
function(clavina_fuzz name)
  cmake_parse_arguments(F "" "SEEDS;RUNS" "SOURCES;LIBS" ${ARGN})
  if(NOT CLAVINA_FUZZ)
    return()
  endif()
  add_executable(${name} ${F_SOURCES})
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  clavina_file_names(${name} ${CMAKE_CURRENT_SOURCE_DIR})
  set(work ${CMAKE_CURRENT_BINARY_DIR}/${name}_corpus)
  file(MAKE_DIRECTORY ${work})
  if(NOT F_RUNS)
    set(F_RUNS 20000)
  endif()
  add_test(NAME ${name}
           COMMAND ${name} -runs=${F_RUNS} -timeout=10 -rss_limit_mb=2048 ${work} ${F_SEEDS})
  clavina_library_label(library)
  set_tests_properties(${name} PROPERTIES LABELS "${library};fuzz" TIMEOUT 1200
    ENVIRONMENT "ASAN_OPTIONS=detect_leaks=1;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
endfunction()

function(clavina_benchmark name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  find_package(benchmark REQUIRED)
  add_executable(${name} ${B_SOURCES})
  clavina_line_tables(${name})
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark)
  target_compile_definitions(${name} PRIVATE
    CLAVINA_SOURCE_DIR="${PROJECT_SOURCE_DIR}" CLAVINA_BINARY_DIR="${CMAKE_BINARY_DIR}")
  clavina_file_names(${name} ${CMAKE_CURRENT_SOURCE_DIR})
endfunction()
