# What every folder's CMakeLists.txt shares.

# A library's headers are included as "<folder>/X.h". Each library offers only
# its own folder under that name (a link in the build tree to the source
# folder), so a file finds the headers of what its target links and no others.
function(tonerwise_include_root target)
    get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
    set(root ${PROJECT_BINARY_DIR}/include/${target})
    file(MAKE_DIRECTORY ${root})
    file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${root}/${folder} SYMBOLIC)
    target_include_directories(${target} PUBLIC ${root})
endfunction()

# One test program:
#   tonerwise_add_test(NAME SOURCES file... [LIBRARIES target...]
#                      [QT_MAIN | QT_TEST] [ARGUMENTS arg...] [DEFINITIONS def...]
#                      [ENVIRONMENT var=value...] [TIMEOUT seconds])
# By default GoogleTest with its own main, each test found by ctest. QT_MAIN:
# GoogleTest under a Qt application (tests/support/QtTestMain.cpp), for code
# that answers through Qt's event loop. QT_TEST: a QtTest or Qt Quick Test
# program, one ctest test run with ARGUMENTS. Every test program sees the
# source tree, for tests/support and its own folder's test headers.
function(tonerwise_add_test name)
    cmake_parse_arguments(PARSE_ARGV 1 test "QT_MAIN;QT_TEST" "TIMEOUT"
                          "SOURCES;LIBRARIES;ARGUMENTS;DEFINITIONS;ENVIRONMENT")
    if(test_QT_TEST)
        qt_add_executable(${name} ${test_SOURCES})
    else()
        add_executable(${name} ${test_SOURCES})
    endif()
    target_link_libraries(${name} PRIVATE ${test_LIBRARIES} test_paths)
    if(test_QT_MAIN)
        target_link_libraries(${name} PRIVATE qt_test_main)
    elseif(NOT test_QT_TEST)
        target_link_libraries(${name} PRIVATE GTest::gtest_main)
    endif()
    if(test_DEFINITIONS)
        target_compile_definitions(${name} PRIVATE ${test_DEFINITIONS})
    endif()
    if(test_QT_TEST)
        add_test(NAME ${name} COMMAND ${name} ${test_ARGUMENTS})
        if(test_ENVIRONMENT)
            set_tests_properties(${name} PROPERTIES ENVIRONMENT "${test_ENVIRONMENT}")
        endif()
        if(test_TIMEOUT)
            set_tests_properties(${name} PROPERTIES TIMEOUT ${test_TIMEOUT})
        endif()
    else()
        # One variable at most: the discovered tests' properties are a flat list.
        set(properties "")
        if(test_ENVIRONMENT)
            list(APPEND properties ENVIRONMENT "${test_ENVIRONMENT}")
        endif()
        if(test_TIMEOUT)
            list(APPEND properties TIMEOUT ${test_TIMEOUT})
        endif()
        if(properties)
            gtest_discover_tests(${name} PROPERTIES ${properties})
        else()
            gtest_discover_tests(${name})
        endif()
    endif()
endfunction()
