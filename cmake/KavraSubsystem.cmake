# kavra_subsystem(<Name> [DEPS <targets...>])
#
# One static library per subsystem directory: every .cpp/.c below the calling
# directory, except those under a Tests/ folder or under a folder with a
# CMakeLists.txt of its own, goes into the library Kavra<Name>. Every .cpp
# under a Tests/ folder goes into one GoogleTest program Kavra<Name>Tests whose tests carry the CTest label <Name>.
# Sources are globbed so that work on separate areas of a subsystem does not
# collide on one list; CONFIGURE_DEPENDS re-globs on every build.
include(${CMAKE_CURRENT_LIST_DIR}/KavraTestLabels.cmake)

set(KAVRA_OWN_WARNINGS -Wall -Wextra)
if(KAVRA_WERROR)
  list(APPEND KAVRA_OWN_WARNINGS -Werror)
endif()
# GCC 12 at -O2/-O3 reports overlaps and overruns in std::string and std::vector copies it inlined (sizes
# near 2^63, offsets one past an end, that no path reaches); the Debug tree, which CI builds, keeps the
# checks.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13 AND
   NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
  list(APPEND KAVRA_OWN_WARNINGS -Wno-restrict -Wno-array-bounds -Wno-stringop-overflow -Wno-stringop-overread)
endif()

# Test files compile in unity batches of this many, in the order of the program's source list: a test
# file pays mostly for the headers it shares with its neighbours (GoogleTest, GoogleMock, the engine's)
# and for the templates of those it instantiates, once per batch instead of once per file. 0 compiles each
# test file alone (to find which file of a batch a message comes from). Optimised trees (the benchmarks')
# compile test files alone by default: there GCC 12's -Wrestrict misreads std::string copies inlined across
# a batch's files.
if(CMAKE_BUILD_TYPE STREQUAL "Debug")
  set(kavra_default_batch 16)
else()
  set(kavra_default_batch 0)
endif()
set(KAVRA_TEST_UNITY_BATCH ${kavra_default_batch} CACHE STRING "Test files per unity batch (0: every test file alone)")

# kavra_test_batches(<target>)
#
# Compiles a test program's (or test object library's) .cpp files in unity batches: generated files in
# the build tree, each including up to KAVRA_TEST_UNITY_BATCH of them by their path from the source root
# (not their absolute path, so that the compiler cache shares the batches between clones of the tree).
# Files in a batch share one translation unit: names at file scope must not collide between them, and a
# using-directive reaches the files after it. A test file that cannot share one says so in a comment among
# its first lines, beginning "// Built alone:" and giving the reason; it is compiled by itself.
function(kavra_test_batches target)
  if(NOT KAVRA_TEST_UNITY_BATCH GREATER 0)
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  set(kept "")
  set(batched "")
  foreach(src IN LISTS sources)
    if(src MATCHES "^\\$<" OR NOT src MATCHES "\\.cpp$")
      list(APPEND kept ${src})
      continue()
    endif()
    if(NOT IS_ABSOLUTE ${src})
      set(src ${CMAKE_CURRENT_SOURCE_DIR}/${src})
    endif()
    file(STRINGS ${src} alone LIMIT_INPUT 4096 REGEX "^// Built alone:")
    if(alone)
      list(APPEND kept ${src})
    else()
      list(APPEND batched ${src})
    endif()
  endforeach()
  set(batches "")
  list(LENGTH batched count)
  # Starts run to the last element: SUBLIST refuses a start at the list's end (a count that is a whole
  # number of batches), and a range may not end below its start (nothing to batch).
  if(count GREATER 0)
    math(EXPR last "${count} - 1")
    foreach(first RANGE 0 ${last} ${KAVRA_TEST_UNITY_BATCH})
      list(SUBLIST batched ${first} ${KAVRA_TEST_UNITY_BATCH} members)
      set(content "// Written by kavra_test_batches.\n")
      foreach(src IN LISTS members)
        file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${src})
        string(APPEND content "#include \"${relative}\"\n")
      endforeach()
      list(LENGTH batches index)
      set(batch ${CMAKE_CURRENT_BINARY_DIR}/${target}Batches/batch_${index}.cpp)
      # Rewritten only when its list changes, so that a configure run alone recompiles nothing.
      file(CONFIGURE OUTPUT ${batch} CONTENT "${content}" @ONLY)
      list(APPEND batches ${batch})
    endforeach()
  endif()
  set_property(TARGET ${target} PROPERTY SOURCES ${kept} ${batches})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
  # A fixture in an anonymous namespace of an included .cpp is not a header's type: the warning is meant
  # for headers only.
  target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
endfunction()

function(kavra_subsystem name)
  cmake_parse_arguments(ARG "" "" "DEPS;TEST_DEPS" ${ARGN})
  file(GLOB_RECURSE all_sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  # A folder below with a CMakeLists.txt of its own is a subsystem of its own (a later layer).
  file(GLOB_RECURSE nested_lists CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  set(nested_dirs "")
  foreach(list_file IN LISTS nested_lists)
    get_filename_component(nested_dir ${list_file} DIRECTORY)
    file(RELATIVE_PATH nested_rel ${CMAKE_CURRENT_SOURCE_DIR} ${nested_dir})
    list(APPEND nested_dirs ${nested_rel})
  endforeach()
  set(lib_sources "")
  set(test_sources "")
  foreach(src IN LISTS all_sources)
    file(RELATIVE_PATH rel ${CMAKE_CURRENT_SOURCE_DIR} ${src})
    set(in_nested FALSE)
    foreach(nested_rel IN LISTS nested_dirs)
      string(FIND "${rel}" "${nested_rel}/" position)
      if(position EQUAL 0)
        set(in_nested TRUE)
      endif()
    endforeach()
    if(in_nested)
      continue()
    endif()
    if(rel MATCHES "(^|/)Tests/")
      list(APPEND test_sources ${src})
    else()
      list(APPEND lib_sources ${src})
    endif()
  endforeach()

  set(lib Kavra${name})
  if(lib_sources)
    add_library(${lib} STATIC ${lib_sources})
    target_include_directories(${lib} PUBLIC ${PROJECT_SOURCE_DIR})
    target_compile_options(${lib} PRIVATE ${KAVRA_OWN_WARNINGS})
    target_link_libraries(${lib} PUBLIC ${ARG_DEPS} Threads::Threads)
  else()
    # A subsystem whose code has not landed yet: headers only.
    add_library(${lib} INTERFACE)
    target_include_directories(${lib} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${lib} INTERFACE ${ARG_DEPS} Threads::Threads)
  endif()

  # The fuzz tree builds the libraries only.
  if(test_sources AND NOT KAVRA_FUZZ)
    set(tests ${lib}Tests)
    add_executable(${tests} ${test_sources})
    target_compile_options(${tests} PRIVATE ${KAVRA_OWN_WARNINGS})
    kavra_test_batches(${tests})
    target_link_libraries(${tests} PRIVATE ${lib} ${ARG_TEST_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
    kavra_discover_suites(${tests} LABEL ${name})
  endif()
endfunction()
