// A small dense matrix of doubles for the coordinate transformations: copies share one
// storage record, and any write into shared storage first makes a private copy.
#pragma once

#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace math {

// Misuse of a matrix: an index out of range, sizes that do not multiply, or an inversion of a
// non-square or singular matrix.
class matrix_error : public std::logic_error {
public:
    explicit matrix_error(const std::string& what) : std::logic_error(what) {}
};

class matrix {
public:
    // rows x columns, every element 0.
    matrix() : matrix(0, 0) {}
    matrix(std::size_t rows, std::size_t columns);

    // Copies share the storage (no move: a handle always has storage).
    matrix(const matrix&) = default;
    matrix& operator=(const matrix&) = default;

    std::size_t rows() const { return m_store->rows; }
    std::size_t columns() const { return m_store->columns; }

    // One element; throws "Matrix index out of range!" outside the matrix. The writable
    // form detaches shared storage first.
    double& operator()(std::size_t row, std::size_t column);
    double operator()(std::size_t row, std::size_t column) const;

    // this = this x other; throws "Inconsistent matrix sizes in multiplication!" (this
    // unchanged) when other's rows differ from this matrix's columns.
    matrix& operator*=(const matrix& other);

    // Square with the smaller of the two sizes: 1 on the diagonal, 0 elsewhere.
    void set_identity();

    // New size; the common upper-left block keeps its values, the rest becomes 0.
    void resize(std::size_t rows, std::size_t columns);

    // result = the inverse of this matrix (Gauss-Jordan, partial pivoting). Throws
    // "Inversion of a non-square matrix" or "Inversion of a singular matrix"; result is
    // then unchanged.
    void inverse(matrix& result) const;

    // The elements row by row, for loops: read-only (valid until the next write), and
    // writable after detaching shared storage (valid until the next copy or resize).
    const double* data() const { return m_store->values.data(); }
    double* mutable_data()
    {
        Detach();
        return m_store->values.data();
    }

    // TRUE while both handles use one storage record.
    bool shares_storage_with(const matrix& other) const { return m_store == other.m_store; }

private:
    struct Storage {
        std::size_t rows = 0;
        std::size_t columns = 0;
        std::vector<double> values; // row by row
    };

    void Detach();
    void CheckIndex(std::size_t row, std::size_t column) const;

    std::shared_ptr<Storage> m_store;
};

// a x b.
matrix operator*(matrix a, const matrix& b);

} // namespace math
