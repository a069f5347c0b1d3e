/*
 * Implements row-by-row matrices whose handles share storage until one of them writes. Element
 * writes go through Detach, which copies storage that has more than one owner. Multiplication,
 * set_identity and resize build a fresh Storage instead and switch the handle to it as their last
 * step, so other handles keep the old values. inverse eliminates on private copies and assigns its
 * result at the end.
 */
#include "processing/Matrix.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace math {

namespace {

const char* const kIndexOutOfRange = "Matrix index out of range!";
const char* const kInconsistentSizes = "Inconsistent matrix sizes in multiplication!";
const char* const kNonSquare = "Inversion of a non-square matrix";
const char* const kSingular = "Inversion of a singular matrix";

} // namespace

matrix::matrix(std::size_t rows, std::size_t columns) : m_store(std::make_shared<Storage>())
{
    m_store->rows = rows;
    m_store->columns = columns;
    m_store->values.assign(rows * columns, 0.0);
}

void matrix::Detach()
{
    if (m_store.use_count() > 1)
        m_store = std::make_shared<Storage>(*m_store);
}

void matrix::CheckIndex(std::size_t row, std::size_t column) const
{
    // The indexes are unsigned, so a negative argument arrives as a huge value and is refused here
    // too.
    if (row >= m_store->rows || column >= m_store->columns)
        throw matrix_error(kIndexOutOfRange);
}

double& matrix::operator()(std::size_t row, std::size_t column)
{
    // Checking before detaching means a bad index throws without first copying shared storage.
    CheckIndex(row, column);
    Detach();
    return m_store->values[row * m_store->columns + column];
}

double matrix::operator()(std::size_t row, std::size_t column) const
{
    CheckIndex(row, column);
    return m_store->values[row * m_store->columns + column];
}

matrix& matrix::operator*=(const matrix& other)
{
    // Both references point into storage that stays alive until m_store is replaced after the
    // loops, so a *= a reads the old values throughout.
    const Storage& a = *m_store;
    const Storage& b = *other.m_store;
    if (b.rows != a.columns)
        throw matrix_error(kInconsistentSizes);

    auto product = std::make_shared<Storage>();
    product->rows = a.rows;
    product->columns = b.columns;
    product->values.assign(a.rows * b.columns, 0.0);
    for (std::size_t i = 0; i < a.rows; ++i)
        for (std::size_t j = 0; j < b.columns; ++j) {
            double sum = 0.0;
            for (std::size_t k = 0; k < a.columns; ++k)
                sum += a.values[i * a.columns + k] * b.values[k * b.columns + j];
            product->values[i * b.columns + j] = sum;
        }
    m_store = std::move(product);
    return *this;
}

void matrix::set_identity()
{
    const std::size_t n = std::min(m_store->rows, m_store->columns);
    auto identity = std::make_shared<Storage>();
    identity->rows = n;
    identity->columns = n;
    identity->values.assign(n * n, 0.0);
    for (std::size_t i = 0; i < n; ++i)
        identity->values[i * n + i] = 1.0;
    m_store = std::move(identity);
}

void matrix::resize(std::size_t rows, std::size_t columns)
{
    const Storage& old = *m_store;
    if (rows == old.rows && columns == old.columns)
        return;
    auto resized = std::make_shared<Storage>();
    resized->rows = rows;
    resized->columns = columns;
    resized->values.assign(rows * columns, 0.0);
    const std::size_t keepRows = std::min(rows, old.rows);
    const std::size_t keepColumns = std::min(columns, old.columns);
    // The two sides use different row lengths: growing 2 x 2 to 3 x 3 moves element (1, 0) from
    // position 2 to position 3.
    for (std::size_t i = 0; i < keepRows; ++i)
        for (std::size_t j = 0; j < keepColumns; ++j)
            resized->values[i * columns + j] = old.values[i * old.columns + j];
    m_store = std::move(resized);
}

void matrix::inverse(matrix& result) const
{
    if (m_store->rows != m_store->columns)
        throw matrix_error(kNonSquare);

    const std::size_t n = m_store->rows;
    std::vector<double> a = m_store->values; // eliminated in place
    matrix inv(n, n);
    inv.set_identity();
    // Taken after set_identity, which replaces the storage; an earlier reference would dangle.
    std::vector<double>& b = inv.m_store->values; // inv's storage is private here
    auto at = [n](std::vector<double>& v, std::size_t r, std::size_t c) -> double& { return v[r * n + c]; };

    // Each pass turns column i of a into a unit column and repeats the row operations on b, so b
    // ends as the inverse. For rows (0, 2) and (4, 0), the first pass swaps the rows, and b ends
    // as (0, 0.25) and (0.5, 0).
    for (std::size_t i = 0; i < n; ++i) {
        // A later row becomes the pivot only when strictly larger, so a column of zeros
        // keeps row i and is caught below.
        std::size_t pivot = i;
        double largest = std::fabs(at(a, i, i));
        for (std::size_t j = i + 1; j < n; ++j) {
            const double v = std::fabs(at(a, j, i));
            if (v > largest) {
                largest = v;
                pivot = j;
            }
        }
        if (at(a, pivot, i) == 0.0)
            throw matrix_error(kSingular);

        if (pivot != i)
            for (std::size_t c = 0; c < n; ++c) {
                std::swap(at(a, i, c), at(a, pivot, c));
                std::swap(at(b, i, c), at(b, pivot, c));
            }

        // Copied first, because the loop overwrites the pivot element with 1 while the rest of the
        // row still needs dividing. The factor f below is copied for the same reason.
        const double p = at(a, i, i);
        for (std::size_t c = 0; c < n; ++c) {
            at(a, i, c) /= p;
            at(b, i, c) /= p;
        }

        for (std::size_t j = 0; j < n; ++j) {
            if (j == i)
                continue;
            const double f = at(a, j, i);
            for (std::size_t c = 0; c < n; ++c) {
                at(a, j, c) -= f * at(a, i, c);
                at(b, j, c) -= f * at(b, i, c);
            }
        }
    }
    // Assigning last lets result be this matrix itself.
    result = inv;
}

matrix operator*(matrix a, const matrix& b)
{
    // a is a handle of its own, and *= gives it new storage, so the caller's left operand keeps
    // its values.
    a *= b;
    return a;
}

} // namespace math
