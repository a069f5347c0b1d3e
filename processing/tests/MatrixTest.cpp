/*
 * Checks the element access, product, inverse, identity and resizing of math::matrix, and its
 * storage, which copies share until one of them is written. Make builds a matrix from nested
 * lists, and ExpectEqual compares size and elements through a const reference, so that checking
 * never separates shared copies. Misuse must raise matrix_error with a fixed text and leave the
 * operands as they were.
 */
#include "processing/Matrix.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <random>
#include <string>
#include <vector>

namespace {

using math::matrix;

// The first row sets the column count, so there must be at least one row. A longer row later on
// throws through the index check, and a shorter one leaves its last elements at 0.
matrix Make(std::initializer_list<std::initializer_list<double>> rows)
{
    const std::size_t columns = rows.begin()->size();
    matrix m(rows.size(), columns);
    std::size_t i = 0;
    for (const auto& row : rows) {
        std::size_t j = 0;
        for (double v : row)
            m(i, j++) = v;
        ++i;
    }
    return m;
}

// A size mismatch ends the check before an element outside the matrix is read. The default
// tolerance of 0 asks for exact equality.
void ExpectEqual(const matrix& actual, std::initializer_list<std::initializer_list<double>> expected,
                 double tolerance = 0.0)
{
    ASSERT_EQ(actual.rows(), expected.size());
    std::size_t i = 0;
    for (const auto& row : expected) {
        ASSERT_EQ(actual.columns(), row.size());
        std::size_t j = 0;
        for (double v : row) {
            EXPECT_NEAR(actual(i, j), v, tolerance) << "at " << i << "," << j;
            ++j;
        }
        ++i;
    }
}

// Catches matrix_error only; an exception of another type goes on to fail the test. The text for
// no error matches none of the expected ones.
std::string ErrorText(const std::function<void()>& f)
{
    try {
        f();
    } catch (const math::matrix_error& e) {
        return e.what();
    }
    return "(no error)";
}

TEST(Matrix, MisuseThrowsItsExactText)
{
    struct Case {
        const char* name;
        std::function<void()> run;
        const char* text;
    };
    // Indexes start at 0, so the size itself is the first bad index. Each is checked on its own:
    // (0, 3) in a 2x3 matrix is refused although there are six elements. Equal rows cancel exactly
    // in the elimination, which leaves a zero pivot.
    const Case cases[] = {
        {"row equal to the row count", [] { matrix m(2, 3); m(2, 0) = 1; }, "Matrix index out of range!"},
        {"column equal to the column count", [] { matrix m(2, 3); m(0, 3) = 1; }, "Matrix index out of range!"},
        {"read outside", [] { const matrix m(2, 3); (void)m(5, 5); }, "Matrix index out of range!"},
        {"empty matrix", [] { matrix m; m(0, 0) = 1; }, "Matrix index out of range!"},
        {"product 2x3 by 2x3", [] { matrix a(2, 3), b(2, 3); a *= b; }, "Inconsistent matrix sizes in multiplication!"},
        {"inverse of 2x3", [] { matrix a(2, 3), r; a.inverse(r); }, "Inversion of a non-square matrix"},
        {"inverse of zeros", [] { matrix a(3, 3), r; a.inverse(r); }, "Inversion of a singular matrix"},
        {"inverse of equal rows", [] { matrix r; Make({{1, 2}, {1, 2}}).inverse(r); }, "Inversion of a singular matrix"},
        {"inverse with a zero column", [] { matrix r; Make({{1, 0, 2}, {3, 0, 1}, {2, 0, 5}}).inverse(r); },
         "Inversion of a singular matrix"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ErrorText(c.run), c.text) << c.name;
}

TEST(Matrix, FailedOperationsLeaveTheirOperandsAlone)
{
    matrix a = Make({{1, 2, 3}, {4, 5, 6}});
    // Three columns cannot meet two rows; the sizes must be checked before the left side is
    // touched.
    EXPECT_THROW(a *= matrix(2, 2), math::matrix_error);
    ExpectEqual(a, {{1, 2, 3}, {4, 5, 6}});

    matrix result = Make({{7, 8}, {9, 10}});
    // The second row is twice the first, which shows only during the elimination. The result may
    // therefore be assigned only after that has succeeded.
    EXPECT_THROW(Make({{1, 2}, {2, 4}}).inverse(result), math::matrix_error);
    ExpectEqual(result, {{7, 8}, {9, 10}});
}

TEST(Matrix, CopiesShareUntilOneIsWritten)
{
    matrix a = Make({{1, 2}, {3, 4}});
    matrix b = a;
    EXPECT_TRUE(b.shares_storage_with(a));

    // Reading through a const handle does not detach.
    const matrix& cb = b;
    EXPECT_EQ(cb(1, 0), 3);
    EXPECT_TRUE(b.shares_storage_with(a));

    b(0, 0) = 9;
    EXPECT_FALSE(b.shares_storage_with(a));
    ExpectEqual(a, {{1, 2}, {3, 4}});
    ExpectEqual(b, {{9, 2}, {3, 4}});

    // Every kind of write detaches.
    const std::function<void(matrix&)> writes[] = {
        [](matrix& m) { m *= Make({{0, 1}, {1, 0}}); },
        [](matrix& m) { m.set_identity(); },
        [](matrix& m) { m.resize(3, 3); },
        [](matrix& m) { m = Make({{5}}); },
    };
    for (const auto& write : writes) {
        // A fresh copy each round, so that each write starts from shared storage.
        matrix c = a;
        write(c);
        ExpectEqual(a, {{1, 2}, {3, 4}});
    }

    matrix d;
    // Assignment shares the storage just as copy construction does.
    d = a;
    EXPECT_TRUE(d.shares_storage_with(a));
}

TEST(Matrix, ProductByHand)
{
    // 1*5 + 2*6 = 17 and 3*5 + 4*6 = 39.
    ExpectEqual(Make({{1, 2}, {3, 4}}) * Make({{5}, {6}}), {{17}, {39}});
    ExpectEqual(Make({{1, 0, 2}, {-1, 3, 1}}) * Make({{3, 1}, {2, 1}, {1, 0}}), {{5, 1}, {4, 2}});

    matrix a = Make({{0, 1}, {1, 0}});
    // Both operands are the same object, so the product must not overwrite elements that it still
    // has to read.
    a *= a; // a product with itself
    ExpectEqual(a, {{1, 0}, {0, 1}});
}

TEST(Matrix, IdentityTakesTheSmallerSize)
{
    // The 2x3 matrix shrinks to 2x2; the identity is always square and never grows a dimension.
    matrix a = Make({{5, 5, 5}, {5, 5, 5}});
    a.set_identity();
    ExpectEqual(a, {{1, 0}, {0, 1}});
    matrix b(3, 1);
    b.set_identity();
    ExpectEqual(b, {{1}});
}

TEST(Matrix, ResizeKeepsTheCommonBlock)
{
    matrix a = Make({{1, 2, 3}, {4, 5, 6}});
    a.resize(3, 2);
    // Elements keep their row and column, not their position in storage, and new ones are 0.
    ExpectEqual(a, {{1, 2}, {4, 5}, {0, 0}});
    a.resize(3, 4);
    // The columns cut off before do not come back: 3 and 6 are now 0.
    ExpectEqual(a, {{1, 2, 0, 0}, {4, 5, 0, 0}, {0, 0, 0, 0}});
    a.resize(1, 1);
    ExpectEqual(a, {{1}});
}

TEST(Matrix, InverseByHand)
{
    matrix r;
    // The determinant is 4*6 - 7*2 = 10, so the inverse is {6, -7, -2, 4} divided by 10. The
    // result matrix starts empty and takes the size of the input.
    Make({{4, 7}, {2, 6}}).inverse(r);
    ExpectEqual(r, {{0.6, -0.7}, {-0.2, 0.4}}, 1e-15);

    // A zero first pivot needs a row swap.
    Make({{0, 1}, {1, 0}}).inverse(r);
    ExpectEqual(r, {{0, 1}, {1, 0}});
    // Each row and column has one nonzero element; the inverse holds the reciprocals 0.5, 0.25 and
    // 0.2 at the transposed places.
    Make({{0, 2, 0}, {0, 0, 4}, {5, 0, 0}}).inverse(r);
    ExpectEqual(r, {{0, 0, 0.2}, {0.5, 0, 0}, {0, 0.25, 0}}, 1e-15);
}

TEST(Matrix, InverseTimesMatrixIsIdentityForRandomMatrices)
{
    // The fixed seed makes a failing trial repeatable.
    std::mt19937 rng(20261219);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    for (std::size_t n = 2; n <= 4; ++n)
        for (int trial = 0; trial < 50; ++trial) {
            // Diagonally dominant, so well conditioned; rows shuffled so pivoting is needed.
            matrix a(n, n);
            std::vector<std::size_t> order(n);
            for (std::size_t i = 0; i < n; ++i)
                order[i] = i;
            std::shuffle(order.begin(), order.end(), rng);
            // The dominant element has a magnitude of at least n, while the others in its row add
            // up to at most n - 1, so no matrix is singular. Writing to order[i] moves that
            // element off the diagonal.
            for (std::size_t i = 0; i < n; ++i)
                for (std::size_t j = 0; j < n; ++j)
                    a(order[i], j) = u(rng) + (i == j ? (u(rng) < 0 ? -1.0 : 1.0) * (n + 1.0) : 0.0);

            matrix inv;
            a.inverse(inv);
            // Both products are checked, since a product with swapped indexes could still pass on
            // one side.
            const matrix left = inv * a;
            const matrix right = a * inv;
            for (std::size_t i = 0; i < n; ++i)
                for (std::size_t j = 0; j < n; ++j) {
                    EXPECT_NEAR(left(i, j), i == j ? 1.0 : 0.0, 1e-12) << n << " trial " << trial;
                    EXPECT_NEAR(right(i, j), i == j ? 1.0 : 0.0, 1e-12) << n << " trial " << trial;
                }
        }
}

} // namespace
