# The project's three target helpers: a library, a program and a test are one line each.

set(ZEMLOR_WARNINGS -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast
    -Wcast-align -Wunused -Woverloaded-virtual -Wnull-dereference -Wimplicit-fallthrough)
if(ZEMLOR_WERROR)
    list(APPEND ZEMLOR_WARNINGS -Werror)
endif()

if(ZEMLOR_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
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

# zemlor_program(Orvex SOURCES main.cpp DEPENDS orvex_shell)
function(zemlor_program name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_DEPENDS})
    _zemlor_common(${name})
endfunction()

# zemlor_test(shell_helpers_test SOURCES helpers_test.cpp DEPENDS shell_helpers [LABELS gui])
# Tests labelled "gui" need the offscreen platform and are left out of the sanitizer run's filter
# only when they start whole programs.
function(zemlor_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS;LABELS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_DEPENDS} GTest::gtest GTest::gtest_main)
    _zemlor_common(${name})
    gtest_discover_tests(${name}
        DISCOVERY_TIMEOUT 60
        PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" LABELS "${ARG_LABELS}")
endfunction()
include(GoogleTest)
