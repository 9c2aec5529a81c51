/*
 * Checks how character sets are found by ECI number and by name. A table of numbers runs through
 * ByValue, and the plain tests then compare the returned pointers, so aliases have to lead to one
 * shared object and not to equal copies. The last test looks at the static tables themselves and
 * expects lookups to leave them unchanged.
 */
#include "core/ECICharacterSet.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct ValueCase {
    int value;
    const char* name;  // null: no set
};

class ECIByValueTest : public ::testing::TestWithParam<ValueCase> {};

TEST_P(ECIByValueTest, MapsNumbersToPreferredNames) {
    const ValueCase& c = GetParam();
    const ECICharacterSet* set = ECICharacterSet::ByValue(c.value);
    if (c.name == nullptr) {
        EXPECT_EQ(set, nullptr);
    } else {
        // Has to be an ASSERT: it ends the test before the next line would use a null set.
        ASSERT_NE(set, nullptr);
        EXPECT_STREQ(set->Name(), c.name);
    }
}

// The refused numbers lie in gaps and at edges: 19 sits between the known 18 and 20, and 31
// follows 30.
INSTANTIATE_TEST_SUITE_P(Table, ECIByValueTest,
                         ::testing::Values(ValueCase{0, "Cp437"}, ValueCase{2, "Cp437"},
                                           ValueCase{3, "ISO-8859-1"}, ValueCase{18, "ISO-8859-16"},
                                           ValueCase{20, "Shift_JIS"}, ValueCase{25, "UTF-16BE"},
                                           ValueCase{26, "UTF-8"}, ValueCase{29, "GB2312"},
                                           ValueCase{30, "EUC-KR"}, ValueCase{170, "US-ASCII"},
                                           ValueCase{14, nullptr}, ValueCase{19, nullptr},
                                           ValueCase{31, nullptr}, ValueCase{899, nullptr},
                                           ValueCase{900, nullptr}, ValueCase{-1, nullptr}),
                         [](const ::testing::TestParamInfo<ValueCase>& info) {
                             // Test names may hold only letters, digits and underscores, so -1
                             // becomes minus1 while 25 becomes eci25.
                             const int v = info.param.value;
                             return v < 0 ? std::string("minus") + std::to_string(-v) : "eci" + std::to_string(v);
                         });

TEST(ECICharacterSetTest, AliasesShareOneSet) {
    EXPECT_EQ(ECICharacterSet::ByValue(0), ECICharacterSet::ByValue(2));
    EXPECT_EQ(ECICharacterSet::ByValue(27), ECICharacterSet::ByValue(170));
    EXPECT_EQ(ECICharacterSet::ByValue(1)->Value(), 1);
    const ECICharacterSet* gbk = ECICharacterSet::ByName("GBK");
    ASSERT_NE(gbk, nullptr);
    EXPECT_EQ(gbk, ECICharacterSet::ByValue(29));
    EXPECT_STREQ(gbk->Name(), "GB2312");
    // Names are matched with their case: GBK is found just above, gbk is not.
    EXPECT_EQ(ECICharacterSet::ByName("gbk"), nullptr);
    EXPECT_EQ(ECICharacterSet::ByName("UnicodeBig"), ECICharacterSet::ByValue(25));
}

// Binary data (899) has no set but is read, in the printable rendering; numbers with
// neither stay refused.
TEST(ECICharacterSetTest, SegmentSetNameReadsBinaryDataAndKnownSets) {
    EXPECT_STREQ(ECICharacterSet::SegmentSetName(899), "ASCII");
    EXPECT_STREQ(ECICharacterSet::SegmentSetName(26), "UTF-8");
    EXPECT_STREQ(ECICharacterSet::SegmentSetName(2), "Cp437");
    // 898 and 900 enclose 899, so the exception for binary data must not spread to its neighbours.
    for (int value : {14, 898, 900, -1}) EXPECT_EQ(ECICharacterSet::SegmentSetName(value), nullptr) << value;
}

TEST(ECICharacterSetTest, TablesHoldEveryKeyAndLookupsChangeNothing) {
    ASSERT_TRUE(ECICharacterSet::initialized);
    EXPECT_EQ(ECICharacterSet::valueToSet.size(), 30u);
    EXPECT_EQ(ECICharacterSet::nameToSet.size(), 55u);
    // Two lookups that miss, followed by the same size checks. A lookup that inserted an empty
    // entry on a miss, as operator[] of a standard map does, would raise the counts to 31 and 56.
    EXPECT_EQ(ECICharacterSet::ByValue(14), nullptr);
    EXPECT_EQ(ECICharacterSet::ByName("no such set"), nullptr);
    EXPECT_EQ(ECICharacterSet::valueToSet.size(), 30u);
    EXPECT_EQ(ECICharacterSet::nameToSet.size(), 55u);
}

}  // namespace
