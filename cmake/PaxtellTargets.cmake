# Shared settings of every target we build.
function(paxtell_set_options target)
    target_compile_options(${target} PRIVATE -Wall -Wextra)
    if(PAXTELL_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
    target_compile_definitions(${target} PRIVATE
        QT_NO_KEYWORDS QT_NO_FOREACH QT_NO_URL_CAST_FROM_STRING)
endfunction()

# One library per folder: every .cpp of the folder, public headers included as "folder/x.h".
# usage: paxtell_library(name [LINK dep...] [SHARED])
function(paxtell_library name)
    cmake_parse_arguments(ARG "SHARED" "" "LINK" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    if(ARG_SHARED)
        add_library(${name} SHARED ${sources} ${headers})
    else()
        add_library(${name} STATIC ${sources} ${headers})
    endif()
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_LINK})
    paxtell_set_options(${name})
endfunction()

# One test program per folder of tests/, every test registered with CTest. The program is also
# listed in test-programs.txt of the build folder, for the runs of each program whole.
# usage: paxtell_test(name LINK dep...)
function(paxtell_test name)
    cmake_parse_arguments(ARG "" "" "LINK" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    add_executable(${name} ${sources})
    target_link_libraries(${name} PRIVATE ${ARG_LINK} paxtell_testsupport)
    paxtell_set_options(${name})
    if(PAXTELL_SANITIZE)
        target_compile_definitions(${name} PRIVATE PAXTELL_SANITIZED) # tests/support/sanitizedBuild.h
    endif()
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
        PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
    set_property(GLOBAL APPEND PROPERTY PAXTELL_TEST_PROGRAMS "$<TARGET_FILE:${name}>")
endfunction()

# Writes test-programs.txt: every program made by paxtell_test, one path a line.
function(paxtell_list_test_programs)
    get_property(programs GLOBAL PROPERTY PAXTELL_TEST_PROGRAMS)
    list(JOIN programs "\n" lines)
    file(GENERATE OUTPUT ${PROJECT_BINARY_DIR}/test-programs.txt CONTENT "${lines}\n")
endfunction()
