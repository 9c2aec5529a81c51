/*
 * Checks the defaults of a new configuration: speed 1, checksum type 1, no decoders enabled.
 */
#include <gtest/gtest.h>

#include "records/Config.h"

TEST(ConfigSmoke, DefaultsOfANewConfiguration) {
    NSVexilon::Config c;
    EXPECT_EQ(c.decodingSpeed, 1);
    EXPECT_TRUE(c.GetEnabledDecoders().empty());
    EXPECT_EQ(c.msiConfig.checksumType, 1);
}
