# Configures one case tree, as a project of two modules, and compares what the layering check
# says with the case's expected.txt: one line per problem it must name, none for a tree that must
# pass.
file(REMOVE_RECURSE ${BINARY})
file(COPY ${CASE}/ DESTINATION ${BINARY}/tree)
configure_file(${CMAKE_CURRENT_LIST_DIR}/CaseProject.cmake ${BINARY}/tree/CMakeLists.txt COPYONLY)
execute_process(COMMAND ${CMAKE_COMMAND} -S ${BINARY}/tree -B ${BINARY}/build -G ${GENERATOR}
                        -DVH_LAYERING=${LAYERING}
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
file(STRINGS ${CASE}/expected.txt expected)
if(NOT expected)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "A sound tree was refused:\n${output}")
    endif()
    return()
endif()
if(result EQUAL 0)
    message(FATAL_ERROR "A broken tree was accepted:\n${output}")
endif()
foreach(problem ${expected})
    string(FIND "${output}" "${problem}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "Not named: ${problem}\n${output}")
    endif()
endforeach()
