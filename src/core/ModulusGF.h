// Arithmetic in a prime field GF(p) through exponent and logarithm tables, and
// polynomials over it, for Euclidean Reed-Solomon decoding over GF(929) and GF(113).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class ModulusPoly;
using ModulusPolyPtr = std::shared_ptr<ModulusPoly>;
using ModulusCoefficients = std::shared_ptr<std::vector<int>>;

class ModulusGF {
public:
    // generator must be a primitive root of the prime modulus.
    ModulusGF(int modulus, int generator);
    ModulusGF(const ModulusGF&) = delete;
    ModulusGF& operator=(const ModulusGF&) = delete;

    int Modulus() const { return modulus; }
    ModulusPolyPtr Zero() const { return zero; }
    ModulusPolyPtr One() const { return one; }
    // coefficient * x^degree; the shared 0 for coefficient 0, empty for a negative degree.
    ModulusPolyPtr BuildMonomial(int degree, int coefficient);

    // Elements are 0 .. p - 1.
    int Exp(int k) const { return expTable[static_cast<size_t>(k)]; }
    int Log(int a) const;      // -1 for 0
    int Inverse(int a) const;  // -1 for 0
    int Multiply(int a, int b) const;
    int Add(int a, int b) const;  // both reduced: one subtraction of p at most

    // GF(929) for PDF417 and GF(113) for DotCode, both with generator 3. Built while the
    // library loads and never destroyed: detached decoding threads may still use them
    // while the process exits.
    static ModulusGF& PDF417_GF;
    static ModulusGF& DOTCODE_GF;

private:
    int modulus;
    std::vector<int16_t> expTable;  // generator^k, stored twice from index p - 1 on
    std::vector<int16_t> logTable;
    ModulusPolyPtr zero;
    ModulusPolyPtr one;
};

struct ModulusPolyResult {
    bool success = false;
    ModulusPolyPtr quotient;
    ModulusPolyPtr remainder;
};

// An immutable polynomial over a ModulusGF, coefficients from the highest power down.
class ModulusPoly : public std::enable_shared_from_this<ModulusPoly> {
public:
    // Keeps the caller's vector unless it has leading zeros, which are stripped into a
    // new one (all zeros, or an empty vector, give the polynomial 0).
    ModulusPoly(ModulusGF& field, ModulusCoefficients coefficients);

    ModulusCoefficients Coefficients() const { return coefficients; }
    int Degree() const { return static_cast<int>(coefficients->size()) - 1; }
    bool IsZero() const { return (*coefficients)[0] == 0; }
    // Coefficient of x^degree, degree in 0 .. Degree(); not range checked.
    int Coefficient(int degree) const { return (*coefficients)[coefficients->size() - 1 - static_cast<size_t>(degree)]; }
    const ModulusGF& Field() const { return field; }

    int EvaluateAt(int a) const;
    // Operations between two fields give an empty pointer.
    ModulusPolyPtr Add(const ModulusPolyPtr& other);
    ModulusPolyPtr Subtract(const ModulusPolyPtr& other);
    ModulusPolyPtr Negative();
    ModulusPolyPtr Multiply(int scalar);
    ModulusPolyPtr Multiply(const ModulusPolyPtr& other);
    ModulusPolyPtr MultiplyByMonomial(int degree, int coefficient);  // empty for degree < 0
    // Long division; success false (both polynomials empty) when the fields differ or
    // other is 0.
    ModulusPolyResult Divide(const ModulusPolyPtr& other);

private:
    ModulusGF& field;
    ModulusCoefficients coefficients;
};

