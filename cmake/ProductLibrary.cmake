# thudra3_add_library(<name> <folder> [FOLDERS <more folders...>] [DEPENDS <libs...>])
#
# Builds every .cpp below src/<folder> (and any further FOLDERS) into one static library. Sources are globbed so
# that adding a class needs no build-file edit; CONFIGURE_DEPENDS re-runs the glob on build.
# DSP code is compiled without floating-point contraction or fast-math: several results
# are compared against exact worked values.
function(thudra3_add_library name folder)
    cmake_parse_arguments(ARG "" "" "FOLDERS;DEPENDS" ${ARGN})
    set(patterns)
    foreach(f IN ITEMS ${folder} ${ARG_FOLDERS})
        list(APPEND patterns "${PROJECT_SOURCE_DIR}/src/${f}/*.cpp" "${PROJECT_SOURCE_DIR}/src/${f}/*.h")
    endforeach()
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${patterns})
    if(NOT sources)
        # A folder whose classes are still to come: keep the target so dependants link.
        set(sources "${CMAKE_BINARY_DIR}/empty_${name}.cpp")
        file(WRITE "${sources}" "")
    endif()
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}/src")
    target_link_libraries(${name} PUBLIC juce_modules ${ARG_DEPENDS}
                                  PRIVATE juce::juce_recommended_warning_flags)
    target_compile_options(${name} PRIVATE -ffp-contract=off -fno-fast-math)
    set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON
                                             VISIBILITY_INLINES_HIDDEN ON
                                             CXX_VISIBILITY_PRESET hidden)
endfunction()

# thudra3_add_test(<name> <folder> LIBS <libs...> [MAIN <main library>] [SKIP <gtest filter>])
#
# One GoogleTest binary per top-level source folder; tests/<folder>/**/*Test.cpp plus the
# shared test main (thudra3_test_main unless MAIN names another). Each test case is registered
# with CTest, except those matching SKIP (tests that run another way, such as under a display).
function(thudra3_add_test name folder)
    cmake_parse_arguments(ARG "" "MAIN;SKIP" "LIBS" ${ARGN})
    if(NOT ARG_MAIN)
        set(ARG_MAIN thudra3_test_main)
    endif()
    set(filter "*")
    if(ARG_SKIP)
        set(filter "-${ARG_SKIP}")
    endif()
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/tests/${folder}/*.cpp"
                                                 "${PROJECT_SOURCE_DIR}/tests/${folder}/*.h")
    if(NOT sources)
        return()
    endif()
    add_executable(${name} ${sources})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} ${ARG_MAIN} GTest::gtest
                                          juce::juce_recommended_warning_flags)
    target_compile_options(${name} PRIVATE -ffp-contract=off)
    gtest_discover_tests(${name}
        DISCOVERY_TIMEOUT 60
        TEST_FILTER "${filter}"
        TEST_LIST ${name}_TESTS
        PROPERTIES
            LABELS ${name}
            TIMEOUT 300)

    # The private home folder of the build and no display. ENVIRONMENT is a list, and its semicolons would split
    # it on its way through the discovery's generated files (only HOME would arrive), so a script
    # of our own, run after the discovered tests are known, sets it on each of them.
    set(home "${CMAKE_BINARY_DIR}/test-home")
    # DISPLAY names no server: with none set, JUCE falls back to ":0.0", and a headless test would
    # draw on (and die with) whatever X server happens to run there.
    set(environment "HOME=${home}" "XDG_CONFIG_HOME=${home}/.config" "XDG_CACHE_HOME=${home}/.cache"
                    "XDG_DATA_HOME=${home}/.local/share" "DISPLAY=:headless")
    set(script "${CMAKE_CURRENT_BINARY_DIR}/${name}_environment.cmake")
    file(WRITE "${script}"
         "if(${name}_TESTS)\n"
         "    set_tests_properties(\${${name}_TESTS} PROPERTIES ENVIRONMENT [==[${environment}]==])\n"
         "endif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${script}")
endfunction()
