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
  target_link_libraries(${target} PUBLIC ${Q_DEPS} ${Q_PUBLIC_LIBS})
endfunction()

# quarl_tests(<prefix> LIBS <libs>...)
# One test program per test source in the calling folder, so a test file is added by creating it.
function(quarl_tests prefix)
  cmake_parse_arguments(Q "" "" "LIBS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  foreach(src ${srcs})
    get_filename_component(name ${src} NAME_WE)
    set(target ${prefix}_${name})
    add_executable(${target} ${src})
    target_link_libraries(${target} PRIVATE ${Q_LIBS} quarl_test_support GTest::gtest GTest::gmock GTest::gtest_main)
    # Every test may read the engine test pack (QUARL_TEST_DATA_DIR); it is built first.
    if(TARGET quarl_test_data_dir)
      target_link_libraries(${target} PRIVATE quarl_test_data_dir)
    endif()
    # A program whose cases run longer sets QUARL_TEST_TIMEOUT_<target> before the call.
    set(timeout 120)
    if(DEFINED QUARL_TEST_TIMEOUT_${target})
      set(timeout ${QUARL_TEST_TIMEOUT_${target}})
    endif()
    # The tests are listed as each program is linked, beside the rest of the build, rather than
    # one program after another when ctest starts. A program given a longer time runs long: its
    # cost puts it first, so it does not end the run alone on one core. Listing a sanitized
    # program beside a busy build can take far longer than the default five seconds.
    gtest_discover_tests(${target} DISCOVERY_MODE POST_BUILD DISCOVERY_TIMEOUT 120
      WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
      PROPERTIES TIMEOUT ${timeout} COST ${timeout} ENVIRONMENT "QUARL_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
  endforeach()
endfunction()
