# Build helpers shared by every folder.

# kestrun_embed_version(target [VERSION a.b.c.d]): puts four version numbers (the
# project's unless given) into the program file, where GetFileVersion finds them.
function(kestrun_embed_version target)
    cmake_parse_arguments(V "" "VERSION" "" ${ARGN})
    if(NOT V_VERSION)
        set(V_VERSION ${PROJECT_VERSION})
    endif()
    string(REPLACE "." ";" parts ${V_VERSION})
    list(GET parts 0 major)
    list(GET parts 1 minor)
    list(GET parts 2 release)
    list(GET parts 3 build)
    target_sources(${target} PRIVATE ${CMAKE_SOURCE_DIR}/src/platform/FileVersionRecord.cpp)
    target_compile_definitions(${target} PRIVATE
        KESTRUN_VERSION_MAJOR=${major}
        KESTRUN_VERSION_MINOR=${minor}
        KESTRUN_VERSION_RELEASE=${release}
        KESTRUN_VERSION_BUILD=${build})
endfunction()

# kestrun_add_test(name SOURCES... LIBS...): one GoogleTest program, registered with CTest.
function(kestrun_add_test name)
    cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    target_compile_definitions(${name} PRIVATE
        KESTRUN_PROGRAM_DIR="${KESTRUN_PROGRAM_DIR}"
        KESTRUN_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
    gtest_discover_tests(${name}
        DISCOVERY_TIMEOUT 60
        PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
