# Registers a GoogleTest program with CTest as one test per test suite. A process per test cost
# more than most tests themselves (sanitizer start-up, the leak scan at exit, a toolkit and an X
# server for window tests); a suite per process keeps the suites running in parallel and the
# failing test's name in the output.
#
# vh_add_test_suites(<target> [LABELS ...] [ENVIRONMENT ...] [SUITE_ENVIRONMENT <regex> ...])
# The target's CROSSCOMPILING_EMULATOR, if set, runs the listing and every suite. The suites are
# listed when CTest starts and the program or its registration is newer than the last listing.
# The suites whose names match the regular expression get the further variables after the others.
function(vh_add_test_suites target)
    cmake_parse_arguments(arg "" "" "LABELS;ENVIRONMENT;SUITE_ENVIRONMENT" ${ARGN})
    get_target_property(emulator ${target} CROSSCOMPILING_EMULATOR)
    if(NOT emulator)
        set(emulator "")
    endif()
    set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites_include.cmake")
    file(GENERATE OUTPUT "${include_file}" CONTENT
"set(vh_suites_target [==[${target}]==])
set(vh_suites_exe [==[$<TARGET_FILE:${target}>]==])
set(vh_suites_emulator [==[${emulator}]==])
set(vh_suites_labels [==[${arg_LABELS}]==])
set(vh_suites_environment [==[${arg_ENVIRONMENT}]==])
set(vh_suites_suite_environment [==[${arg_SUITE_ENVIRONMENT}]==])
set(vh_suites_dir [==[${CMAKE_CURRENT_BINARY_DIR}]==])
set(vh_suites_include [==[${include_file}]==])
set(vh_suites_list [==[${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake]==])
include([==[${CMAKE_CURRENT_FUNCTION_LIST_DIR}/VhTestSuitesDiscover.cmake]==])
")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()
