// How far a Reed-Solomon correction may be trusted: the chance that a set of codewords
// read wrong corrects into another codeword, and the per-frame bound a correction
// must keep.
#pragma once

#include <vector>

// log2 of the largest chance, per frame, that a damaged symbol is corrected into a
// wrong one.
constexpr double kLog2FrameFalsePassLimit = -20.0;

// A code of n codewords of `bits` bits, `data` of them data codewords, has q^data of
// the q^n words (q = 2^bits), and each lies within e errors of
// sum_{i<=e} C(n,i) (q-1)^i words, so a random set of codewords corrects with e
// errors or fewer with a chance of at most
//     P(e) = sum_{i<=e} C(n,i) (q-1)^i / q^(n-data).
// Returns log2 P(e).
double Log2FalsePass(int n, int errors, int data, int bits);

// The codewords in which `corrected` differs from `received` (same length).
int CorrectedCodewords(const std::vector<int>& received, const std::vector<int>& corrected);

// Whether a correction of `errors` codewords stands when a frame may decode a symbol
// 2^log2DecodingsPerFrame times: no correction beyond half the check codewords (with an
// odd number of them the decoder may answer with a codeword as far from the word read
// as another codeword may lie), and 2^log2DecodingsPerFrame P(e) <= 2^-20. A set that
// needs no correction stands on its check codewords alone: refusing it would refuse
// the undamaged symbol.
bool CorrectionStandsPerFrame(int n, int errors, int data, int bits, double log2DecodingsPerFrame);
