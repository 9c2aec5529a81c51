// Coefficient-vector steps shared by the polynomials over GF(2^m) and over GF(p).
// Vectors hold the coefficients from the highest power down to the constant term and
// are never changed once a polynomial is built on them.
#pragma once

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

using PolynomialCoefficients = std::shared_ptr<std::vector<int>>;

inline PolynomialCoefficients ZeroCoefficients(std::size_t count) {
    return std::make_shared<std::vector<int>>(count, 0);
}

// The vector itself when it has one entry or a non-zero lead; otherwise a new vector
// without the leading zeros ({0} when nothing else is left, or for no vector at all).
PolynomialCoefficients StripLeadingZeros(PolynomialCoefficients coefficients);

// Term-by-term combination of two vectors aligned at the constant term; the longer
// one's extra terms are copied. On equal length `other` counts as the longer, which
// keeps the operand order of combine(shorter term, longer term) fixed.
template <typename Combine>
PolynomialCoefficients CombineAligned(const std::vector<int>& mine, const std::vector<int>& other, Combine combine) {
    const std::vector<int>* longer = &other;
    const std::vector<int>* shorter = &mine;
    if (shorter->size() > longer->size()) std::swap(longer, shorter);
    const std::size_t offset = longer->size() - shorter->size();
    auto result = std::make_shared<std::vector<int>>(*longer);
    for (std::size_t i = offset; i < longer->size(); ++i) (*result)[i] = combine((*shorter)[i - offset], (*longer)[i]);
    return result;
}

// c * coefficient for every c, followed by `degree` zeros; multiply is the field's product.
template <typename Multiply>
PolynomialCoefficients ScaleAndShift(const std::vector<int>& c, int coefficient, int degree, Multiply multiply) {
    auto product = ZeroCoefficients(c.size() + static_cast<std::size_t>(degree));
    for (std::size_t i = 0; i < c.size(); ++i) (*product)[i] = multiply(c[i], coefficient);
    return product;
}
