// Stands in until the first suites arrive.
#include <gtest/gtest.h>

TEST(Build, Links) { SUCCEED(); }
