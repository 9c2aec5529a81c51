/*
 * Multiplies and inverts numbers modulo a prime through exponent and logarithm tables, and builds
 * polynomial arithmetic on top of them. A field fills its tables first, then its shared 0 and 1
 * polynomials. Each polynomial keeps a reference to its field, so the field must outlive it.
 * Operations on two polynomials compare those fields by address, and a mismatch gives an empty
 * pointer, or success false from Divide. Results go back through the constructor, which strips
 * leading zeros, so Degree and IsZero can rely on the first coefficient.
 */
#include "core/ModulusGF.h"

#include <cstddef>
#include <utility>

#include "core/PolynomialCoefficients.h"

namespace {

struct StaticFields {
    ModulusGF* pdf417;
    ModulusGF* dotcode;
};

// Built in this order on first use, which is this file's static initialisation; the
// objects are deliberately never freed.
const StaticFields& InitModulusFields() {
    static const StaticFields fields{new ModulusGF(929, 3), new ModulusGF(113, 3)};
    return fields;
}

}  // namespace

ModulusGF& ModulusGF::PDF417_GF = *InitModulusFields().pdf417;
ModulusGF& ModulusGF::DOTCODE_GF = *InitModulusFields().dotcode;

ModulusGF::ModulusGF(int modulus, int generator)
    : modulus(modulus),
      expTable(static_cast<std::size_t>(2 * modulus), 0),
      logTable(static_cast<std::size_t>(2 * modulus), 0) {
    const std::size_t p = static_cast<std::size_t>(modulus);
    int x = 1;
    for (std::size_t i = 0; i < p; ++i) {
        expTable[i] = static_cast<int16_t>(x);
        // The second copy starts at p - 1, the period of the powers, so a sum of two logarithms
        // can index the table without a modulo. The last write is at 2p - 2, inside the 2p
        // entries.
        expTable[i + p - 1] = static_cast<int16_t>(x);
        x = x * generator % modulus;
    }
    // Stops at p - 2: expTable[p - 1] is 1 again and would overwrite the logarithm of 1, which
    // must be 0. logTable[0] is never set, so callers test for 0 before a lookup.
    for (std::size_t k = 0; k + 1 < p; ++k) logTable[static_cast<std::size_t>(expTable[k])] = static_cast<int16_t>(k);
    zero = std::make_shared<ModulusPoly>(*this, ZeroCoefficients(1));
    one = std::make_shared<ModulusPoly>(*this, std::make_shared<std::vector<int>>(1, 1));
}

ModulusPolyPtr ModulusGF::BuildMonomial(int degree, int coefficient) {
    if (degree < 0) return nullptr;
    if (coefficient == 0) return zero;
    auto coefficients = ZeroCoefficients(static_cast<std::size_t>(degree) + 1);
    (*coefficients)[0] = coefficient;
    return std::make_shared<ModulusPoly>(*this, std::move(coefficients));
}

int ModulusGF::Log(int a) const { return a == 0 ? -1 : logTable[static_cast<std::size_t>(a)]; }

int ModulusGF::Inverse(int a) const {
    if (a == 0) return -1;
    // a^-1 is generator^(p - 1 - log a). In GF(929), 3 has logarithm 1, so entry 927 is read,
    // giving 310, and 3 * 310 = 930 = 1. For a = 1 the index is p - 1, where the second copy
    // begins.
    return expTable[static_cast<std::size_t>(modulus - 1 - logTable[static_cast<std::size_t>(a)])];
}

int ModulusGF::Multiply(int a, int b) const {
    if (a == 0 || b == 0) return 0;
    // Each logarithm is at most p - 2, so the index reaches 2p - 4 at most.
    return expTable[static_cast<std::size_t>(logTable[static_cast<std::size_t>(a)] + logTable[static_cast<std::size_t>(b)])];
}

int ModulusGF::Add(int a, int b) const {
    const int sum = a + b;
    return sum >= modulus ? sum - modulus : sum;
}

ModulusPoly::ModulusPoly(ModulusGF& field, ModulusCoefficients coefficients)
    : field(field), coefficients(StripLeadingZeros(std::move(coefficients))) {}

int ModulusPoly::EvaluateAt(int a) const {
    const std::vector<int>& c = *coefficients;
    if (a == 0) return c.back();
    if (a == 1) {
        long long sum = 0;
        for (int v : c) sum += v;
        return static_cast<int>(sum % field.Modulus());
    }
    // Horner's rule from the highest power down: {2, 3, 4} at 5 runs 2, 13, 69.
    int result = c[0];
    for (std::size_t i = 1; i < c.size(); ++i) result = field.Add(field.Multiply(a, result), c[i]);
    return result;
}

ModulusPolyPtr ModulusPoly::Add(const ModulusPolyPtr& other) {
    if (!other || &other->field != &field) return nullptr;
    if (IsZero()) return other;
    if (other->IsZero()) return shared_from_this();

    // Leading terms may cancel: in GF(929), {1, 5} + {928, 2} gives {0, 7}, which the constructor
    // cuts to {7}.
    auto sum = CombineAligned(*coefficients, *other->coefficients,
                              [this](int a, int b) { return field.Add(a, b); });
    return std::make_shared<ModulusPoly>(field, std::move(sum));
}

ModulusPolyPtr ModulusPoly::Negative() {
    auto negated = std::make_shared<std::vector<int>>(*coefficients);
    // 0 must stay 0, since p - 0 would be p, outside the range of elements.
    for (int& v : *negated) v = v == 0 ? 0 : field.Modulus() - v;
    return std::make_shared<ModulusPoly>(field, std::move(negated));
}

ModulusPolyPtr ModulusPoly::Subtract(const ModulusPolyPtr& other) {
    if (!other || &other->field != &field) return nullptr;
    if (other->IsZero()) return shared_from_this();
    return Add(other->Negative());
}

ModulusPolyPtr ModulusPoly::Multiply(int scalar) {
    if (scalar == 1) return shared_from_this();
    if (scalar == 0) return field.Zero();
    auto product = std::make_shared<std::vector<int>>(*coefficients);
    // scalar indexes the logarithm table, so it must already be reduced to 0 .. p - 1.
    for (int& v : *product) v = field.Multiply(v, scalar);
    return std::make_shared<ModulusPoly>(field, std::move(product));
}

ModulusPolyPtr ModulusPoly::Multiply(const ModulusPolyPtr& other) {
    if (!other || &other->field != &field) return nullptr;
    if (IsZero() || other->IsZero()) return field.Zero();
    const std::vector<int>& a = *coefficients;
    const std::vector<int>& b = *other->coefficients;
    auto product = ZeroCoefficients(a.size() + b.size() - 1);
    for (std::size_t i = 0; i < a.size(); ++i) {
        for (std::size_t j = 0; j < b.size(); ++j) {
            // With the highest power first, offsets from the lead add up just as powers do: {1, 2}
            // times {1, 3} gives {1, 5, 6}.
            int& term = (*product)[i + j];
            term = field.Add(term, field.Multiply(a[i], b[j]));
        }
    }
    return std::make_shared<ModulusPoly>(field, std::move(product));
}

ModulusPolyPtr ModulusPoly::MultiplyByMonomial(int degree, int coefficient) {
    if (degree < 0) return nullptr;
    if (coefficient == 0) return field.Zero();
    auto product = ScaleAndShift(*coefficients, coefficient, degree,
                                 [this](int a, int b) { return field.Multiply(a, b); });
    return std::make_shared<ModulusPoly>(field, std::move(product));
}

ModulusPolyResult ModulusPoly::Divide(const ModulusPolyPtr& other) {
    ModulusPolyResult result;
    if (!other || &other->field != &field || other->IsZero()) return result;
    ModulusPolyPtr quotient = field.Zero();
    ModulusPolyPtr remainder = shared_from_this();
    // The divisor is not 0 and has no leading zeros, so its lead has an inverse. The loop also
    // tests for a zero remainder, because 0 has degree 0 and would never drop below a constant
    // divisor.
    const int inverseLead = field.Inverse(other->Coefficient(other->Degree()));
    // Each step cancels the remainder's leading term, so its degree falls every time.
    while (remainder->Degree() >= other->Degree() && !remainder->IsZero()) {
        const int degree = remainder->Degree() - other->Degree();
        const int scale = field.Multiply(remainder->Coefficient(remainder->Degree()), inverseLead);
        quotient = quotient->Add(field.BuildMonomial(degree, scale));
        // Keeps this = quotient * other + remainder. Dividing {1, 5, 6} by {1, 2} leaves {3, 6},
        // then 0, with quotient {1, 3}.
        remainder = remainder->Subtract(other->MultiplyByMonomial(degree, scale));
    }
    result.success = true;
    result.quotient = std::move(quotient);
    result.remainder = std::move(remainder);
    return result;
}
