/*
 * Tests the decoder on blocks whose right answer is known from elsewhere. Codewords come from a
 * separate encoder, get errors at random positions, and go through Decode, which corrects the
 * shared block in place and returns 1, or returns -1 and leaves it unchanged. Crafted and random
 * blocks cover the refusals. Two further tests compare both verdict and words with a reference
 * decoder that runs Euclid's algorithm through the decoder's own step methods. Index 0 of a block
 * is its highest power, n - 1, and the last word is power 0.
 */
#include "core/ReedSolomonDecoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <numeric>
#include <random>
#include <thread>
#include <vector>

#include "ReedSolomonCodec.h"

namespace {

using testcodec::AllSyndromesZero;
using testcodec::Encode;

using Block = std::shared_ptr<std::vector<int>>;

// Decode works on the shared vector itself, so callers keep their own copy of the values to
// compare with afterwards.
Block MakeBlock(std::vector<int> values) { return std::make_shared<std::vector<int>>(std::move(values)); }

// The generator is passed by reference so that successive calls draw different words. The upper
// bound is inclusive, hence Size() - 1.
std::vector<int> RandomData(std::mt19937& rng, const GaloisField& field, int count) {
    std::uniform_int_distribution<int> value(0, field.Size() - 1);
    std::vector<int> data(static_cast<size_t>(count));
    for (int& v : data) v = value(rng);
    return data;
}

// Adds a non-zero error at `count` distinct random positions.
std::vector<int> Corrupt(std::mt19937& rng, const GaloisField& field, std::vector<int> block, int count) {
    // Shuffling the indices and taking the first `count` gives distinct positions; count must not
    // exceed the block length.
    std::vector<int> positions(block.size());
    std::iota(positions.begin(), positions.end(), 0);
    std::shuffle(positions.begin(), positions.end(), rng);
    // Starts at 1 because XOR with 0 would leave the word intact and make the real error count
    // smaller than asked.
    std::uniform_int_distribution<int> error(1, field.Size() - 1);
    for (int i = 0; i < count; ++i) block[static_cast<size_t>(positions[static_cast<size_t>(i)])] ^= error(rng);
    return block;
}

struct CodeCase {
    const char* name;
    GaloisField* field;
    // Length of the whole block, check words included, so n - twoS words are data.
    int n;
    int twoS;
};

class ReedSolomonRoundTripTest : public ::testing::TestWithParam<CodeCase> {};

TEST_P(ReedSolomonRoundTripTest, UpToHalfTheCheckWordsAreCorrected) {
    const CodeCase& c = GetParam();
    // A fixed seed makes a failing trial repeatable, and adding the length gives codes of
    // different lengths different sequences.
    std::mt19937 rng(0x5EED + c.n);
    for (int trial = 0; trial < 20; ++trial) {
        const std::vector<int> codeword = Encode(*c.field, RandomData(rng, *c.field, c.n - c.twoS), c.twoS);
        // Confirms the encoder's output first, so that a later failure points to the decoder.
        ASSERT_TRUE(AllSyndromesZero(*c.field, codeword, c.twoS));
        // The division rounds down: 5 check words correct 2 errors. Zero errors is included to
        // cover an intact codeword.
        for (int errors = 0; errors <= c.twoS / 2; ++errors) {
            Block received = MakeBlock(Corrupt(rng, *c.field, codeword, errors));
            ReedSolomonDecoder decoder(c.field);
            ASSERT_EQ(decoder.Decode(received, c.twoS), 1) << "errors " << errors;
            ASSERT_EQ(*received, codeword) << "errors " << errors;
        }
    }
}

TEST_P(ReedSolomonRoundTripTest, BeyondCapacityNeverReportsANonCodeword) {
    const CodeCase& c = GetParam();
    std::mt19937 rng(0xBAD + c.n);
    for (int trial = 0; trial < 20; ++trial) {
        const std::vector<int> codeword = Encode(*c.field, RandomData(rng, *c.field, c.n - c.twoS), c.twoS);
        // Goes one to three errors past capacity, for 10 check words 6 to 8. The bound by c.n
        // keeps Corrupt within its list of positions.
        for (int errors = c.twoS / 2 + 1; errors <= std::min(c.n, c.twoS / 2 + 3); ++errors) {
            const std::vector<int> corrupted = Corrupt(rng, *c.field, codeword, errors);
            Block received = MakeBlock(corrupted);
            ReedSolomonDecoder decoder(c.field);
            const int result = decoder.Decode(received, c.twoS);
            if (result == 1) {
                // Another codeword within reach is a legitimate answer; a non-codeword is not.
                EXPECT_TRUE(AllSyndromesZero(*c.field, *received, c.twoS)) << "errors " << errors;
            } else {
                EXPECT_EQ(result, -1);
                EXPECT_EQ(*received, corrupted) << "a failed decode must leave the block alone";
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    AllFields, ReedSolomonRoundTripTest,
    ::testing::Values(CodeCase{"Aztec12", GaloisField::AZTEC_DATA_12, 400, 60},
                      CodeCase{"Aztec10", GaloisField::AZTEC_DATA_10, 300, 40},
                      CodeCase{"Aztec6", GaloisField::AZTEC_DATA_6, 63, 20},
                      CodeCase{"AztecParamCompact", GaloisField::AZTEC_PARAM, 7, 5},
                      CodeCase{"AztecParamFull", GaloisField::AZTEC_PARAM, 10, 6},
                      CodeCase{"AztecParamFullLength", GaloisField::AZTEC_PARAM, 15, 8},
                      CodeCase{"QR", GaloisField::QR_CODE_FIELD_256, 26, 10},
                      CodeCase{"QRLongest", GaloisField::QR_CODE_FIELD_256, 255, 30},
                      CodeCase{"DataMatrix", GaloisField::DATA_MATRIX_FIELD_256, 8, 5},
                      CodeCase{"DataMatrixLong", GaloisField::DATA_MATRIX_FIELD_256, 218, 62}),
    [](const ::testing::TestParamInfo<CodeCase>& info) { return info.param.name; });

TEST(ReedSolomonDecoderTest, CodewordsAndEmptyCheckPartAreLeftAlone) {
    GaloisField* qr = GaloisField::QR_CODE_FIELD_256;
    // 13 data words and 13 check words make a block of 26.
    const std::vector<int> codeword = Encode(*qr, {32, 91, 11, 120, 209, 114, 220, 77, 67, 64, 236, 17, 236}, 13);
    Block received = MakeBlock(codeword);
    ReedSolomonDecoder decoder(qr);
    EXPECT_EQ(decoder.Decode(received, 13), 1);
    EXPECT_EQ(*received, codeword);

    // With no check words there is no syndrome that could fail, so any content passes as it is.
    const std::vector<int> anything{1, 2, 3, 4};
    received = MakeBlock(anything);
    EXPECT_EQ(decoder.Decode(received, 0), 1);
    EXPECT_EQ(*received, anything);
}

// x^degree reduced modulo the generator: a block whose syndromes are those of a single
// error of value 1 at that degree, which may lie beyond the block's first codeword.
std::vector<int> PhantomError(const GaloisField& field, int n, int twoS, int degree) {
    // Encoding 1 followed by zeros puts that 1 at power `degree`: for degree 40 and 6 check words,
    // 35 data words give a codeword of 41. The degree must be at least twoS, or data would have no
    // first word.
    std::vector<int> data(static_cast<size_t>(degree - twoS + 1), 0);
    data[0] = 1;
    const std::vector<int> encoded = Encode(field, data, twoS);
    std::vector<int> block(static_cast<size_t>(n), 0);
    // The encoded word is divisible by the generator, so its check words alone have the same
    // syndromes as x^degree. They go at the end of the block, where their powers stay the same.
    std::copy(encoded.end() - twoS, encoded.end(), block.end() - twoS);
    return block;
}

TEST(ReedSolomonDecoderTest, UncorrectableBlocksFailAndStayUnchanged) {
    struct Row {
        const char* name;
        GaloisField* field;
        int twoS;
        std::vector<int> block;
    };
    GaloisField* qr = GaloisField::QR_CODE_FIELD_256;
    GaloisField* dm = GaloisField::DATA_MATRIX_FIELD_256;

    // Syndromes S_j that vanish for j >= twoS / 2 but not below: the error polynomial is
    // the product of (x - alpha^(j + base)) over the upper half. Euclid's algorithm then
    // stops at once with a locator of degree 0, which names no error at all.
    auto upperHalfRoots = [](GaloisField* field, int n, int twoS) {
        std::vector<int> e{1};
        // For twoS = 8 this takes j = 4 to 7, so the product has degree 4 and five coefficients.
        for (int j = twoS / 2; j < twoS; ++j) {
            const int root = field->Exp(j + field->GeneratorBase());
            std::vector<int> next(e.size() + 1, 0);
            for (size_t i = 0; i < e.size(); ++i) {
                // One multiplication by (x - root): the first line is the shift by x, the second
                // the product with the root, where minus equals plus.
                next[i] ^= e[i];
                next[i + 1] ^= field->Multiply(e[i], root);
            }
            e = next;
        }
        std::vector<int> block(static_cast<size_t>(n), 0);
        // Aligned to the end because the last word is power 0; n must be at least the number of
        // coefficients.
        std::copy(e.begin(), e.end(), block.end() - static_cast<long>(e.size()));
        return block;
    };

    std::vector<int> outsideAndInside = PhantomError(*dm, 12, 6, 40);
    // Index 3 of 12 is power 8. Together with power 40 that is two errors, within the three that 6
    // check words can correct, so the refusal must come from the position.
    outsideAndInside[3] ^= 0x5A;

    const std::vector<Row> rows{
        {"DegreeZeroLocatorQR", qr, 8, upperHalfRoots(qr, 20, 8)},
        {"DegreeZeroLocatorDataMatrix", dm, 10, upperHalfRoots(dm, 30, 10)},
        {"SingleRootBeforeTheBlock", qr, 6, PhantomError(*qr, 12, 6, 30)},
        {"SingleRootBeforeTheBlockDataMatrix", dm, 4, PhantomError(*dm, 9, 4, 100)},
        // One location inside the block, one outside: nothing may be applied.
        {"OneRootOutside", dm, 6, outsideAndInside},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A block that happened to be a codeword would rightly be accepted, and the row would
        // prove nothing.
        ASSERT_FALSE(AllSyndromesZero(*row.field, row.block, row.twoS));
        Block received = MakeBlock(row.block);
        ReedSolomonDecoder decoder(row.field);
        EXPECT_EQ(decoder.Decode(received, row.twoS), -1);
        EXPECT_EQ(*received, row.block);
    }
}

TEST(ReedSolomonDecoderTest, RefusesBlocksTheFieldCannotDescribe) {
    struct Row {
        const char* name;
        GaloisField* field;
        std::vector<int> block;
        int twoS;
    };
    std::vector<int> tooLong(16, 0);  // GF(16) has only 15 distinct positions
    tooLong[3] = 9;
    // Each row breaks one precondition. The 6-bit field ends at 63, so 64 is the first value
    // outside it.
    const std::vector<Row> rows{
        {"LongerThanTheField", GaloisField::AZTEC_PARAM, tooLong, 6},
        {"NegativeCheckCount", GaloisField::QR_CODE_FIELD_256, {1, 2, 3}, -2},
        {"MoreCheckWordsThanCodewords", GaloisField::QR_CODE_FIELD_256, {1, 2, 3}, 4},
        {"ValueAboveTheField", GaloisField::AZTEC_DATA_6, {1, 64, 3, 4}, 2},
        {"NegativeValue", GaloisField::AZTEC_DATA_6, {1, -1, 3, 4}, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Block received = MakeBlock(row.block);
        ReedSolomonDecoder decoder(row.field);
        EXPECT_EQ(decoder.Decode(received, row.twoS), -1);
        EXPECT_EQ(*received, row.block);
    }
    // A missing block is refused like a malformed one.
    ReedSolomonDecoder decoder(GaloisField::QR_CODE_FIELD_256);
    EXPECT_EQ(decoder.Decode(nullptr, 2), -1);
}

TEST(ReedSolomonDecoderTest, RandomBlocksAreSafeAndNeverMisreported) {
    // Arbitrary contents, lengths and check counts, as a damaged symbol may give.
    std::mt19937 rng(2024);
    const std::vector<GaloisField*> fields{GaloisField::AZTEC_PARAM, GaloisField::AZTEC_DATA_6,
                                           GaloisField::QR_CODE_FIELD_256, GaloisField::DATA_MATRIX_FIELD_256,
                                           GaloisField::AZTEC_DATA_10};
    for (int trial = 0; trial < 3000; ++trial) {
        GaloisField* field = fields[static_cast<size_t>(trial) % fields.size()];
        // Reaches past the longest block the two small fields allow, 18 words against 15 and 66
        // against 63, and down to the empty block.
        const int n = std::uniform_int_distribution<int>(0, std::min(field->Size() + 2, 70))(rng);
        // Goes one step outside the valid range 0..n at both ends.
        const int twoS = std::uniform_int_distribution<int>(-1, n + 1)(rng);
        std::vector<int> block = RandomData(rng, *field, n);
        const std::vector<int> original = block;
        Block received = MakeBlock(block);
        ReedSolomonDecoder decoder(field);
        const int result = decoder.Decode(received, twoS);
        if (result == 1) {
            EXPECT_TRUE(AllSyndromesZero(*field, *received, std::max(twoS, 0)));
        } else {
            // No third return value is accepted, even for out-of-range arguments.
            ASSERT_EQ(result, -1);
            EXPECT_EQ(*received, original);
        }
    }
}

TEST(ReedSolomonDecoderTest, ThreadsShareTheFields) {
    // Decoders on several threads use one field and its shared 0 and 1 polynomials.
    GaloisField* field = GaloisField::DATA_MATRIX_FIELD_256;
    // Each thread writes just its own element and the vector is not resized, so no lock is needed.
    std::vector<int> failures(4, 0);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < failures.size(); ++t) {
        // The index is captured by value because the loop goes on changing it, while failures is
        // captured by reference and outlives the threads, which are joined below.
        threads.emplace_back([field, t, &failures] {
            std::mt19937 rng(static_cast<unsigned>(100 + t));
            for (int trial = 0; trial < 50; ++trial) {
                const std::vector<int> codeword = Encode(*field, RandomData(rng, *field, 40), 20);
                // 10 errors against 20 check words is the full capacity, so each decode goes
                // through the whole correction.
                Block received = MakeBlock(Corrupt(rng, *field, codeword, 10));
                ReedSolomonDecoder decoder(field);
                if (decoder.Decode(received, 20) != 1 || *received != codeword) ++failures[t];
            }
        });
    }
    // Joining comes before the counts are read; otherwise the threads might still be writing them.
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(failures, std::vector<int>(4, 0));
}

// The decoder written the plain way, on the field's polynomial objects: syndromes by
// direct evaluation, Euclid's algorithm, a search of the whole field for the locator's
// roots, Forney's formula, and the corrected copy checked before it is handed back.
int ReferenceDecode(GaloisField* field, std::vector<int>& block, int twoS) {
    const int n = static_cast<int>(block.size());
    // Powers of alpha repeat after Size() - 1, so in a longer block two positions would share one
    // locator value.
    if (n > field->Size() - 1 || twoS < 0 || twoS > n) return -1;
    // Intact codewords end here, and so does twoS = 0, so the steps below have at least one
    // non-zero syndrome.
    if (AllSyndromesZero(*field, block, twoS)) return 1;
    auto syndromes = std::make_shared<std::vector<int>>(static_cast<size_t>(twoS));
    // Polynomials store the highest power first, so S_0 goes last and S_j becomes the coefficient
    // of x^j.
    for (int j = 0; j < twoS; ++j) {
        (*syndromes)[static_cast<size_t>(twoS - 1 - j)] =
            testcodec::EvaluateBlock(*field, block, field->Exp(j + field->GeneratorBase()));
    }
    ReedSolomonDecoder decoder(field);
    GaloisFieldPolynomialPTRPair pair;
    // Starts from x^twoS and the syndrome polynomial; a negative result means that no locator was
    // found, and otherwise the pair holds locator and evaluator.
    if (decoder.RunEuclidean(field->BuildMonomial(twoS, 1), std::make_shared<GaloisFieldPolynomial>(field, syndromes),
                             twoS, pair) < 0) {
        return -1;
    }
    // The syndromes are not all zero, so a constant locator, which has no roots, cannot explain
    // them.
    if (pair.locator->GetDegree() < 1) return -1;
    auto locations = decoder.FindErrorLocations(*pair.locator);
    if (!locations) return -1;
    auto magnitudes = decoder.FindErrorMagnitudes(*pair.evaluator, locations);
    // Corrections go into a copy, so that a return of -1 further down leaves the caller's block as
    // received.
    std::vector<int> corrected = block;
    for (size_t i = 0; i < locations->size(); ++i) {
        int log = 0;
        // A location is alpha raised to the error's power. With n = 12, power 8 becomes index 3,
        // while power 40 would become -29 and lies before the block.
        if (!field->Log((*locations)[i], log) || n - 1 - log < 0) return -1;
        corrected[static_cast<size_t>(n - 1 - log)] ^= (*magnitudes)[i];
    }
    // With too many errors the steps above can still produce locations and magnitudes, so the
    // outcome counts only if it is a codeword.
    if (!AllSyndromesZero(*field, corrected, twoS)) return -1;
    block = corrected;
    return 1;
}

TEST(ReedSolomonDecoderTest, AgreesWithThePlainPolynomialDecoder) {
    // Random codewords with up to two errors more than the code corrects, and some
    // blocks that are no codeword at all: the same verdict and the same words. The
    // 12-bit code is long enough to need more scratch space than small codes get.
    const std::vector<CodeCase> codes{
        {"Aztec12", GaloisField::AZTEC_DATA_12, 250, 110},
        {"Aztec10", GaloisField::AZTEC_DATA_10, 200, 30},
        {"Aztec8", GaloisField::AZTEC_DATA_8, 120, 24},
        {"Aztec6", GaloisField::AZTEC_DATA_6, 63, 21},
        {"AztecParam", GaloisField::AZTEC_PARAM, 7, 5},
        {"AztecParamFull", GaloisField::AZTEC_PARAM, 10, 6},
        {"AztecParamAll", GaloisField::AZTEC_PARAM, 15, 8},
        {"QRShort", GaloisField::QR_CODE_FIELD_256, 26, 7},
        {"QR", GaloisField::QR_CODE_FIELD_256, 100, 30},
        {"QRLongest", GaloisField::QR_CODE_FIELD_256, 255, 22},
        {"DataMatrix", GaloisField::DATA_MATRIX_FIELD_256, 8, 5},
        {"DataMatrixOdd", GaloisField::DATA_MATRIX_FIELD_256, 30, 11},
        {"DataMatrixLong", GaloisField::DATA_MATRIX_FIELD_256, 218, 68},
    };
    std::mt19937 rng(0xC0DE);
    for (const CodeCase& c : codes) {
        SCOPED_TRACE(c.name);
        // The 10-bit and 12-bit codes get 6 trials, so the random blocks of each tenth trial occur
        // just for the smaller fields.
        const int trials = c.field->Size() >= 1024 ? 6 : 60;
        for (int trial = 0; trial < trials; ++trial) {
            const std::vector<int> codeword = Encode(*c.field, RandomData(rng, *c.field, c.n - c.twoS), c.twoS);
            for (int errors = 0; errors <= std::min(c.n, c.twoS / 2 + 2); ++errors) {
                std::vector<int> expected = Corrupt(rng, *c.field, codeword, errors);
                // Replaces the damaged codeword altogether, so the error count has no meaning in
                // this trial.
                if (trial % 10 == 9) expected = RandomData(rng, *c.field, c.n);
                // Must copy the received words before the next line, since ReferenceDecode writes
                // its corrections into expected.
                Block received = MakeBlock(expected);
                const int expectedResult = ReferenceDecode(c.field, expected, c.twoS);
                ReedSolomonDecoder decoder(c.field);
                ASSERT_EQ(decoder.Decode(received, c.twoS), expectedResult)
                    << "trial " << trial << " errors " << errors;
                // After a refusal expected still holds the received words, so this also shows that
                // Decode left the block unchanged.
                ASSERT_EQ(*received, expected) << "trial " << trial << " errors " << errors;
            }
        }
    }
}

TEST(ReedSolomonDecoderTest, SameVerdictAsThePlainDecoderOnEveryBlockShape) {
    // The locator is found another way than the plain decoder finds it; the verdict and
    // the corrected words must not depend on that. Every Data Matrix block shape and
    // some QR and Aztec ones, each with received words of every kind: up to the
    // correctable count of errors, one to three beyond it, errors partly at positions
    // before the block's first codeword (their roots name no position), and words that
    // are no codeword at all.
    struct Shape {
        GaloisField* field;
        int n;
        int twoS;
    };
    GaloisField* dm = GaloisField::DATA_MATRIX_FIELD_256;
    GaloisField* qr = GaloisField::QR_CODE_FIELD_256;
    const std::vector<Shape> shapes{
        {dm, 8, 5},    {dm, 12, 7},   {dm, 18, 10},  {dm, 24, 12},  {dm, 32, 14},  {dm, 40, 18},
        {dm, 50, 20},  {dm, 60, 24},  {dm, 72, 28},  {dm, 98, 36},  {dm, 128, 42}, {dm, 162, 48},
        {dm, 200, 56}, {dm, 242, 68}, {dm, 144, 42}, {dm, 196, 56}, {dm, 128, 36}, {dm, 192, 56},
        {dm, 218, 62}, {dm, 217, 62}, {dm, 21, 11},  {dm, 30, 14},  {dm, 56, 24},  {dm, 77, 28},
        {qr, 26, 7},   {qr, 44, 16},  {qr, 134, 22}, {qr, 151, 30}, {GaloisField::AZTEC_PARAM, 7, 5},
        {GaloisField::AZTEC_PARAM, 10, 6},           {GaloisField::AZTEC_DATA_6, 40, 13},
        {GaloisField::AZTEC_DATA_10, 120, 33},
    };
    std::mt19937 rng(0xB1A5);
    // The 32 shapes at 120 trials give 3840 blocks; these tallies show how many ended in a real
    // correction and how many in a refusal.
    int corrected = 0;
    int refused = 0;
    for (const Shape& c : shapes) {
        SCOPED_TRACE(testing::Message() << "n " << c.n << " twoS " << c.twoS << " field " << c.field->Size());
        const int t = c.twoS / 2;
        for (int trial = 0; trial < 120; ++trial) {
            const std::vector<int> codeword = Encode(*c.field, RandomData(rng, *c.field, c.n - c.twoS), c.twoS);
            // The four kinds take turns, so each shape gets 30 blocks of each, and trial / 4
            // numbers the rounds.
            const int kind = trial % 4;
            std::vector<int> block;
            if (kind == 0) {
                // Cycles through the error counts from 0: with t = 5, the rounds use 0 to 5 and
                // then start over.
                block = Corrupt(rng, *c.field, codeword, trial / 4 % (t + 1));
            } else if (kind == 1) {
                // Cycles through t + 1, t + 2 and t + 3 errors.
                block = Corrupt(rng, *c.field, codeword, std::min(c.n, t + 1 + trial / 4 % 3));
            } else if (kind == 2) {
                // At most t errors in all, one of them before the block.
                block = Corrupt(rng, *c.field, codeword, trial / 4 % std::max(t, 1));
                // The block covers powers 0..n - 1, and the field has distinct powers up to Size()
                // - 2, so this picks one that has no word in the block. For n = 26 in a field of
                // 256 it lies in 26..254.
                const int before = std::uniform_int_distribution<int>(c.n, c.field->Size() - 2)(rng);
                // PhantomError needs a degree of at least twoS.
                if (before - c.twoS + 1 > 0) {
                    const std::vector<int> phantom = PhantomError(*c.field, c.n, c.twoS, before);
                    // Syndromes are linear, so XOR adds those of the distant error to those of the
                    // errors already in the block. At most t - 1 of these were made, which keeps
                    // the total within capacity.
                    for (size_t i = 0; i < block.size(); ++i) block[i] ^= phantom[i];
                }
            } else {
                block = RandomData(rng, *c.field, c.n);
            }
            // A separate copy, because block is still needed as the decoder's input and for the
            // comparison below.
            std::vector<int> expected = block;
            const int expectedResult = ReferenceDecode(c.field, expected, c.twoS);
            Block received = MakeBlock(block);
            ReedSolomonDecoder decoder(c.field);
            ASSERT_EQ(decoder.Decode(received, c.twoS), expectedResult) << "trial " << trial;
            ASSERT_EQ(*received, expected) << "trial " << trial;
            // Codewords accepted without a change are left out, so this counts blocks where words
            // were really repaired.
            if (expectedResult == 1 && expected != block) ++corrected;
            if (expectedResult == -1) ++refused;
        }
    }
    // Both verdicts were met in numbers, so the agreement means something.
    EXPECT_GT(corrected, 500);
    EXPECT_GT(refused, 1000);
}

}  // namespace
