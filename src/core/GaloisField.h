// Arithmetic in GF(2^m) over a primitive polynomial, and polynomials over such a
// field, for the Reed-Solomon decoder of the 2D matrix symbologies.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class GaloisFieldPolynomial;
using GaloisFieldPolynomialPtr = std::shared_ptr<GaloisFieldPolynomial>;
using GaloisFieldCoefficients = std::shared_ptr<std::vector<int>>;

class GaloisField {
public:
    static constexpr int kMaxSize = 4096;
    // Fields up to this size keep a table of all products (64 KiB at 256).
    static constexpr int kMaxProductTableSize = 256;

    // size is 2^m (at most kMaxSize); primitive has bit m set; generatorBase is the
    // power of alpha at which the code's generator polynomial starts (0 or 1).
    GaloisField(int primitive, int size, int generatorBase);
    GaloisField(const GaloisField&) = delete;
    GaloisField& operator=(const GaloisField&) = delete;

    int Size() const { return size; }
    int GeneratorBase() const { return generatorBase; }
    int Primitive() const { return primitive; }
    // alpha^k for k in 0 .. 2*size - 2; not range checked.
    int Exp(int k) const { return expTable[k]; }
    bool Log(int a, int& out) const;
    bool Inverse(int a, int& out) const;
    // a * b for elements in 0 .. size - 1. Inline: the Reed-Solomon loops call it for
    // every coefficient of every candidate block.
    int Multiply(int a, int b) const {
        if (a == 0 || b == 0) return 0;
        return expTable[logTable[a] + logTable[b]];
    }

    // The products a * b of a field of at most 256 elements, at [b * Size() + a]; null
    // for larger fields. The Reed-Solomon loops multiply many values by one element in
    // a row, where one byte read beats two logarithms and a power.
    const uint8_t* Products() const { return products.empty() ? nullptr : products.data(); }

    GaloisFieldPolynomialPtr Zero() const { return zero; }
    GaloisFieldPolynomialPtr One() const { return one; }
    // coefficient * x^degree; empty for a negative degree, the shared 0 for coefficient 0.
    GaloisFieldPolynomialPtr BuildMonomial(int degree, int coefficient);

    // The process-wide fields, built once while the library loads and never destroyed
    // (detached decoding threads may still use them while the process exits).
    static GaloisField* const AZTEC_DATA_12;
    static GaloisField* const AZTEC_DATA_10;
    static GaloisField* const AZTEC_DATA_6;
    static GaloisField* const AZTEC_PARAM;
    static GaloisField* const QR_CODE_FIELD_256;
    static GaloisField* const DATA_MATRIX_FIELD_256;
    static GaloisField* const AZTEC_DATA_8;       // the Data Matrix field
    static GaloisField* const MAXICODE_FIELD_64;  // the 6-bit Aztec field

private:
    int size;
    int logTable[kMaxSize];
    // Powers 0 .. size - 1 stored twice (from index size - 1 on), so that
    // expTable[log a + log b] needs no reduction.
    int expTable[2 * kMaxSize];
    std::vector<uint8_t> products;
    GaloisFieldPolynomialPtr zero;
    GaloisFieldPolynomialPtr one;
    int order;
    int primitive;
    int generatorBase;
};

// An immutable polynomial over a GaloisField, coefficients from the highest power
// down to the constant term. Always held by a shared pointer; the coefficient vector
// may be shared with other polynomials and is never changed once built on.
class GaloisFieldPolynomial : public std::enable_shared_from_this<GaloisFieldPolynomial> {
public:
    // Keeps the caller's vector unless it has leading zeros, which are stripped into a
    // new one (all zeros give the polynomial 0). An empty vector is the polynomial 0.
    GaloisFieldPolynomial(GaloisField* field, GaloisFieldCoefficients coefficients);

    int GetDegree() const { return static_cast<int>(coefficients->size()) - 1; }
    GaloisFieldCoefficients GetCoefficients() const { return coefficients; }
    bool IsZero() const { return (*coefficients)[0] == 0; }
    // Coefficient of x^degree, degree in 0 .. GetDegree(); not range checked.
    int GetCoefficient(int degree) const { return (*coefficients)[coefficients->size() - 1 - degree]; }
    GaloisField* Field() const { return field; }

    int EvaluateAt(int a) const;
    // Empty when the fields differ.
    GaloisFieldPolynomialPtr AddOrSubtract(const GaloisFieldPolynomialPtr& other);
    GaloisFieldPolynomialPtr Multiply(int scalar);
    // Empty when the fields differ.
    GaloisFieldPolynomialPtr Multiply(const GaloisFieldPolynomialPtr& other);
    // Empty for a negative degree.
    GaloisFieldPolynomialPtr MultiplyByMonomial(int degree, int coefficient);
    // Long division; false when the fields differ or other is 0.
    bool Divide(GaloisFieldPolynomial& other, GaloisFieldPolynomialPtr& quotient,
                GaloisFieldPolynomialPtr& remainder);

private:
    GaloisField* field;
    GaloisFieldCoefficients coefficients;
};
