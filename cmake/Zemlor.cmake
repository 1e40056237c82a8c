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

if(ZEMLOR_FUZZ)
    # clang 16 with Debian's libstdc++ 12 implements what <expected> needs but does not say so.
    # Unoptimised instrumented code runs some thirty times slower under the fuzzer; -O1 keeps
    # asserts (no NDEBUG) and readable stacks.
    add_compile_options(-D__cpp_concepts=202002L -Wno-macro-redefined -O1 -g
                        -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
    add_custom_target(fuzzers)
endif()

function(_zemlor_common target)
    target_compile_options(${target} PRIVATE ${ZEMLOR_WARNINGS})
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
# Label "windows" marks tests that create widgets or start the programs: the sanitizer run
# leaves them out. SERIAL runs the tests with no other test beside them, for those that bound how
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
        add_executable(${name} ${ARG_SOURCES})
        target_link_libraries(${name} PRIVATE GTest::gtest GTest::gtest_main)
    endif()
    target_link_libraries(${name} PRIVATE ${ARG_DEPENDS})
    target_compile_definitions(${name} PRIVATE ZEMLOR_BIN_DIR="${CMAKE_RUNTIME_OUTPUT_DIRECTORY}"
                                               ZEMLOR_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
    _zemlor_common(${name})
    gtest_discover_tests(${name}
        DISCOVERY_TIMEOUT 60
        PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" LABELS "${ARG_LABELS}" RUN_SERIAL ${ARG_SERIAL})
endfunction()

# zemlor_fuzzer(screen_decoder_fuzz SOURCES decode_fuzz.cpp DEPENDS screen_model CORPUS dir)
# The entry point is LLVMFuzzerTestOneInput. With ZEMLOR_FUZZ it is a libFuzzer program; in the
# ordinary build it replays every file of the corpus folder as a test, so that every input that
# once crashed stays a regression test.
function(zemlor_fuzzer name)
    cmake_parse_arguments(ARG "" "CORPUS" "SOURCES;DEPENDS" ${ARGN})
    if(ZEMLOR_FUZZ)
        add_executable(${name} ${ARG_SOURCES})
        target_link_options(${name} PRIVATE -fsanitize=fuzzer)
        add_dependencies(fuzzers ${name})
        # scripts/fuzz.sh reads which seeds belong to which fuzzer from here.
        set_property(GLOBAL APPEND PROPERTY ZEMLOR_FUZZERS "${name}=${ARG_CORPUS}")
    else()
        add_executable(${name} ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/tests/support/fuzz_replay_main.cpp)
        add_test(NAME ${name}_corpus COMMAND ${name} ${ARG_CORPUS})
    endif()
    target_link_libraries(${name} PRIVATE ${ARG_DEPENDS})
    _zemlor_common(${name})
    set_property(TARGET ${name} PROPERTY ZEMLOR_CORPUS ${ARG_CORPUS})
endfunction()

include(GoogleTest)
