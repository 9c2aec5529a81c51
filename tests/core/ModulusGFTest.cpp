/*
 * Checks arithmetic modulo a prime and polynomials over such fields. The parameterized suite
 * compares the field's lookups with ordinary integer arithmetic reduced by the prime, for 929 and
 * 113. The polynomial tests use small operands whose results can be worked out by hand, and unlike
 * in a binary field addition and subtraction differ here. Division is tested by building a
 * dividend from a known quotient and remainder. Refusals appear as null polynomials or as a result
 * whose success flag is false.
 */
#include "core/ModulusGF.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Coefficients run from the highest power down and are given already reduced, in 0..modulus - 1.
ModulusPolyPtr Poly(ModulusGF& field, std::vector<int> coefficients) {
    return std::make_shared<ModulusPoly>(field, std::make_shared<std::vector<int>>(std::move(coefficients)));
}

std::vector<int> Coefficients(const ModulusPolyPtr& p) { return *p->Coefficients(); }

struct PrimeCase {
    const char* name;
    ModulusGF* field;
    // Also one more than the order of the generator, so Exp(prime - 1) is back at 1.
    int prime;
};

class ModulusGFTablesTest : public ::testing::TestWithParam<PrimeCase> {};

TEST_P(ModulusGFTablesTest, ArithmeticMatchesIntegersModuloThePrime) {
    const ModulusGF& f = *GetParam().field;
    const int p = GetParam().prime;
    ASSERT_EQ(f.Modulus(), p);
    EXPECT_EQ(f.Exp(p - 1), 1);
    // Zero is no power of the generator, so both lookups answer -1, a value no field element has.
    EXPECT_EQ(f.Log(0), -1);
    EXPECT_EQ(f.Inverse(0), -1);
    EXPECT_EQ(f.Log(1), 0);
    // Fixes 3 as the generator for both primes.
    EXPECT_EQ(f.Log(3), 1);
    for (int a = 1; a < p; ++a) {
        // The round trip holds for each non-zero a, so no two of them can share a logarithm.
        EXPECT_EQ(f.Exp(f.Log(a)), a);
        // The product is at most 928 * 928 = 861184 and fits an int.
        EXPECT_EQ(a * f.Inverse(a) % p, 1) << a;
    }
    // Samples around the edges: zero, small values and p - 1, which acts as -1, so (p - 1) * (p -
    // 1) must give 1.
    for (int a : {0, 1, 2, 3, p / 2, p - 1}) {
        for (int b : {0, 1, 5, p - 2, p - 1}) {
            EXPECT_EQ(f.Multiply(a, b), a * b % p) << a << " * " << b;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(StaticFields, ModulusGFTablesTest,
                         ::testing::Values(PrimeCase{"PDF417", &ModulusGF::PDF417_GF, 929},
                                           PrimeCase{"DotCode", &ModulusGF::DOTCODE_GF, 113}),
                         [](const ::testing::TestParamInfo<PrimeCase>& info) { return info.param.name; });

TEST(ModulusGFTest, KnownValues) {
    // 3 * 310 = 930, which is one more than 929.
    EXPECT_EQ(ModulusGF::PDF417_GF.Multiply(3, 310), 1);
    EXPECT_EQ(ModulusGF::PDF417_GF.Inverse(3), 310);
    EXPECT_EQ(ModulusGF::DOTCODE_GF.Exp(112), 1);
    EXPECT_EQ(ModulusGF::DOTCODE_GF.Log(0), -1);
}

TEST(ModulusPolyTest, ConstructionAndEvaluation) {
    ModulusGF& f = ModulusGF::PDF417_GF;
    EXPECT_EQ(Coefficients(Poly(f, {0, 0, 5, 1})), (std::vector<int>{5, 1}));
    EXPECT_TRUE(Poly(f, {0, 0})->IsZero());
    EXPECT_EQ(Poly(f, {0, 0})->Degree(), 0);

    const std::vector<int> c{900, 17, 928, 4};
    auto poly = Poly(f, c);
    EXPECT_EQ(poly->Coefficient(0), 4);
    EXPECT_EQ(poly->Coefficient(3), 900);
    EXPECT_EQ(poly->EvaluateAt(0), 4);
    // The coefficients add up to 1849, which reduces to 920.
    EXPECT_EQ(poly->EvaluateAt(1), (900 + 17 + 928 + 4) % 929);
    for (int a : {2, 3, 500, 928}) {
        long long expected = 0;
        // Horner's scheme, reduced at each step. For a = 2 the value goes 900, 888, 846, 767.
        for (int v : c) expected = (expected * a + v) % 929;
        EXPECT_EQ(poly->EvaluateAt(a), expected) << a;
    }
}

TEST(ModulusPolyTest, ArithmeticIdentities) {
    ModulusGF& f = ModulusGF::DOTCODE_GF;
    auto a = Poly(f, {100, 0, 7, 112});
    auto b = Poly(f, {50, 20});

    EXPECT_TRUE(a->Add(a->Negative())->IsZero());
    EXPECT_TRUE(a->Subtract(a)->IsZero());
    // Adding or subtracting zero must hand back the same object, since these checks compare
    // pointers.
    EXPECT_EQ(a->Add(f.Zero()), a);
    EXPECT_EQ(f.Zero()->Add(a), a);
    EXPECT_EQ(a->Subtract(f.Zero()), a);
    // Operands line up at the constant term: 7 + 50 = 57, and 112 + 20 = 132 wraps to 19.
    EXPECT_EQ(Coefficients(a->Add(b)), (std::vector<int>{100, 0, 57, 19}));
    // Non-zero values become 113 - v, while 0 has to stay 0 and not become 113.
    EXPECT_EQ(Coefficients(a->Negative()), (std::vector<int>{13, 0, 106, 1}));
    // 50 - 60 = -10 must be brought back into range as 103.
    EXPECT_EQ(Coefficients(b->Subtract(Poly(f, {60, 10}))), (std::vector<int>{103, 10}));

    EXPECT_EQ(a->Multiply(1), a);
    EXPECT_EQ(a->Multiply(0), f.Zero());
    EXPECT_EQ(a->Multiply(f.Zero()), f.Zero());
    // (x + 1)(x - 1) = x^2 - 1
    EXPECT_EQ(Coefficients(Poly(f, {1, 1})->Multiply(Poly(f, {1, 112}))), (std::vector<int>{1, 0, 112}));
    // 50 * 3 = 150 wraps to 37, and the two zeros come from the shift by x^2.
    EXPECT_EQ(Coefficients(b->MultiplyByMonomial(2, 3)), (std::vector<int>{150 % 113, 60, 0, 0}));

    EXPECT_EQ(f.BuildMonomial(4, 0), f.Zero());
    EXPECT_EQ(f.BuildMonomial(-1, 5), nullptr);
    EXPECT_EQ(b->MultiplyByMonomial(-1, 5), nullptr);
}

TEST(ModulusPolyTest, DivisionUndoesMultiplication) {
    ModulusGF& f = ModulusGF::PDF417_GF;
    auto divisor = Poly(f, {17, 0, 900, 3});
    auto quotient = Poly(f, {5, 800, 0, 0, 77});
    // Degree 2 is below the divisor's degree 3, so the division has one right answer.
    auto remainder = Poly(f, {12, 0, 1});
    auto dividend = quotient->Multiply(divisor)->Add(remainder);

    ModulusPolyResult result = dividend->Divide(divisor);
    ASSERT_TRUE(result.success);
    EXPECT_EQ(Coefficients(result.quotient), Coefficients(quotient));
    EXPECT_EQ(Coefficients(result.remainder), Coefficients(remainder));

    // The result still holds the earlier polynomials here; a refused division has to replace them
    // with null.
    result = dividend->Divide(f.Zero());
    EXPECT_FALSE(result.success);
    EXPECT_EQ(result.quotient, nullptr);
    EXPECT_EQ(result.remainder, nullptr);
}

TEST(ModulusPolyTest, MixingFieldsIsRefused) {
    // Both coefficients are valid under either prime, so the refusal can come from the field
    // alone.
    auto pdf = Poly(ModulusGF::PDF417_GF, {1, 2});
    auto dot = Poly(ModulusGF::DOTCODE_GF, {1, 2});
    EXPECT_EQ(pdf->Add(dot), nullptr);
    EXPECT_EQ(pdf->Subtract(dot), nullptr);
    EXPECT_EQ(pdf->Multiply(dot), nullptr);
    EXPECT_FALSE(pdf->Divide(dot).success);
}

}  // namespace
