#include "core/ReedSolomonDecoder.h"

#include <cstddef>
#include <utility>

bool ReedSolomonDecoder::ComputeSyndromes(const std::vector<int>& block, int twoS, std::vector<int>& syndromes) {
    syndromes.assign(static_cast<std::size_t>(twoS), 0);
    if (block.empty() || twoS <= 0) return true;
    // Horner's rule for every syndrome at once: one pass over the block, the twoS
    // evaluations independent of each other within it.
    std::vector<int> points(static_cast<std::size_t>(twoS));
    for (int j = 0; j < twoS; ++j) points[static_cast<std::size_t>(j)] = field->Exp(j + field->GeneratorBase());
    std::vector<int> values(static_cast<std::size_t>(twoS), block.front());
    for (std::size_t i = 1; i < block.size(); ++i) {
        const int c = block[i];
        for (std::size_t j = 0; j < values.size(); ++j) values[j] = field->Multiply(values[j], points[j]) ^ c;
    }
    bool allZero = true;
    for (int j = 0; j < twoS; ++j) {
        const int v = values[static_cast<std::size_t>(j)];
        syndromes[static_cast<std::size_t>(twoS - 1 - j)] = v;
        if (v != 0) allZero = false;
    }
    return allZero;
}

int ReedSolomonDecoder::Decode(const std::shared_ptr<std::vector<int>>& received, int twoS) {
    if (!field || !received) return -1;
    const int n = static_cast<int>(received->size());
    // Every position needs its own non-zero locator alpha^(n - 1 - i), and the codewords
    // come from symbol data: anything outside the field cannot be decoded.
    if (n > field->Size() - 1 || twoS < 0 || twoS > n) return -1;
    for (int v : *received) {
        if (v < 0 || v >= field->Size()) return -1;
    }

    std::vector<int> syndromes;
    if (twoS == 0 || ComputeSyndromes(*received, twoS, syndromes)) return 1;

    auto syndromePoly = std::make_shared<GaloisFieldPolynomial>(field, std::make_shared<std::vector<int>>(syndromes));
    GaloisFieldPolynomialPTRPair pair;
    if (RunEuclidean(field->BuildMonomial(twoS, 1), syndromePoly, twoS, pair) < 0) return -1;

    // A locator of degree 0 finds no error although the syndromes say there is one.
    if (pair.locator->GetDegree() < 1) return -1;
    auto locations = FindErrorLocations(*pair.locator, n);
    if (!locations) return -1;
    auto magnitudes = FindErrorMagnitudes(*pair.evaluator, locations);

    // Correct a copy: every position is checked before anything is applied, and the
    // result must be a codeword before the caller's block is touched.
    std::vector<int> corrected = *received;
    for (std::size_t i = 0; i < locations->size(); ++i) {
        int log = 0;
        if (!field->Log((*locations)[i], log)) return -1;
        const int position = n - 1 - log;
        if (position < 0) return -1;
        corrected[static_cast<std::size_t>(position)] ^= (*magnitudes)[i];
    }
    if (!ComputeSyndromes(corrected, twoS, syndromes)) return -1;
    *received = std::move(corrected);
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

std::shared_ptr<std::vector<int>> ReedSolomonDecoder::FindErrorLocations(GaloisFieldPolynomial& locator, int n) {
    const int numErrors = locator.GetDegree();
    if (numErrors == 1 || n >= field->Size() - 1) return FindErrorLocations(locator);
    // A root whose location alpha^k has k >= n names no position of the block and
    // refuses it: only the n locations of the block are searched. Where all roots lie
    // among them the same set is found as by the search over the whole field.
    // Chien's search: term i of the locator at alpha^-k is sigma_i alpha^(-ik), and
    // each step multiplies it by alpha^-i; the terms are independent of each other.
    auto result = std::make_shared<std::vector<int>>();
    result->reserve(static_cast<std::size_t>(numErrors > 0 ? numErrors : 0));
    const int order = field->Size() - 1;
    std::vector<int> terms(static_cast<std::size_t>(numErrors) + 1);
    std::vector<int> steps(terms.size());
    for (int i = 0; i <= numErrors; ++i) {
        terms[static_cast<std::size_t>(i)] = locator.GetCoefficient(i);
        steps[static_cast<std::size_t>(i)] = field->Exp((order - i % order) % order);
    }
    for (int k = 0; k < n && static_cast<int>(result->size()) < numErrors; ++k) {
        // Fewer positions left than roots missing: the block is refused already.
        if (static_cast<int>(result->size()) + (n - k) < numErrors) break;
        int sum = 0;
        for (int t : terms) sum ^= t;
        if (sum == 0) result->push_back(field->Exp(k));
        for (std::size_t i = 1; i < terms.size(); ++i) terms[i] = field->Multiply(terms[i], steps[i]);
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
