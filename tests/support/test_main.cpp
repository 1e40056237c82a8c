// Runs GoogleTest in a process with a home of its own, for tests that need no Qt application.
#include "tests/support/own_home.h"

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    const test_support::OwnHome home;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
