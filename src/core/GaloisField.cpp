/*
 * Builds the shared Galois fields and does polynomial arithmetic over them. A field's constructor
 * fills its power and logarithm tables first, and multiplication, inversion and the polynomials
 * then rest on those. Polynomial operations return new objects or share existing ones, and never
 * change an operand. Two polynomials combine only if they point to the same field object, and they
 * hold that pointer without owning it, so the field must outlive them.
 */
#include "core/GaloisField.h"

#include <cstddef>
#include <utility>

#include "core/PolynomialCoefficients.h"

namespace {

struct StaticFields {
    GaloisField* aztec12;
    GaloisField* aztec10;
    GaloisField* aztec6;
    GaloisField* aztecParam;
    GaloisField* qr;
    GaloisField* dataMatrix;
};

// Built in this order on first use, which is this file's static initialisation;
// the objects are deliberately never freed.
const StaticFields& InitGaloisFields() {
    static const StaticFields fields{
        new GaloisField(0x1069, 4096, 1), new GaloisField(0x409, 1024, 1), new GaloisField(0x43, 64, 1),
        new GaloisField(0x13, 16, 1),     new GaloisField(0x11D, 256, 0),  new GaloisField(0x12D, 256, 1),
    };
    return fields;
}

}  // namespace

// These pointers are filled by dynamic initialisation, so a static initialiser in another file
// must not count on them being set.
GaloisField* const GaloisField::AZTEC_DATA_12 = InitGaloisFields().aztec12;
GaloisField* const GaloisField::AZTEC_DATA_10 = InitGaloisFields().aztec10;
GaloisField* const GaloisField::AZTEC_DATA_6 = InitGaloisFields().aztec6;
GaloisField* const GaloisField::AZTEC_PARAM = InitGaloisFields().aztecParam;
GaloisField* const GaloisField::QR_CODE_FIELD_256 = InitGaloisFields().qr;
GaloisField* const GaloisField::DATA_MATRIX_FIELD_256 = InitGaloisFields().dataMatrix;
// Sharing the object, not just its parameters, lets polynomials of both names combine, because
// operations compare field pointers.
GaloisField* const GaloisField::AZTEC_DATA_8 = InitGaloisFields().dataMatrix;
GaloisField* const GaloisField::MAXICODE_FIELD_64 = InitGaloisFields().aztec6;

GaloisField::GaloisField(int primitive, int size, int generatorBase)
    : size(size), logTable{}, expTable{}, order(size - 1), primitive(primitive), generatorBase(generatorBase) {
    int x = 1;
    for (int i = 0; i < size; ++i) {
        expTable[i] = x;
        // The second copy serves exponent sums up to 2 * size - 4 in Multiply. At i = size - 1 the
        // first store rewrites index size - 1 with the same value, 1.
        expTable[i + size - 1] = x;
        x <<= 1;
        // Reduces by the primitive polynomial: with 0x13 and size 16, 8 doubles to 16, and 16 ^ 19
        // = 3.
        if (x >= size) x = (x ^ primitive) & (size - 1);
    }
    // Stops at size - 2, because expTable[size - 1] is 1 again and would change logTable[1] from 0
    // to size - 1.
    for (int k = 0; k < size - 1; ++k) logTable[expTable[k]] = k;
    // Needs both tables complete, since Multiply reads them. Elements of these fields are at most
    // 255 and fit a byte.
    if (size <= kMaxProductTableSize) {
        products.assign(static_cast<std::size_t>(size) * static_cast<std::size_t>(size), 0);
        for (int b = 0; b < size; ++b)
            for (int a = 0; a < size; ++a)
                products[static_cast<std::size_t>(b) * static_cast<std::size_t>(size) + static_cast<std::size_t>(a)] =
                    static_cast<uint8_t>(Multiply(a, b));
    }
    zero = std::make_shared<GaloisFieldPolynomial>(this, std::make_shared<std::vector<int>>(1, 0));
    one = std::make_shared<GaloisFieldPolynomial>(this, std::make_shared<std::vector<int>>(1, 1));
}

bool GaloisField::Log(int a, int& out) const {
    if (a == 0) return false;
    out = logTable[a];
    return true;
}

bool GaloisField::Inverse(int a, int& out) const {
    if (a == 0) return false;
    // The exponents of a and its inverse add up to size - 1, the power that equals 1. In the field
    // of 16 with 0x13, 2 has log 1 and gives expTable[14] = 9.
    out = expTable[size - 1 - logTable[a]];
    return true;
}

GaloisFieldPolynomialPtr GaloisField::BuildMonomial(int degree, int coefficient) {
    if (degree < 0) return nullptr;
    if (coefficient == 0) return zero;
    auto coefficients = ZeroCoefficients(static_cast<std::size_t>(degree) + 1);
    (*coefficients)[0] = coefficient;
    return std::make_shared<GaloisFieldPolynomial>(this, std::move(coefficients));
}

GaloisFieldPolynomial::GaloisFieldPolynomial(GaloisField* field, GaloisFieldCoefficients coefficients)
    : field(field), coefficients(StripLeadingZeros(std::move(coefficients))) {}

int GaloisFieldPolynomial::EvaluateAt(int a) const {
    const std::vector<int>& c = *coefficients;
    // The constant term is last, and it is all that remains at 0.
    if (a == 0) return c.back();
    if (a == 1) {
        int sum = 0;
        for (int v : c) sum ^= v;
        return sum;
    }
    int result = c[0];
    // Horner's rule from the highest power. In the field of 16, {1, 0, 3} at 2 goes 1, 2, then 4 ^
    // 3 = 7.
    for (std::size_t i = 1; i < c.size(); ++i) result = field->Multiply(result, a) ^ c[i];
    return result;
}

// Adding and subtracting are both XOR here. Equal leading terms cancel and the constructor strips
// them, so {1, 2} and {1, 3} give {1}, of degree 0; Divide relies on that.
GaloisFieldPolynomialPtr GaloisFieldPolynomial::AddOrSubtract(const GaloisFieldPolynomialPtr& other) {
    if (!other || other->field != field) return nullptr;
    if (IsZero()) return other;
    if (other->IsZero()) return shared_from_this();

    auto sum = CombineAligned(*coefficients, *other->coefficients, [](int a, int b) { return a ^ b; });
    return std::make_shared<GaloisFieldPolynomial>(field, std::move(sum));
}

GaloisFieldPolynomialPtr GaloisFieldPolynomial::Multiply(int scalar) {
    if (scalar == 1) return shared_from_this();
    if (scalar == 0) return field->Zero();
    // Scales a copy, as other polynomials may share the vector.
    auto product = std::make_shared<std::vector<int>>(*coefficients);
    for (int& v : *product) v = field->Multiply(v, scalar);
    return std::make_shared<GaloisFieldPolynomial>(field, std::move(product));
}

GaloisFieldPolynomialPtr GaloisFieldPolynomial::Multiply(const GaloisFieldPolynomialPtr& other) {
    if (!other || other->field != field) return nullptr;
    if (IsZero() || other->IsZero()) return field->Zero();
    const std::vector<int>& a = *coefficients;
    const std::vector<int>& b = *other->coefficients;
    auto product = ZeroCoefficients(a.size() + b.size() - 1);
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i] == 0) continue;
        // Products meeting at one power are XORed: {1, 1} times itself gives {1, 0, 1}, the two
        // middle ones cancelling.
        for (std::size_t j = 0; j < b.size(); ++j) (*product)[i + j] ^= field->Multiply(a[i], b[j]);
    }
    return std::make_shared<GaloisFieldPolynomial>(field, std::move(product));
}

GaloisFieldPolynomialPtr GaloisFieldPolynomial::MultiplyByMonomial(int degree, int coefficient) {
    if (degree < 0) return nullptr;
    if (coefficient == 0) return field->Zero();
    auto product = ScaleAndShift(*coefficients, coefficient, degree,
                                 [this](int a, int b) { return field->Multiply(a, b); });
    return std::make_shared<GaloisFieldPolynomial>(field, std::move(product));
}

bool GaloisFieldPolynomial::Divide(GaloisFieldPolynomial& other, GaloisFieldPolynomialPtr& quotient,
                                   GaloisFieldPolynomialPtr& remainder) {
    if (other.field != field || other.IsZero()) return false;
    GaloisFieldPolynomialPtr q = field->Zero();
    // The polynomial 0 also has degree 0, so the loop tests for it separately; with a constant
    // divisor the degree test alone would never end. Dividing {1, 0, 1} by {1, 1} takes two steps,
    // leaving quotient {1, 1} and remainder 0.
    GaloisFieldPolynomialPtr r = shared_from_this();
    int inverseLead = 0;
    // The result needs no check: other is not 0, so its stripped leading coefficient has an
    // inverse.
    field->Inverse(other.GetCoefficient(other.GetDegree()), inverseLead);
    // Each step cancels the remainder's leading term, so its degree falls every time.
    while (!r->IsZero() && r->GetDegree() >= other.GetDegree()) {
        const int degree = r->GetDegree() - other.GetDegree();
        const int scale = field->Multiply(r->GetCoefficient(r->GetDegree()), inverseLead);
        q = q->AddOrSubtract(field->BuildMonomial(degree, scale));
        r = r->AddOrSubtract(other.MultiplyByMonomial(degree, scale));
    }
    quotient = std::move(q);
    remainder = std::move(r);
    return true;
}
