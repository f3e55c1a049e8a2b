/*
 * Holds one test that passes once the program builds.
 */
#include <gtest/gtest.h>
TEST(UiMainPlaceholder, Builds) { SUCCEED(); }
