/*
 * Runs the linked tests after the shared setup; a failure exits nonzero.
 */
#include <gtest/gtest.h>

#include "support/TestSupport.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    hoptest::InstallEnvironment();
    return RUN_ALL_TESTS();
}
