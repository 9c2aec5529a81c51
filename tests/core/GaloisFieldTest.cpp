/*
 * Checks the arithmetic of several binary fields and of polynomials over them. The parameterized
 * suite walks one field's powers of alpha and holds the log, inverse and product lookups against
 * that walk. The polynomial tests build operands through one helper and read results back as plain
 * vectors, so contents are compared by value. Where a test compares pointers instead, it demands
 * the very same object, such as the field's own zero polynomial. Refusals appear as a false return
 * or a null polynomial, provoked here with zero operands, negative degrees and mixed fields.
 */
#include "core/GaloisField.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace {

// Coefficients run from the highest power down, so {3, 0, 7, 1} stands for 3x^3 + 7x + 1.
GaloisFieldPolynomialPtr Poly(GaloisField* field, std::vector<int> coefficients) {
    return std::make_shared<GaloisFieldPolynomial>(field, std::make_shared<std::vector<int>>(std::move(coefficients)));
}

// Returns a copy so that tests compare contents; comparing two polynomial pointers would test
// identity.
std::vector<int> Coefficients(const GaloisFieldPolynomialPtr& p) { return *p->GetCoefficients(); }

struct FieldCase {
    const char* name;
    GaloisField* field;
    // Includes the top bit, which the reduction step clears: 0x13 has bit 4 set and belongs to the
    // field of 16 elements.
    int primitive;
    // Counts the zero element too, so the powers of alpha start over after size - 1 steps.
    int size;
    int generatorBase;
};

class GaloisFieldTablesTest : public ::testing::TestWithParam<FieldCase> {};

TEST_P(GaloisFieldTablesTest, TablesFormTheMultiplicativeGroup) {
    const FieldCase& c = GetParam();
    const GaloisField& f = *c.field;
    // Fatal on mismatch, because the size bounds the loops and the vector index below.
    ASSERT_EQ(f.Size(), c.size);
    EXPECT_EQ(f.GeneratorBase(), c.generatorBase);
    EXPECT_EQ(f.Primitive(), c.primitive);
    EXPECT_EQ(f.Exp(0), 1);
    EXPECT_EQ(f.Exp(1), 2);
    EXPECT_EQ(f.Exp(c.size - 1), 1);  // alpha has order size - 1

    // Indexed by element. If size - 1 powers all land in 1..size - 1 without a repeat, they must
    // cover every non-zero element.
    std::vector<bool> seen(c.size, false);
    for (int k = 0; k < c.size - 1; ++k) {
        const int a = f.Exp(k);
        // The range checks are fatal because the value indexes the vector next.
        ASSERT_GT(a, 0);
        ASSERT_LT(a, c.size);
        ASSERT_FALSE(seen[a]) << "alpha is not primitive: power " << k << " repeats";
        seen[a] = true;
        int log = -1;
        ASSERT_TRUE(f.Log(a, log));
        EXPECT_EQ(log, k);
        EXPECT_EQ(f.Exp(k + c.size - 1), a);  // the repeated half of the table
        // Multiplying by alpha is a shift reduced by the primitive polynomial.
        const int shifted = a << 1;
        // In the field of 16 with 0x13, a = 8 shifts to 16, which is out of range, and 16 ^ 19
        // gives 3. For a = 4 the shift gives 8 and needs no reduction.
        EXPECT_EQ(f.Exp(k + 1), shifted >= c.size ? (shifted ^ c.primitive) : shifted);
    }
    // Starts at 1 because zero has no inverse.
    for (int a = 1; a < c.size; ++a) {
        int inverse = 0;
        ASSERT_TRUE(f.Inverse(a, inverse));
        EXPECT_EQ(f.Multiply(a, inverse), 1) << a;
    }
    // Fields of up to 256 elements keep every product in a table.
    const uint8_t* products = f.Products();
    if (c.size > GaloisField::kMaxProductTableSize) {
        EXPECT_EQ(products, nullptr);
        return;
    }
    ASSERT_NE(products, nullptr);
    // The table is laid out in rows of c.size products, with b choosing the row. The fatal check
    // stops at the first wrong entry instead of reporting up to 65536 of them.
    for (int b = 0; b < c.size; ++b)
        for (int a = 0; a < c.size; ++a) ASSERT_EQ(products[b * c.size + a], f.Multiply(a, b)) << a << " * " << b;
}

INSTANTIATE_TEST_SUITE_P(
    StaticFields, GaloisFieldTablesTest,
    ::testing::Values(FieldCase{"Aztec12", GaloisField::AZTEC_DATA_12, 0x1069, 4096, 1},
                      FieldCase{"Aztec10", GaloisField::AZTEC_DATA_10, 0x409, 1024, 1},
                      FieldCase{"Aztec6", GaloisField::AZTEC_DATA_6, 0x43, 64, 1},
                      FieldCase{"AztecParam", GaloisField::AZTEC_PARAM, 0x13, 16, 1},
                      FieldCase{"QR", GaloisField::QR_CODE_FIELD_256, 0x11D, 256, 0},
                      FieldCase{"DataMatrix", GaloisField::DATA_MATRIX_FIELD_256, 0x12D, 256, 1}),
    [](const ::testing::TestParamInfo<FieldCase>& info) { return info.param.name; });

TEST(GaloisFieldTest, KnownConstantsAndAliases) {
    // The seventh power is 0x80; one more shift gives 0x100, and 0x100 ^ 0x11D leaves 0x1D. The
    // other 256-element field reduces by 0x12D and so gives 0x2D.
    EXPECT_EQ(GaloisField::QR_CODE_FIELD_256->Exp(8), 0x1D);
    EXPECT_EQ(GaloisField::QR_CODE_FIELD_256->Exp(255), 1);
    EXPECT_EQ(GaloisField::DATA_MATRIX_FIELD_256->Exp(8), 0x2D);
    int log = -1;
    EXPECT_TRUE(GaloisField::QR_CODE_FIELD_256->Log(2, log));
    EXPECT_EQ(log, 1);
    // These compare pointers, so both names must refer to one object and not to two fields with
    // equal tables.
    EXPECT_EQ(GaloisField::AZTEC_DATA_8, GaloisField::DATA_MATRIX_FIELD_256);
    EXPECT_EQ(GaloisField::MAXICODE_FIELD_64, GaloisField::AZTEC_DATA_6);
}

TEST(GaloisFieldTest, ZeroHasNoLogOrInverse) {
    const GaloisField& f = *GaloisField::QR_CODE_FIELD_256;
    // An arbitrary marker: the refused lookups below must leave the output as it was.
    int out = 77;
    EXPECT_FALSE(f.Log(0, out));
    EXPECT_FALSE(f.Inverse(0, out));
    EXPECT_EQ(out, 77);
    EXPECT_TRUE(f.Inverse(1, out));
    EXPECT_EQ(out, 1);
    EXPECT_EQ(f.Multiply(0, 5), 0);
    EXPECT_EQ(f.Multiply(5, 0), 0);
}

TEST(GaloisFieldPolynomialTest, ConstructionStripsLeadingZeros) {
    GaloisField* f = GaloisField::QR_CODE_FIELD_256;
    struct Row {
        std::vector<int> in;
        std::vector<int> coefficients;
    };
    // A run of zeros shrinks to a single {0}, not to an empty vector, while trailing zeros stay
    // because they carry the degree.
    for (const Row& row : {Row{{0, 0, 5, 1}, {5, 1}}, Row{{0, 0}, {0}}, Row{{0}, {0}}, Row{{7}, {7}},
                           Row{{3, 0, 0}, {3, 0, 0}}}) {
        auto p = Poly(f, row.in);
        EXPECT_EQ(Coefficients(p), row.coefficients);
        // The zero polynomial therefore reports degree 0, like any other constant, and IsZero is
        // needed to tell them apart.
        EXPECT_EQ(p->GetDegree(), static_cast<int>(row.coefficients.size()) - 1);
        EXPECT_EQ(p->IsZero(), row.coefficients[0] == 0);
    }
    // A vector without leading zeros is shared, not copied.
    auto shared = std::make_shared<std::vector<int>>(std::vector<int>{4, 0, 9});
    GaloisFieldPolynomial p(f, shared);
    EXPECT_EQ(p.GetCoefficients(), shared);
    // The argument is a power, not a vector index: {4, 0, 9} has 9 at x^0 and 4 at x^2.
    EXPECT_EQ(p.GetCoefficient(0), 9);
    EXPECT_EQ(p.GetCoefficient(2), 4);
}

TEST(GaloisFieldPolynomialTest, Evaluation) {
    GaloisField* f = GaloisField::DATA_MATRIX_FIELD_256;
    const std::vector<int> c{0x53, 0x0F, 0x80, 0x21};
    auto p = Poly(f, c);
    EXPECT_EQ(p->EvaluateAt(0), 0x21);
    // Each power of 1 is 1, so the value is the XOR of the coefficients, here 0xFD.
    EXPECT_EQ(p->EvaluateAt(1), 0x53 ^ 0x0F ^ 0x80 ^ 0x21);
    for (int a : {2, 3, 0x8E, 255}) {
        // Sum of c_i * a^(degree of c_i), each power by repeated multiplication.
        int expected = 0;
        for (size_t i = 0; i < c.size(); ++i) {
            int term = c[i];
            // Multiplies once for each later coefficient: with four of them, c[1] is multiplied by
            // a twice, as x^2 requires.
            for (size_t k = i + 1; k < c.size(); ++k) term = f->Multiply(term, a);
            expected ^= term;
        }
        EXPECT_EQ(p->EvaluateAt(a), expected) << a;
    }
}

TEST(GaloisFieldPolynomialTest, ArithmeticIdentities) {
    GaloisField* f = GaloisField::QR_CODE_FIELD_256;
    auto a = Poly(f, {3, 0, 7, 1});
    auto b = Poly(f, {9, 2});

    // Addition is XOR, so a polynomial is its own negative and one method serves for both sum and
    // difference.
    EXPECT_TRUE(a->AddOrSubtract(a)->IsZero());
    EXPECT_EQ(a->AddOrSubtract(f->Zero()), a);
    EXPECT_EQ(f->Zero()->AddOrSubtract(a), a);
    // Operands line up at the constant term, so b touches the last two coefficients and the result
    // is {3, 0, 14, 3}.
    EXPECT_EQ(Coefficients(a->AddOrSubtract(b)), (std::vector<int>{3, 0, 7 ^ 9, 1 ^ 2}));
    // Equal leading terms cancel and are stripped.
    EXPECT_EQ(Coefficients(a->AddOrSubtract(Poly(f, {3, 1, 7, 1}))), (std::vector<int>{1, 0, 0}));

    EXPECT_EQ(a->Multiply(1), a);
    EXPECT_EQ(a->Multiply(0), f->Zero());
    EXPECT_EQ(a->Multiply(f->Zero()), f->Zero());
    // (x + 1)(x + 1) = x^2 + 1 in characteristic 2.
    EXPECT_EQ(Coefficients(Poly(f, {1, 1})->Multiply(Poly(f, {1, 1}))), (std::vector<int>{1, 0, 1}));
    // Multiplying by x^2 appends two zeros; the factor 1 leaves the coefficients as they are.
    EXPECT_EQ(Coefficients(b->MultiplyByMonomial(2, 1)), (std::vector<int>{9, 2, 0, 0}));
    EXPECT_EQ(Coefficients(b->MultiplyByMonomial(0, 2)), (std::vector<int>{f->Multiply(9, 2), 4}));

    EXPECT_EQ(f->BuildMonomial(3, 0), f->Zero());
    // A negative degree yields null and not the zero polynomial, so a computed degree needs
    // checking before the result is used.
    EXPECT_EQ(f->BuildMonomial(-1, 5), nullptr);
    EXPECT_EQ(b->MultiplyByMonomial(-1, 5), nullptr);
    EXPECT_EQ(Coefficients(f->BuildMonomial(2, 6)), (std::vector<int>{6, 0, 0}));
}

TEST(GaloisFieldPolynomialTest, DivisionUndoesMultiplication) {
    GaloisField* f = GaloisField::AZTEC_DATA_10;
    auto divisor = Poly(f, {17, 0, 900, 3});
    auto quotient = Poly(f, {5, 1000, 0, 0, 77});
    // Its degree 2 is below the divisor's 3, which makes quotient and remainder unique, so Divide
    // must return exactly these.
    auto remainder = Poly(f, {12, 0, 1});
    auto dividend = quotient->Multiply(divisor)->AddOrSubtract(remainder);

    GaloisFieldPolynomialPtr q, r;
    ASSERT_TRUE(dividend->Divide(*divisor, q, r));
    EXPECT_EQ(Coefficients(q), Coefficients(quotient));
    EXPECT_EQ(Coefficients(r), Coefficients(remainder));

    EXPECT_FALSE(dividend->Divide(*f->Zero(), q, r));
}

TEST(GaloisFieldPolynomialTest, MixingFieldsIsRefused) {
    // The coefficients are the same and valid in both fields, so the field is the sole reason for
    // refusal.
    auto qr = Poly(GaloisField::QR_CODE_FIELD_256, {1, 2});
    auto dm = Poly(GaloisField::DATA_MATRIX_FIELD_256, {1, 2});
    EXPECT_EQ(qr->AddOrSubtract(dm), nullptr);
    EXPECT_EQ(qr->Multiply(dm), nullptr);
    GaloisFieldPolynomialPtr q, r;
    EXPECT_FALSE(qr->Divide(*dm, q, r));
}

}  // namespace
