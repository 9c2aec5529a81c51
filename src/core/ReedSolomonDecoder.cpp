#include "core/ReedSolomonDecoder.h"

#include <array>
#include <cstdint>
#include <cstddef>
#include <utility>

namespace {

// Scratch space for one decode. Small codes (every QR and Data Matrix block,
// the compact Aztec ones) fit on the stack; larger Aztec blocks take one heap
// block per decode instead of one per polynomial step.
class Scratch {
public:
    explicit Scratch(std::size_t count) {
        if (count <= local.size()) {
            data = local.data();
        } else {
            heap.assign(count, 0);
            data = heap.data();
        }
    }
    // count zeroed ints, carved off in order.
    int* Take(std::size_t count) {
        int* p = data + used;
        for (std::size_t i = 0; i < count; ++i) p[i] = 0;
        used += count;
        return p;
    }

private:
    std::array<int, 1024> local;
    std::vector<int> heap;
    int* data = nullptr;
    std::size_t used = 0;
};

// A polynomial held as coefficients from the constant term up; degree 0 with
// c[0] = 0 is the polynomial 0. Every coefficient above the degree is 0.
struct FlatPolynomial {
    int* c;
    int degree;

    bool IsZero() const { return degree == 0 && c[0] == 0; }
    int Lead() const { return c[degree]; }
    void Strip() {
        while (degree > 0 && c[degree] == 0) --degree;
    }
};

// target += scale * x^shift * source, kept stripped.
void AddScaledShifted(const GaloisField& field, FlatPolynomial& target, const FlatPolynomial& source, int scale,
                      int shift) {
    if (scale == 0 || source.IsZero()) return;
    if (const uint8_t* products = field.Products()) {
        const uint8_t* byScale = products + static_cast<std::size_t>(scale) * static_cast<std::size_t>(field.Size());
        for (int i = 0; i <= source.degree; ++i) target.c[i + shift] ^= byScale[source.c[i]];
    } else {
        for (int i = 0; i <= source.degree; ++i) target.c[i + shift] ^= field.Multiply(scale, source.c[i]);
    }
    if (source.degree + shift > target.degree) target.degree = source.degree + shift;
    target.Strip();
}

bool AllZero(const int* values, int count) {
    for (int j = 0; j < count; ++j) {
        if (values[j] != 0) return false;
    }
    return true;
}

// Fills syndromes[j] = R(alpha^(j + generatorBase)), lowest power first; true
// when all are 0.
bool Syndromes(const GaloisField& field, const std::vector<int>& block, int twoS, int* points, int* syndromes) {
    if (block.empty()) return true;
    // Horner's rule for every syndrome at once: one pass over the block, the twoS
    // evaluations independent of each other within it.
    for (int j = 0; j < twoS; ++j) {
        points[j] = field.Exp(j + field.GeneratorBase());
        syndromes[j] = block.front();
    }
    if (const uint8_t* products = field.Products()) {
        // Four syndromes at a time, each held while the block is run through once, with
        // its row of products at hand. The running values are held as size_t: the
        // products are bytes, so they index the next row without widening on every step.
        const std::size_t size = static_cast<std::size_t>(field.Size());
        const int* c = block.data();
        const std::size_t n = block.size();
        int j = 0;
        for (; j + 4 <= twoS; j += 4) {
            const uint8_t* p0 = products + static_cast<std::size_t>(points[j]) * size;
            const uint8_t* p1 = products + static_cast<std::size_t>(points[j + 1]) * size;
            const uint8_t* p2 = products + static_cast<std::size_t>(points[j + 2]) * size;
            const uint8_t* p3 = products + static_cast<std::size_t>(points[j + 3]) * size;
            std::size_t s0 = static_cast<std::size_t>(c[0]), s1 = s0, s2 = s0, s3 = s0;
            for (std::size_t i = 1; i < n; ++i) {
                const std::size_t v = static_cast<std::size_t>(static_cast<unsigned>(c[i]));
                s0 = p0[s0] ^ v;
                s1 = p1[s1] ^ v;
                s2 = p2[s2] ^ v;
                s3 = p3[s3] ^ v;
            }
            syndromes[j] = static_cast<int>(s0);
            syndromes[j + 1] = static_cast<int>(s1);
            syndromes[j + 2] = static_cast<int>(s2);
            syndromes[j + 3] = static_cast<int>(s3);
        }
        for (; j < twoS; ++j) {
            const uint8_t* p = products + static_cast<std::size_t>(points[j]) * size;
            int s0 = c[0];
            for (std::size_t i = 1; i < n; ++i) s0 = p[s0] ^ c[i];
            syndromes[j] = s0;
        }
        return AllZero(syndromes, twoS);
    }
    for (std::size_t i = 1; i < block.size(); ++i) {
        const int c = block[i];
        for (int j = 0; j < twoS; ++j) syndromes[j] = field.Multiply(syndromes[j], points[j]) ^ c;
    }
    return AllZero(syndromes, twoS);
}

// Extended Euclid on x^R and S(x), stopped once the remainder's degree falls below
// R / 2 (rounded down), for an odd number R of check words. Its locator may then
// have degree (R + 1) / 2, one more than any word within reach of a single codeword
// needs: which of the codewords that far off it finds, if any, is this algorithm's
// own answer, so these codes keep it. The locator and evaluator, normalised to
// sigma(0) = 1, are left in `locator` and `evaluator`; false when the block cannot be
// corrected.
bool EuclidLocator(const GaloisField& field, const int* syndromes, int R, Scratch& scratch,
                   FlatPolynomial& locator, FlatPolynomial& evaluator) {
    const std::size_t width = static_cast<std::size_t>(R) + 2;
    // Only two remainders and two locator candidates are alive at a time: the older
    // one of each pair is turned into the next in place.
    FlatPolynomial rLast{scratch.Take(width), R};
    rLast.c[R] = 1;
    FlatPolynomial r{scratch.Take(width), R - 1};
    for (int j = 0; j < R; ++j) r.c[j] = syndromes[j];
    r.Strip();
    FlatPolynomial tLast{scratch.Take(width), 0};
    FlatPolynomial t{scratch.Take(width), 0};
    t.c[0] = 1;

    // Every pass lowers deg r or fails, so the loop ends.
    while (r.degree >= R / 2) {
        std::swap(rLast, r);  // r now holds the remainder before rLast
        std::swap(tLast, t);  // t now holds the candidate before tLast
        if (rLast.IsZero()) return false;

        int inverseLead = 0;
        field.Inverse(rLast.Lead(), inverseLead);
        // Dividing r by rLast; each quotient term q_d x^d goes straight into
        // t = q * tLast + (candidate before tLast).
        while (r.degree >= rLast.degree && !r.IsZero()) {
            const int degreeDiff = r.degree - rLast.degree;
            const int scale = field.Multiply(r.Lead(), inverseLead);
            // The quotient's degree plus deg tLast never exceeds R, the room each
            // buffer has; a block that broke that would be refused, not written past.
            if (!tLast.IsZero() && degreeDiff + tLast.degree > R) return false;
            AddScaledShifted(field, r, rLast, scale, degreeDiff);
            AddScaledShifted(field, t, tLast, scale, degreeDiff);
        }
        if (r.degree >= rLast.degree) return false;
    }

    int inverse = 0;
    if (!field.Inverse(t.c[0], inverse)) return false;
    for (int i = 0; i <= t.degree; ++i) t.c[i] = field.Multiply(t.c[i], inverse);
    for (int i = 0; i <= r.degree; ++i) r.c[i] = field.Multiply(r.c[i], inverse);
    locator = t;
    evaluator = r;
    return true;
}

// The row of products by one element of a field without a product table:
// row[b] is a * b.
struct GeneralRow {
    const GaloisField* field;
    int a;
    int operator[](int b) const { return field->Multiply(a, b); }
};

// The error locator by the Berlekamp-Massey recursion: the shortest recurrence that
// generates the syndromes, sigma(0) = 1 throughout, into `sigma` (width twoS + 2,
// zeroed), with its length and degree. Every word within half the check words of a
// codeword has that codeword's locator here, as it has under any other way of
// solving the key equation; false when the bound on the buffers would be passed.
// rowOf(a) gives the products by a, indexed by the other factor.
template <class RowOf>
bool Locator(const GaloisField& field, const int* syndromes, int R, Scratch& scratch, int* sigma, int& length,
             int& degree, RowOf rowOf) {
    const std::size_t width = static_cast<std::size_t>(R) + 2;
    int* previous = scratch.Take(width);
    int* saved = scratch.Take(width);
    sigma[0] = 1;
    previous[0] = 1;
    length = 0;
    degree = 0;
    int previousDegree = 0;
    int shift = 1;            // x^shift * previous is what a discrepancy is corrected with
    int previousInverse = 1;  // 1 / the discrepancy met when previous was the locator
    for (int k = 0; k < R; ++k) {
        int discrepancy = syndromes[k];
        for (int i = 1; i <= degree; ++i) discrepancy ^= rowOf(sigma[i])[syndromes[k - i]];
        if (discrepancy == 0) {
            ++shift;
            continue;
        }
        // deg(x^shift previous) never exceeds the length the recursion reaches at this
        // step, at most k + 1 <= R: the room each buffer has. Kept as a bound all the
        // same, as untrusted words drive it.
        if (previousDegree + shift > R) return false;
        const bool lengthens = 2 * length <= k;
        const int savedDegree = degree;
        if (lengthens) {
            for (int i = 0; i <= degree; ++i) saved[i] = sigma[i];
        }
        // sigma -= discrepancy / previousDiscrepancy * x^shift * previous
        const auto byScale = rowOf(rowOf(discrepancy)[previousInverse]);
        for (int i = 0; i <= previousDegree; ++i) sigma[i + shift] ^= byScale[previous[i]];
        if (previousDegree + shift > degree) degree = previousDegree + shift;
        while (degree > 0 && sigma[degree] == 0) --degree;
        if (lengthens) {
            length = k + 1 - length;
            // The old locator becomes the one to correct with; its room is reused.
            std::swap(previous, saved);
            previousDegree = savedDegree;
            field.Inverse(discrepancy, previousInverse);
            shift = 1;
        } else {
            ++shift;
        }
    }
    return true;
}

}  // namespace

int ReedSolomonDecoder::Decode(const std::shared_ptr<std::vector<int>>& received, int twoS) {
    if (!field || !received) return -1;
    const int n = static_cast<int>(received->size());
    // Every position needs its own non-zero locator alpha^(n - 1 - i), and the
    // codewords come from symbol data: anything outside the field cannot be
    // decoded.
    if (n > field->Size() - 1 || twoS < 0 || twoS > n) return -1;
    for (int v : *received) {
        if (v < 0 || v >= field->Size()) return -1;
    }
    if (twoS == 0) return 1;

    // The locators and the evaluator each have degree at most twoS; the Chien
    // search and Forney's formula need no more than that per error.
    const std::size_t width = static_cast<std::size_t>(twoS) + 2;
    Scratch scratch(10 * width);
    int* points = scratch.Take(width);
    int* syndromes = scratch.Take(width);
    if (Syndromes(*field, *received, twoS, points, syndromes)) return 1;

    // With an even number of check words the locator comes from the Berlekamp-Massey
    // recursion: every word within half the check words of a codeword has that
    // codeword's locator there, as under Euclid's algorithm, and a longer recurrence
    // names more errors than the code corrects. Its evaluator is only formed once the
    // locator's roots have been found, which almost no block that fails gets to.
    const int R = twoS;
    FlatPolynomial locator{nullptr, 0};
    FlatPolynomial evaluator{nullptr, -1};  // degree -1: not formed yet
    const uint8_t* table = field->Products();
    const std::size_t fieldSize = static_cast<std::size_t>(field->Size());
    auto multiply = [&](int a, int b) {
        return table != nullptr ? static_cast<int>(table[static_cast<std::size_t>(a) * fieldSize +
                                                         static_cast<std::size_t>(b)])
                                : field->Multiply(a, b);
    };
    if (R % 2 == 1) {
        if (!EuclidLocator(*field, syndromes, R, scratch, locator, evaluator)) return -1;
    } else {
        int* sigma = scratch.Take(width);
        int length = 0;
        int degree = 0;
        const bool bounded =
            table != nullptr
                ? Locator(*field, syndromes, R, scratch, sigma, length, degree,
                          [table, fieldSize](int a) { return table + static_cast<std::size_t>(a) * fieldSize; })
                : Locator(*field, syndromes, R, scratch, sigma, length, degree,
                          [field = field](int a) { return GeneralRow{field, a}; });
        // More errors than the check words can correct, or a locator short of its
        // length (a root at 0, no position): no codeword lies within reach.
        if (!bounded || 2 * length > R || degree != length) return -1;
        locator = FlatPolynomial{sigma, degree};
    }

    // A locator of degree 0 finds no error although the syndromes say there is
    // one.
    const int numErrors = locator.degree;
    if (numErrors < 1) return -1;

    // Chien's search over the n locations alpha^0 .. alpha^(n - 1) that name the
    // block's positions: term i of the locator at alpha^-k is sigma_i
    // alpha^(-ik), and each step multiplies it by alpha^-i. A root anywhere else
    // names no position and refuses the block.
    int* terms = scratch.Take(width);
    int* steps = scratch.Take(width);
    int* locationLogs = scratch.Take(width);
    const int order = field->Size() - 1;
    for (int i = 0; i <= numErrors; ++i) {
        terms[i] = locator.c[i];
        steps[i] = field->Exp((order - i % order) % order);
    }
    int found = 0;
    const uint8_t* products = field->Products();
    if (products != nullptr)
        for (int i = 0; i <= numErrors; ++i) steps[i] *= field->Size();  // the offset of its row of products
    int k = 0;
    if (products != nullptr) {
        // Four locations at a time: each term is read once, stepped through the four and
        // stored once, and the four sums are then taken in order as the one-location
        // loop below takes them, with the same stops. The terms are not used after the
        // search, so those stepped past a stop do not matter.
        bool stopped = false;
        while (!stopped && k + 4 <= n && found < numErrors) {
            if (found + (n - k) < numErrors) break;
            int sums[4] = {terms[0], terms[0], terms[0], terms[0]};
            for (int i = 1; i <= numErrors; ++i) {
                const uint8_t* row = products + steps[i];
                const int t0 = terms[i];
                const int t1 = row[t0];
                const int t2 = row[t1];
                const int t3 = row[t2];
                terms[i] = row[t3];
                sums[0] ^= t0;
                sums[1] ^= t1;
                sums[2] ^= t2;
                sums[3] ^= t3;
            }
            for (int j = 0; j < 4; ++j, ++k) {
                if (!(found < numErrors) || found + (n - k) < numErrors) {
                    stopped = true;
                    break;
                }
                if (sums[j] == 0) locationLogs[found++] = k;
            }
        }
        if (stopped) k = n;  // the search has ended: the one-location loop must not go on
    }
    for (; k < n && found < numErrors; ++k) {
        // Fewer positions left than roots missing: the block is refused already.
        if (found + (n - k) < numErrors) break;
        // Each term is summed at this location and stepped to the next one in the same pass.
        int sum = terms[0];
        if (products != nullptr) {
            for (int i = 1; i <= numErrors; ++i) {
                const int term = terms[i];
                sum ^= term;
                terms[i] = products[steps[i] + term];
            }
        } else {
            for (int i = 1; i <= numErrors; ++i) {
                const int term = terms[i];
                sum ^= term;
                terms[i] = field->Multiply(term, steps[i]);
            }
        }
        if (sum == 0) locationLogs[found++] = k;
    }
    if (found != numErrors) return -1;

    // The recursion's evaluator, S(x) sigma(x) mod x^numErrors: of a word within reach
    // of a codeword it has a lower degree than the locator, the terms from there up are 0.
    if (evaluator.degree < 0) {
        evaluator = FlatPolynomial{scratch.Take(width), numErrors - 1};
        for (int d = 0; d < numErrors; ++d) {
            int v = 0;
            for (int i = 0; i <= d; ++i) v ^= multiply(locator.c[i], syndromes[d - i]);
            evaluator.c[d] = v;
        }
        evaluator.Strip();
    }

    // Forney's formula for the error values.
    int* magnitudes = scratch.Take(width);
    for (int i = 0; i < numErrors; ++i) {
        const int x = field->Exp(locationLogs[i]);
        int xInverse = 0;
        field->Inverse(x, xInverse);
        int denominator = 1;
        for (int j = 0; j < numErrors; ++j) {
            if (i != j)
                denominator = field->Multiply(denominator, field->Multiply(field->Exp(locationLogs[j]), xInverse) ^ 1);
        }
        int inverseDenominator = 0;
        field->Inverse(denominator, inverseDenominator);
        int value = evaluator.c[evaluator.degree];
        for (int d = evaluator.degree - 1; d >= 0; --d) value = field->Multiply(value, xInverse) ^ evaluator.c[d];
        value = field->Multiply(value, inverseDenominator);
        if (field->GeneratorBase() != 0) value = field->Multiply(value, xInverse);
        magnitudes[i] = value;
    }

    // The result must be a codeword before the caller's block is touched. The
    // syndromes are linear: an error e at location X adds e X^(j + base) to S_j,
    // so the corrected block's syndromes follow from the ones at hand without
    // another pass over the block.
    for (int i = 0; i < numErrors; ++i) {
        const int x = field->Exp(locationLogs[i]);
        int term = magnitudes[i];
        if (field->GeneratorBase() != 0) term = field->Multiply(term, x);
        for (int j = 0; j < twoS; ++j) {
            syndromes[j] ^= term;
            term = field->Multiply(term, x);
        }
    }
    for (int j = 0; j < twoS; ++j) {
        if (syndromes[j] != 0) return -1;
    }
    std::vector<int>& block = *received;
    for (int i = 0; i < numErrors; ++i) block[static_cast<std::size_t>(n - 1 - locationLogs[i])] ^= magnitudes[i];
    return 1;
}

int ReedSolomonDecoder::RunEuclidean(GaloisFieldPolynomialPtr a, GaloisFieldPolynomialPtr b, int R,
                                     GaloisFieldPolynomialPTRPair& out) {
    if (!a || !b) return -1;
    if (a->GetDegree() < b->GetDegree()) std::swap(a, b);

    GaloisFieldPolynomialPtr rLast = a;
    GaloisFieldPolynomialPtr r = b;
    GaloisFieldPolynomialPtr tLast = field->Zero();
    GaloisFieldPolynomialPtr t = field->One();

    // Every pass lowers deg r or fails, so the loop ends.
    while (r->GetDegree() >= R / 2) {
        GaloisFieldPolynomialPtr rLastLast = rLast;
        GaloisFieldPolynomialPtr tLastLast = tLast;
        rLast = r;
        tLast = t;
        if (rLast->IsZero()) return -1;

        r = rLastLast;
        GaloisFieldPolynomialPtr q = field->Zero();
        int inverseLead = 0;
        field->Inverse(rLast->GetCoefficient(rLast->GetDegree()), inverseLead);
        while (r->GetDegree() >= rLast->GetDegree() && !r->IsZero()) {
            const int degreeDiff = r->GetDegree() - rLast->GetDegree();
            const int scale = field->Multiply(r->GetCoefficient(r->GetDegree()), inverseLead);
            q = q->AddOrSubtract(field->BuildMonomial(degreeDiff, scale));
            r = r->AddOrSubtract(rLast->MultiplyByMonomial(degreeDiff, scale));
        }
        t = q->Multiply(tLast)->AddOrSubtract(tLastLast);
        if (r->GetDegree() >= rLast->GetDegree()) return -1;
    }

    const int sigmaTildeAtZero = t->GetCoefficient(0);
    int inverse = 0;
    if (!field->Inverse(sigmaTildeAtZero, inverse)) return -1;
    out.locator = t->Multiply(inverse);
    out.evaluator = r->Multiply(inverse);
    return 1;
}

std::shared_ptr<std::vector<int>> ReedSolomonDecoder::FindErrorLocations(GaloisFieldPolynomial& locator) {
    const int numErrors = locator.GetDegree();
    if (numErrors == 1) return std::make_shared<std::vector<int>>(1, locator.GetCoefficient(1));

    auto result = std::make_shared<std::vector<int>>();
    result->reserve(static_cast<std::size_t>(numErrors > 0 ? numErrors : 0));
    for (int i = 1; i < field->Size() && static_cast<int>(result->size()) < numErrors; ++i) {
        if (locator.EvaluateAt(i) == 0) {
            int inverse = 0;
            field->Inverse(i, inverse);
            result->push_back(inverse);
        }
    }
    if (static_cast<int>(result->size()) != numErrors) return nullptr;
    return result;
}

std::shared_ptr<std::vector<int>> ReedSolomonDecoder::FindErrorMagnitudes(
    GaloisFieldPolynomial& evaluator, const std::shared_ptr<std::vector<int>>& locations) {
    const std::vector<int>& x = *locations;
    auto result = std::make_shared<std::vector<int>>(x.size(), 0);
    for (std::size_t i = 0; i < x.size(); ++i) {
        int xInverse = 0;
        field->Inverse(x[i], xInverse);
        int denominator = 1;
        for (std::size_t j = 0; j < x.size(); ++j) {
            if (i != j) denominator = field->Multiply(denominator, field->Multiply(x[j], xInverse) ^ 1);
        }
        int inverseDenominator = 0;
        field->Inverse(denominator, inverseDenominator);
        int value = field->Multiply(evaluator.EvaluateAt(xInverse), inverseDenominator);
        if (field->GeneratorBase() != 0) value = field->Multiply(value, xInverse);
        (*result)[i] = value;
    }
    return result;
}
