# The project's target helpers: a library, a program, a test and a fuzzer are one line each.

set(ZEMLOR_WARNINGS -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast
    -Wcast-align -Wunused -Woverloaded-virtual -Wnull-dereference -Wimplicit-fallthrough)
if(ZEMLOR_WERROR)
    list(APPEND ZEMLOR_WARNINGS -Werror)
endif()

if(ZEMLOR_SANITIZE STREQUAL "address")
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
elseif(ZEMLOR_SANITIZE STREQUAL "thread")
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
elseif(NOT ZEMLOR_SANITIZE STREQUAL "")
    message(FATAL_ERROR "ZEMLOR_SANITIZE must be empty, address or thread")
endif()

# ld.lld links the many test programs several times faster than the default linker.
find_program(ZEMLOR_LLD ld.lld)
option(ZEMLOR_USE_LLD "Link with ld.lld when it is installed" ON)
if(ZEMLOR_USE_LLD AND ZEMLOR_LLD)
    add_link_options(-fuse-ld=lld)
endif()

if(ZEMLOR_FUZZ)
    # clang 16 with Debian's libstdc++ 12 implements what <expected> needs but does not say so.
    # Unoptimised instrumented code runs some thirty times slower under the fuzzer; -O1 keeps
    # asserts (no NDEBUG) and readable stacks, for which line tables are enough. Undefined
    # behaviour stops the fuzzer like a crash, or it is printed and the run still passes.
    add_compile_options(-D__cpp_concepts=202002L -Wno-macro-redefined -O1 -gline-tables-only
                        -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
                        -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
    add_custom_target(fuzzers)
endif()

# Unity builds compile the sources of a target a few at a time as one translation unit: the
# standard library, Qt and GoogleTest are then parsed and their templates instantiated once per
# batch instead of once per file, which cuts a full build to a fraction (CI builds so). Which
# sources share a batch is decided from what they say, when CMake runs, so that files added later
# need no care: sources that define the same name at file scope (a helper in an anonymous
# namespace, a constant, a fixture) go to different batches, only sources with the same
# using-directives share one (a directive would reach the files after it), and a source that
# defines a macro compiles alone. A source that still cannot share goes in ZEMLOR_UNITY_ALONE,
# relative to the top folder.
option(ZEMLOR_UNITY "Build each target's sources in batches" OFF)
set(ZEMLOR_UNITY_ALONE "")
set(ZEMLOR_UNITY_BATCH 8)

# The names a source defines at file scope, its aliases (name=what) and its using-directives;
# ALONE when it defines macros.
function(_zemlor_unity_scan file names_out aliases_out usings_out alone_out)
    file(READ ${file} text)
    # Lists split at semicolons and do not split inside square brackets: keep neither.
    string(REPLACE ";" "<SEMI>" text "${text}")
    string(REPLACE "[" "<LB>" text "${text}")
    string(REPLACE "]" "<RB>" text "${text}")
    string(REPLACE "\\" "<BS>" text "${text}")
    string(REPLACE "\n" ";" lines "${text}")
    set(names "")
    set(aliases "")
    set(usings "")
    set(alone OFF)
    foreach(line IN LISTS lines)
        if(NOT line MATCHES "^[A-Za-z_#]")
            continue()
        elseif(line MATCHES "^#[ \t]*(define|undef)")
            set(alone ON)
        elseif(line MATCHES "^using[ \t]+namespace[ \t]+([A-Za-z0-9_:]+)")
            list(APPEND usings ${CMAKE_MATCH_1})
        elseif(line MATCHES "^(using|namespace)[ \t]+([A-Za-z_][A-Za-z0-9_]*)[ \t]*=(.*)")
            # An alias may be declared again for the same thing: it clashes only with another.
            string(REGEX REPLACE "[ \t]|<SEMI>.*" "" target "${CMAKE_MATCH_3}")
            list(APPEND aliases "${CMAKE_MATCH_2}=${target}")
        elseif(line MATCHES "^(TEST|TEST_F|TEST_P|TYPED_TEST|TYPED_TEST_P)[ \t]*\\(")
            # Test names are unique in a test program already.
            continue()
        elseif(line MATCHES "^([A-Z][A-Z0-9_]*[ \t]*\\([^,)]*)")
            # A macro at file scope (a logging category, a meta-type) defines what its first
            # argument names.
            string(REGEX REPLACE "[ \t]" "" name "${CMAKE_MATCH_1}")
            list(APPEND names "${name}")
        elseif(line MATCHES "^(namespace|template|public|private|protected|extern|#)")
            continue()
        elseif(line MATCHES "^(class|struct|union|enum)[ \t]+(class[ \t]+|struct[ \t]+)?([A-Za-z_][A-Za-z0-9_]*)")
            list(APPEND names ${CMAKE_MATCH_3})
        elseif(line MATCHES "^([^(={]*[^A-Za-z0-9_:])?([A-Za-z_][A-Za-z0-9_]*)[ \t]*(\\(|=|{|<SEMI>|<LB>)")
            set(name ${CMAKE_MATCH_2})
            # Operators are overloads, main is one of a kind.
            if(NOT name MATCHES "^(operator|main|static_assert|return|if|for|while|switch)$")
                list(APPEND names ${name})
            endif()
        endif()
    endforeach()
    list(REMOVE_DUPLICATES names)
    list(SORT usings)
    list(JOIN usings "," usings)
    set(${names_out} ${names} PARENT_SCOPE)
    set(${aliases_out} ${aliases} PARENT_SCOPE)
    set(${usings_out} "${usings}" PARENT_SCOPE)
    set(${alone_out} ${alone} PARENT_SCOPE)
endfunction()

function(_zemlor_unity target)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
    # GCC takes a source included into a batch for a header, where a class whose members use an
    # anonymous namespace's types would be a fault; in a source it is not.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    endif()
    get_target_property(sources ${target} SOURCES)
    set(groups 0)
    foreach(source IN LISTS sources)
        cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} OUTPUT_VARIABLE file)
        cmake_path(RELATIVE_PATH file BASE_DIRECTORY ${PROJECT_SOURCE_DIR} OUTPUT_VARIABLE relative)
        if(NOT file MATCHES "\\.(cpp|cc|cxx)$" OR NOT EXISTS ${file} OR relative IN_LIST ZEMLOR_UNITY_ALONE)
            continue()
        endif()
        _zemlor_unity_scan(${file} names aliases usings alone)
        if(alone)
            continue()
        endif()
        set(chosen "")
        foreach(g RANGE ${groups})
            if(g EQUAL groups)
                break()
            endif()
            if(NOT group_${g}_usings STREQUAL usings OR group_${g}_count EQUAL ZEMLOR_UNITY_BATCH)
                continue()
            endif()
            set(clash OFF)
            foreach(name IN LISTS names)
                if(name IN_LIST group_${g}_names OR name IN_LIST group_${g}_alias_names)
                    set(clash ON)
                endif()
            endforeach()
            foreach(alias IN LISTS aliases)
                string(REGEX REPLACE "=.*" "" name "${alias}")
                if(name IN_LIST group_${g}_names
                   OR (name IN_LIST group_${g}_alias_names AND NOT alias IN_LIST group_${g}_aliases))
                    set(clash ON)
                endif()
            endforeach()
            if(NOT clash)
                set(chosen ${g})
                break()
            endif()
        endforeach()
        if(chosen STREQUAL "")
            set(chosen ${groups})
            math(EXPR groups "${groups} + 1")
            set(group_${chosen}_usings "${usings}")
            set(group_${chosen}_count 0)
            set(group_${chosen}_names "")
            set(group_${chosen}_aliases "")
            set(group_${chosen}_alias_names "")
        endif()
        list(APPEND group_${chosen}_names ${names})
        list(APPEND group_${chosen}_aliases ${aliases})
        foreach(alias IN LISTS aliases)
            string(REGEX REPLACE "=.*" "" name "${alias}")
            list(APPEND group_${chosen}_alias_names ${name})
        endforeach()
        math(EXPR group_${chosen}_count "${group_${chosen}_count} + 1")
        set_source_files_properties(${source} PROPERTIES UNITY_GROUP ${target}_${chosen})
    endforeach()
endfunction()

function(_zemlor_common target)
    target_compile_options(${target} PRIVATE ${ZEMLOR_WARNINGS})
    if(ZEMLOR_UNITY)
        _zemlor_unity(${target})
    endif()
endfunction()

# zemlor_library(name SOURCES a.cpp b.cpp DEPENDS lib Qt6::Core)
function(zemlor_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPENDS})
    _zemlor_common(${name})
endfunction()

# zemlor_program(Orvex SOURCES main.cpp DEPENDS shell)
function(zemlor_program name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_DEPENDS})
    _zemlor_common(${name})
endfunction()

# zemlor_test(helpers_test SOURCES helpers_test.cpp DEPENDS shell_helpers [APP widgets|core] [LABELS windows] [SERIAL])
# APP runs the tests inside a QApplication (widgets) or QCoreApplication (core) with an event loop.
# Label "windows" marks tests that create widgets or start the programs: the sanitizer run checks
# them without leak detection. SERIAL runs the tests with no other test beside them, for those that bound how
# long a peer on the other end of a line may take.
function(zemlor_test name)
    if(ZEMLOR_FUZZ)
        return()
    endif()
    cmake_parse_arguments(ARG "SERIAL" "APP" "SOURCES;DEPENDS;LABELS" ${ARGN})
    if(ARG_APP STREQUAL "widgets")
        add_executable(${name} ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/tests/support/qt_test_main.cpp)
        target_compile_definitions(${name} PRIVATE ZEMLOR_TEST_WIDGETS=1)
        target_link_libraries(${name} PRIVATE Qt6::Widgets GTest::gtest)
    elseif(ARG_APP STREQUAL "core")
        add_executable(${name} ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/tests/support/qt_test_main.cpp)
        target_link_libraries(${name} PRIVATE Qt6::Core GTest::gtest)
    else()
        add_executable(${name} ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/tests/support/test_main.cpp)
        target_link_libraries(${name} PRIVATE GTest::gtest)
    endif()
    target_link_libraries(${name} PRIVATE ${ARG_DEPENDS})
    target_compile_definitions(${name} PRIVATE ZEMLOR_BIN_DIR="${CMAKE_RUNTIME_OUTPUT_DIRECTORY}"
                                               ZEMLOR_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
    _zemlor_common(${name})
    if(TARGET test_common_headers)
        # The shared precompiled headers are valid only where the same Qt modules are named and
        # the same flags set: every test links Widgets for that, whether it opens a window or not.
        target_link_libraries(${name} PRIVATE Qt6::Widgets)
        target_precompile_headers(${name} REUSE_FROM test_common_headers)
    endif()
    # Each property is named only when it has a value: an empty list written in place would shift
    # the names and values after it. The discovery step hands the properties on as one flat list,
    # so a second label would be taken for a property's name: one label per test program.
    set(properties ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
    list(LENGTH ARG_LABELS label_count)
    if(label_count GREATER 1)
        message(FATAL_ERROR "${name}: one label per test program, not ${ARG_LABELS}")
    elseif(label_count EQUAL 1)
        list(APPEND properties LABELS ${ARG_LABELS})
    endif()
    if(ARG_SERIAL)
        list(APPEND properties RUN_SERIAL TRUE)
    endif()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ${properties})
endfunction()

# zemlor_fuzzer(screen_decoder_fuzz SOURCES decode_fuzz.cpp DEPENDS screen_model CORPUS dir [MAX_LEN n])
# The entry point is LLVMFuzzerTestOneInput. With ZEMLOR_FUZZ it is a libFuzzer program; in the
# ordinary build it replays every file of the corpus folder as a test, so that every input that
# once crashed stays a regression test.
function(zemlor_fuzzer name)
    cmake_parse_arguments(ARG "" "CORPUS;MAX_LEN" "SOURCES;DEPENDS" ${ARGN})
    if(ZEMLOR_FUZZ)
        add_executable(${name} ${ARG_SOURCES})
        target_link_options(${name} PRIVATE -fsanitize=fuzzer)
        add_dependencies(fuzzers ${name})
        # scripts/fuzz.sh reads which seeds belong to which fuzzer, and the longest input it
        # makes (MAX_LEN, when given), from here.
        set_property(GLOBAL APPEND PROPERTY ZEMLOR_FUZZERS "${name}=${ARG_CORPUS}=${ARG_MAX_LEN}")
    else()
        add_executable(${name} ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/tests/support/fuzz_replay_main.cpp)
        add_test(NAME ${name}_corpus COMMAND ${name} ${ARG_CORPUS})
    endif()
    target_link_libraries(${name} PRIVATE ${ARG_DEPENDS})
    _zemlor_common(${name})
    set_property(TARGET ${name} PROPERTY ZEMLOR_CORPUS ${ARG_CORPUS})
endfunction()

include(GoogleTest)
