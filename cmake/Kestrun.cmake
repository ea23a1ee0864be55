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
    kestrun_test_paths(${name}
        KESTRUN_PROGRAM_DIR "${KESTRUN_PROGRAM_DIR}"
        KESTRUN_SOURCE_DIR "${CMAKE_SOURCE_DIR}")
    gtest_discover_tests(${name}
        DISCOVERY_TIMEOUT 60
        PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()

# kestrun_test_paths(target NAME VALUE...): each NAME becomes a text (const char*) that
# the target's sources read, such as a folder or program of the build. The values live
# in one generated source in the build folder and every other source sees only their
# declarations, so the target's objects do not depend on where the checkout or the build
# folder is, and a compiler cache finds them again from another checkout.
function(kestrun_test_paths target)
    set(declarations "#pragma once\n")
    set(definitions "")
    set(pairs ${ARGN})
    list(GET pairs 0 first)
    while(pairs)
        list(POP_FRONT pairs name value)
        string(APPEND declarations
            "extern const char* const kestrun_path_${name};\n#define ${name} (kestrun_path_${name})\n")
        string(APPEND definitions
            "extern const char* const kestrun_path_${name};\nconst char* const kestrun_path_${name} = \"${value}\";\n")
    endwhile()
    set(file ${CMAKE_CURRENT_BINARY_DIR}/${target}_paths/${first})
    file(GENERATE OUTPUT ${file}.h CONTENT "${declarations}")
    file(GENERATE OUTPUT ${file}.cpp CONTENT "${definitions}")
    target_sources(${target} PRIVATE ${file}.cpp)
    target_compile_options(${target} PRIVATE "SHELL:-include ${file}.h")
endfunction()
