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
    target_link_libraries(${tests} PRIVATE ${lib} ${ARG_TEST_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
    gtest_discover_tests(${tests}
      WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
      PROPERTIES LABELS ${name}
      DISCOVERY_TIMEOUT 60)
    kavra_label_tests(${tests} ${name})
  endif()
endfunction()
