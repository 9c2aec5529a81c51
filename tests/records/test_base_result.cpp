/*
 * Checks the value behaviour of a result record: a fresh one is empty, a copy shares no container
 * with its source, and a move hands the strings, vectors and map over while plain numbers stay
 * readable in the source. Sample supplies a record with non-default values, so the copy and move
 * tests can tell a transferred member from a default one.
 */
#include <gtest/gtest.h>

#include <utility>

#include "records/BaseResult.h"

namespace {
BaseResult Sample() {
    BaseResult r;
    r.barcodeType = r.decoderType = 2;
    r.barcodeTypeName = "QR";
    r.binaryData = {0x41, 0x42};
    r.textualData = "AB";
    r.characterSet = "UTF-8";
    r.location[2].x = 7.5f;
    r.locationPoints.resize(3);
    r.isGS1 = 1;
    r.extra = {{"gs1", "1"}, {"formattedText", "x"}};
    r.timestampMs = 1234567890123LL;
    r.locationCenter.y = 3.0f;
    r.cachedCopy = 1;
    r.mergeableLocation = 1;
    return r;
}
}  // namespace

TEST(BaseResult, DefaultIsEmpty) {
    BaseResult r;
    EXPECT_TRUE(r.extra.empty());
    EXPECT_TRUE(r.GetAllKeys().empty());
    EXPECT_EQ(r.isGS1, 0);
    EXPECT_EQ(r.mergeableLocation, 0);
    EXPECT_TRUE(r.binaryData.empty());
    EXPECT_TRUE(r.locationPoints.empty());
}

TEST(BaseResult, CopyIsIndependent) {
    BaseResult src = Sample();
    BaseResult copy(src);
    copy.extra["gs1"] = "0";
    copy.binaryData.push_back(0x43);
    EXPECT_EQ(src.extra.at("gs1"), "1");
    EXPECT_EQ(src.binaryData.size(), 2u);
    // The keys come back sorted, not in the order Sample listed them.
    EXPECT_EQ(copy.GetAllKeys(), (std::vector<std::string>{"formattedText", "gs1"}));
    EXPECT_EQ(copy.timestampMs, src.timestampMs);
    EXPECT_EQ(copy.location[2].x, 7.5f);
}

TEST(BaseResult, MoveEmptiesContainersAndKeepsScalars) {
    BaseResult src = Sample();
    BaseResult dst;
    dst = std::move(src);
    EXPECT_EQ(dst.textualData, "AB");
    EXPECT_EQ(dst.extra.size(), 2u);
    EXPECT_EQ(dst.locationPoints.size(), 3u);
    // The standard leaves a moved-from string valid but unspecified, so reading src here tests a
    // stronger promise, that its containers are empty.
    EXPECT_TRUE(src.binaryData.empty());
    EXPECT_TRUE(src.textualData.empty());
    EXPECT_TRUE(src.barcodeTypeName.empty());
    EXPECT_TRUE(src.characterSet.empty());
    EXPECT_TRUE(src.locationPoints.empty());
    EXPECT_TRUE(src.extra.empty());
    EXPECT_EQ(src.barcodeType, 2);
    EXPECT_EQ(src.isGS1, 1);
    EXPECT_EQ(src.timestampMs, 1234567890123LL);
    EXPECT_EQ(src.location[2].x, 7.5f);
    EXPECT_EQ(src.mergeableLocation, 1);
}
