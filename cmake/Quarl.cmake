# Helpers shared by every subsystem's CMakeLists.

# quarl_library(<target> [DEPS <libs>...] [PUBLIC_LIBS <system libs>...])
# Builds one static library from every .cpp in the calling folder and its subfolders.
function(quarl_library target)
  cmake_parse_arguments(Q "" "" "DEPS;PUBLIC_LIBS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(pattern ${Q_EXCLUDE})
    list(FILTER srcs EXCLUDE REGEX "${pattern}")
  endforeach()
  if(NOT srcs)
    # A subsystem folder that has no sources yet still gives a library its users can link.
    set(empty ${CMAKE_CURRENT_BINARY_DIR}/${target}_empty.cpp)
    file(WRITE ${empty} "")
    set(srcs ${empty})
  endif()
  add_library(${target} STATIC ${srcs})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  if(QUARL_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${QUARL_UNITY_BATCH})
  endif()
  target_link_libraries(${target} PUBLIC ${Q_DEPS} ${Q_PUBLIC_LIBS})
endfunction()

# quarl_tests(<prefix> LIBS <libs>... [ONE_PROCESS_PER_TEST <test file names>...])
# One test program per folder, <prefix>_tests, from every *_test.cpp in it, so a test file is added
# by creating it. Its sources are compiled in batches (QUARL_UNITY): a separate program and
# translation unit per file made the build re-read GoogleTest and the engine headers, and link,
# over two hundred times.
# Each test file is one ctest entry, <prefix>_<file name>, running that file's tests in one
# process: a sanitized process takes a third of a second to start, more than most tests take.
# The named files (the stem, e.g. GameOnEveryWindow_test) get one entry, and process, per test
# instead. The entries are listed from the built program as it links, beside the rest of the build.
# A file that runs long sets QUARL_TEST_TIMEOUT_<prefix>_<file name> (seconds for the whole file,
# or for each test of a file named in ONE_PROCESS_PER_TEST) before the call.
function(quarl_tests prefix)
  cmake_parse_arguments(Q "" "" "LIBS;ONE_PROCESS_PER_TEST" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  set(target ${prefix}_tests)
  add_executable(${target} ${srcs})
  target_link_libraries(${target} PRIVATE ${Q_LIBS} quarl_test_support GTest::gtest GTest::gmock GTest::gtest_main)
  # Every test may read the engine test pack (QUARL_TEST_DATA_DIR); it is built first.
  if(TARGET quarl_test_data_dir)
    target_link_libraries(${target} PRIVATE quarl_test_data_dir)
  endif()
  if(QUARL_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${QUARL_UNITY_BATCH})
  endif()
  set(timeouts "")
  foreach(src ${srcs})
    get_filename_component(stem ${src} NAME_WE)
    if(DEFINED QUARL_TEST_TIMEOUT_${prefix}_${stem})
      list(APPEND timeouts "${stem}=${QUARL_TEST_TIMEOUT_${prefix}_${stem}}")
    endif()
  endforeach()
  # Lists go through the command line with commas: a semicolon would split the argument.
  string(REPLACE ";" "," timeouts "${timeouts}")
  string(REPLACE ";" "," isolated "${Q_ONE_PROCESS_PER_TEST}")
  set(listed ${CMAKE_CURRENT_BINARY_DIR}/${target}_list.cmake)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -D PROGRAM=$<TARGET_FILE:${target}> -D PREFIX=${prefix}
            -D WORKING_DIRECTORY=${CMAKE_CURRENT_BINARY_DIR} -D SOURCE_DIR=${PROJECT_SOURCE_DIR}
            -D TIMEOUTS=${timeouts} -D ONE_PROCESS_PER_TEST=${isolated} -D OUTPUT=${listed}
            -P ${PROJECT_SOURCE_DIR}/cmake/QuarlTestList.cmake
    BYPRODUCTS ${listed}
    VERBATIM)
  # ctest reads the list when it exists; a program that was never built shows as one failing entry.
  set(include ${CMAKE_CURRENT_BINARY_DIR}/${target}_include.cmake)
  file(WRITE ${include}
    "if(EXISTS \"${listed}\")\n  include(\"${listed}\")\nelse()\n  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include})
endfunction()
