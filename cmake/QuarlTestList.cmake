# Run after a folder's test program links (cmake -P): writes the ctest entries of its test files.
# In: PROGRAM, PREFIX, WORKING_DIRECTORY, SOURCE_DIR, OUTPUT, TIMEOUTS ("<file stem>=<s>,...") and
# ONE_PROCESS_PER_TEST ("<file stem>,..."). The program lists its tests with the file that
# defines each; every file becomes one entry running its tests through a filter: its whole
# suites by name, and the tests of a suite it shares with another file one by one.

cmake_minimum_required(VERSION 3.25)

set(json_file "${OUTPUT}.json")
file(REMOVE "${json_file}")
# A sanitized program beside a busy build can take far longer than a quiet one to start.
execute_process(COMMAND "${PROGRAM}" --gtest_list_tests "--gtest_output=json:${json_file}"
                WORKING_DIRECTORY "${WORKING_DIRECTORY}"
                TIMEOUT 300
                RESULT_VARIABLE result
                OUTPUT_VARIABLE output
                ERROR_VARIABLE output)
if(NOT result EQUAL 0 OR NOT EXISTS "${json_file}")
  file(REMOVE "${OUTPUT}")
  message(FATAL_ERROR "${PROGRAM} did not list its tests (${result}):\n${output}")
endif()
file(READ "${json_file}" json)
file(REMOVE "${json_file}")

string(REPLACE "," ";" isolated "${ONE_PROCESS_PER_TEST}")
string(REPLACE "," ";" timeout_pairs "${TIMEOUTS}")

# The tests of each file, and the files of each suite.
set(stems "")
string(JSON suite_count LENGTH "${json}" testsuites)
math(EXPR last_suite "${suite_count} - 1")
foreach(s RANGE ${last_suite})
  string(JSON suite_json GET "${json}" testsuites ${s})
  string(JSON suite GET "${suite_json}" name)
  string(JSON test_count LENGTH "${suite_json}" testsuite)
  math(EXPR last_test "${test_count} - 1")
  set(suite_stems "")
  foreach(t RANGE ${last_test})
    string(JSON name GET "${suite_json}" testsuite ${t} name)
    string(JSON file GET "${suite_json}" testsuite ${t} file)
    get_filename_component(stem "${file}" NAME_WE)
    list(APPEND stems "${stem}")
    list(APPEND tests_of_${stem} "${suite}.${name}")
    list(APPEND suite_stems "${stem}")
  endforeach()
  list(REMOVE_DUPLICATES suite_stems)
  list(LENGTH suite_stems shared)
  foreach(stem ${suite_stems})
    if(shared EQUAL 1)
      list(APPEND filter_of_${stem} "${suite}.*")
    else()
      foreach(test ${tests_of_${stem}})
        if(test MATCHES "^${suite}\\.")
          list(APPEND filter_of_${stem} "${test}")
        endif()
      endforeach()
    endif()
  endforeach()
endforeach()
list(REMOVE_DUPLICATES stems)

set(text "# Written by QuarlTestList.cmake from ${PROGRAM}\n")
macro(add_entry name filter timeout cost)
  string(APPEND text "add_test([==[${name}]==] [==[${PROGRAM}]==] [==[--gtest_filter=${filter}]==])\n"
         "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${WORKING_DIRECTORY}]==]"
         " TIMEOUT ${timeout} COST ${cost} ENVIRONMENT [==[QUARL_SOURCE_DIR=${SOURCE_DIR}]==])\n")
endmacro()
foreach(stem ${stems})
  # A whole file in one process: generous, for a slow machine; a long file says how long.
  set(timeout 600)
  foreach(pair ${timeout_pairs})
    if(pair MATCHES "^${stem}=([0-9]+)$")
      set(timeout ${CMAKE_MATCH_1})
    endif()
  endforeach()
  list(LENGTH tests_of_${stem} count)
  if(stem IN_LIST isolated)
    foreach(test ${tests_of_${stem}})
      add_entry("${PREFIX}_${stem}/${test}" "${test}" ${timeout} ${timeout})
    endforeach()
  else()
    # Files with a long time start first, then the files with more tests, so that no long one
    # ends the run alone on one core.
    math(EXPR cost "${timeout} + ${count}")
    list(JOIN filter_of_${stem} ":" filter)
    add_entry("${PREFIX}_${stem}" "${filter}" ${timeout} ${cost})
  endif()
endforeach()
file(WRITE "${OUTPUT}" "${text}")
