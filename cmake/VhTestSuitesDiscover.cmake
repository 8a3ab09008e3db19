# Run by CTest through the include file vh_add_test_suites writes: lists the program's suites
# when the program or its registration is newer than the last listing and registers one test per suite.
if(NOT EXISTS "${vh_suites_exe}")
    # Like a missing program in any other test: the run fails and names it.
    add_test("${vh_suites_target}_NOT_BUILT" "${vh_suites_target}_NOT_BUILT")
    return()
endif()

set(stale FALSE)
foreach(source IN ITEMS "${vh_suites_exe}" "${vh_suites_include}" "${CMAKE_CURRENT_LIST_FILE}")
    if(NOT EXISTS "${vh_suites_list}" OR "${source}" IS_NEWER_THAN "${vh_suites_list}")
        set(stale TRUE)
    endif()
endforeach()
if(stale)
    execute_process(COMMAND ${vh_suites_emulator} "${vh_suites_exe}" --gtest_list_tests
        WORKING_DIRECTORY "${vh_suites_dir}"
        OUTPUT_VARIABLE listing
        RESULT_VARIABLE result
        TIMEOUT 120)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "Listing the tests of ${vh_suites_exe} failed (${result}):\n${listing}")
    endif()
    # Each word of the command bracketed: the emulator's options hold spaces.
    set(command "")
    foreach(word IN LISTS vh_suites_emulator ITEMS "${vh_suites_exe}")
        string(APPEND command " [==[${word}]==]")
    endforeach()
    # Each property one bracketed value, its items separated by semicolons: set_tests_properties
    # takes properties and values in pairs, so an item written as a word of its own became the
    # name of a property and the next item its value.
    set(suite_regex "")
    set(suite_environment "")
    if(vh_suites_suite_environment)
        set(suite_environment "${vh_suites_suite_environment}")
        list(POP_FRONT suite_environment suite_regex)
    endif()
    set(script "")
    string(REPLACE "\n" ";" lines "${listing}")
    foreach(line IN LISTS lines)
        # Suite lines start in column one ("Suite." or "Prefix/Suite." with a type comment).
        if(line MATCHES "^([A-Za-z_][A-Za-z0-9_/]*)\\.( |$)")
            set(suite "${CMAKE_MATCH_1}")
            set(environment "${vh_suites_environment}")
            if(suite_regex AND suite MATCHES "${suite_regex}")
                list(APPEND environment ${suite_environment})
            endif()
            string(APPEND script
                "add_test([==[${suite}]==]${command} [==[--gtest_filter=${suite}.*]==])\n"
                "set_tests_properties([==[${suite}]==] PROPERTIES WORKING_DIRECTORY [==[${vh_suites_dir}]==]")
            if(vh_suites_labels)
                string(APPEND script " LABELS [==[${vh_suites_labels}]==]")
            endif()
            if(environment)
                string(APPEND script " ENVIRONMENT [==[${environment}]==]")
            endif()
            string(APPEND script ")\n")
        endif()
    endforeach()
    file(WRITE "${vh_suites_list}" "${script}")
endif()
include("${vh_suites_list}")
