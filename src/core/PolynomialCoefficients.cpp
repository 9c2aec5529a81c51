/*
 * Normalises a coefficient vector so that its first entry is non-zero unless the polynomial is 0,
 * which lets a degree be read as size minus one.
 */
#include "core/PolynomialCoefficients.h"

PolynomialCoefficients StripLeadingZeros(PolynomialCoefficients coefficients) {
    if (!coefficients || coefficients->empty()) return ZeroCoefficients(1);
    const std::vector<int>& c = *coefficients;
    if (c.size() == 1 || c[0] != 0) return coefficients;
    // Entry 0 is known to be zero here; {0, 0, 5} stops at 2 and gives {5}.
    std::size_t firstNonZero = 1;
    while (firstNonZero < c.size() && c[firstNonZero] == 0) ++firstNonZero;
    if (firstNonZero == c.size()) return ZeroCoefficients(1);
    return std::make_shared<std::vector<int>>(c.begin() + static_cast<std::ptrdiff_t>(firstNonZero), c.end());
}
