# Helpers that keep each folder's CMakeLists.txt to a few lines: a folder is one
# library of its sources and one test program of its *_test.cpp files.

# dalwick_library(NAME [SOURCES ...] [EXCLUDE ...] [DEPS ...])
# Without SOURCES, every .cpp of the folder that is not a test, a fuzz target or
# a main.cpp goes into the library.
#
# A library sees its own folder and its DEPS' folders, nothing else: its
# include path is a folder of the build tree that holds one link, named as the
# source folder is named from the top (platform/line), to that source folder.
# So "platform/line/port_line.h" is found from the line library and from what
# links it, and an include that runs to a layer the library does not stand on
# does not compile.
function(dalwick_include_root name out)
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  set(root ${PROJECT_BINARY_DIR}/include/${name})
  get_filename_component(parent ${root}/${folder} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  if(NOT IS_SYMLINK ${root}/${folder})
    file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${root}/${folder} SYMBOLIC)
  endif()
  set(${out} ${root} PARENT_SCOPE)
endfunction()

function(dalwick_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;EXCLUDE;DEPS" ${ARGN})
  if(ARG_SOURCES)
    set(sources ${ARG_SOURCES})
  else()
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    list(FILTER sources EXCLUDE REGEX "(_test|_fuzz|/main)\\.cpp$")
  endif()
  foreach(ex ${ARG_EXCLUDE})
    list(FILTER sources EXCLUDE REGEX "/${ex}$")
  endforeach()
  dalwick_include_root(${name} root)
  if(NOT sources)
    # A folder of headers only.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${root})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
    return()
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${root})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

# dalwick_tests(NAME [LABEL unit|e2e] [DEPS ...]): the folder's *_test.cpp files
# as one GoogleTest program, each test registered with CTest under the label
# (unit by default; `ctest -L unit` is the quick run).
function(dalwick_tests name)
  cmake_parse_arguments(ARG "" "LABEL" "DEPS" ${ARGN})
  if(NOT ARG_LABEL)
    set(ARG_LABEL unit)
  endif()
  if(NOT DALWICK_BUILD_TESTS)
    return()
  endif()
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  # Where the tests find their fixtures: __FILE__ is relative to the build
  # folder when ccache's base_dir rewrote the paths, and tests change folder.
  target_compile_definitions(${name} PRIVATE DALWICK_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} dalwick_test_support GTest::gtest_main GTest::gmock)
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    PROPERTIES LABELS ${ARG_LABEL} ENVIRONMENT "DALWICK_BIN_DIR=${PROJECT_BINARY_DIR}/bin"
    DISCOVERY_TIMEOUT 60)
endfunction()

# dalwick_fuzz_targets(LIBRARY): with DALWICK_FUZZ, each *_fuzz.cpp of the
# folder as a libFuzzer program (clang) on LIBRARY; scripts/fuzz.sh builds
# and runs them.
function(dalwick_fuzz_targets library)
  if(NOT DALWICK_FUZZ)
    return()
  endif()
  target_compile_options(${library} PRIVATE -fsanitize=fuzzer-no-link)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_fuzz.cpp)
  foreach(source ${sources})
    get_filename_component(name ${source} NAME_WE)
    add_executable(${name} ${source})
    target_compile_definitions(${name} PRIVATE DALWICK_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(${name} PRIVATE ${library})
  endforeach()
endfunction()
