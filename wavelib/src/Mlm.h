// Maximum-likelihood (MLM) and iterative maximum-likelihood (IMLM) estimation of the directional
// distribution at one analysis frequency, on the packed Hermitian matrix in mlmMatrix.
#pragma once

#include "wavelib/src/WaveState.h"

namespace swellkit {

// Copies the leading nArrayChan x nArrayChan block of crossSpec into mlmMatrix.
void LoadMlmMatrix(WaveState& s);

// Pivoted complex Cholesky factorisation of mlmMatrix with a rank cut of tol times the largest
// diagonal; returns the accepted rank (0 when no pivot was usable or the matrix is not finite).
int FactorCrossSpectra(WaveState& s);

// MLM estimate of the matrix in mlmMatrix into dirDist, normalised to unit integral over the
// directions. Returns false, leaving dirDist alone, when the matrix accepts no pivot or the
// estimate is not finite: the frequency has no directional estimate.
bool EstimateMlm(WaveState& s, int freqIndex);

// mlmMatrix = sum over directions of dirDistWork(m) a(m) a(m)^H / sum dirDistWork. Returns false
// (matrix cleared) when the distribution has no weight.
bool ModelCrossSpectra(WaveState& s, int freqIndex);

// The products a(r) conj a(c) of the current transfer arrays into mlmProducts, for the models below.
void BuildTransferProducts(WaveState& s);

// ModelCrossSpectra on the products already in mlmProducts.
bool ModelFromTransferProducts(WaveState& s);

// Refines dirDist by at most imlmIter IMLM steps; leaves the products of the transfer in mlmProducts.
void IterateImlm(WaveState& s, int freqIndex);

} // namespace swellkit
