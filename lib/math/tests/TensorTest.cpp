// TensorTest.cpp -- layout, products, inverse and Cholesky solution of index-ranged tensors.
#include <math/ZQdbTensor.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Builds a matrix whose lowest row and column indices are r0 and c0. The column count comes from
// rows[0], so the list needs at least one row and no later row may be shorter than the first.
ZQdbMatrix matrix(int r0, int c0, const std::vector<std::vector<double>>& rows)
{
    const int n = static_cast<int>(rows.size());
    const int m = static_cast<int>(rows[0].size());
    // Both ends of a range are inclusive, hence the -1: two rows starting at r0 = 1 span 1..2.
    ZQdbMatrix M(r0, r0 + n - 1, c0, c0 + m - 1);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < m; ++j)
            M(r0 + i, c0 + j) = rows[i][j];
    return M;
}

TEST(ZQdbMatrix, StoresByRowsOverItsIndexRanges)
{
    ZQdbMatrix M(1, 3, 5, 7);
    M = 0.0;
    M(2, 6) = 42;
    // Element (2, 6) lies one row and one column past the lowest indices (1, 5), so with three
    // columns its flat offset is (2 - 1) * 3 + (6 - 5) = 4.
    EXPECT_EQ(M.getDataAddress()[4], 42);
    EXPECT_EQ(M.getNumElements(), 9);
    EXPECT_EQ(M.getRowRange(), ZQRange(1, 3));
    EXPECT_EQ(M.getColRange(), ZQRange(5, 7));
}

TEST(ZQdbMatrix, TraceSwapsAndIdentityTolerance)
{
    ZQdbMatrix M = matrix(1, 4, {{1, 2}, {3, 4}});
    // The rows run 1..2 and the columns 4..5, so the diagonal pairs them by position, not by equal
    // index: 1 + 4 = 5.
    EXPECT_EQ(M.trace(), 5);
    // Swaps take indices from the matrix's own ranges. The rows become {3, 4}, {1, 2}, and the
    // column swap below then brings the 4 to (1, 4).
    M.swapRow(1, 2);
    EXPECT_EQ(M(1, 4), 3);
    M.swapCol(4, 5);
    EXPECT_EQ(M(1, 4), 4);

    struct Case {
        double diag, off;
        bool identity;
    };
    // The values sit on both sides of a 1e-6 tolerance, which is still accepted itself. Each
    // rejected case breaks only one condition, the diagonal or the off-diagonal one.
    for (const Case& c : std::vector<Case>{
             {1.000001, 1e-06, true}, {0.999999, -1e-06, true}, {1.0000011, 0, false}, {1, 1.1e-06, false}}) {
        SCOPED_TRACE(c.diag);
        EXPECT_EQ(matrix(0, 0, {{c.diag, c.off}, {c.off, 1}}).isIdentity(), c.identity);
    }
    // Different ranges are never the identity.
    EXPECT_FALSE(matrix(0, 1, {{1, 0}, {0, 1}}).isIdentity());
}

TEST(ZQdbMatrix, InverseMatchesNumpyWhateverTheIndexRanges)
{
    // /usr/bin/python3 -c "import numpy as np; print(repr(np.linalg.inv(
    //     np.array([[2.,-1,0.5],[1,3,2],[0,4,-2]]))))"
    const double expected[3][3] = {{0.5, 0.0, 0.125},
                                   {-0.07142857142857142, 0.14285714285714285, 0.125},
                                   {-0.14285714285714285, 0.2857142857142857, -0.25}};
    const std::vector<std::vector<double>> a = {{2, -1, 0.5}, {1, 3, 2}, {0, 4, -2}};
    // The expected values stay the same for both bases; only the indices move, because the inverse
    // is addressed with its source's ranges.
    for (int base : {0, 5}) {
        SCOPED_TRACE(base);
        ZQdbMatrix inv;
        // Output is captured because a singular matrix is reported on stdout; a successful
        // inversion must print nothing.
        testing::internal::CaptureStdout();
        ASSERT_TRUE(inv.beInverseOf(matrix(base, base, a)));
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                EXPECT_NEAR(inv(base + i, base + j), expected[i][j], 1e-15);
    }

    // The zero in the first diagonal place cannot serve as a pivot, so elimination has to exchange
    // rows. This matrix is its own inverse.
    ZQdbMatrix swap = matrix(0, 0, {{0, 1}, {1, 0}});
    ASSERT_TRUE(swap.beInverseOf(swap)); // in place
    EXPECT_EQ(swap(0, 0), 0);
    EXPECT_EQ(swap(0, 1), 1);
    EXPECT_EQ(swap(1, 0), 1);
    EXPECT_EQ(swap(1, 1), 0);

    ZQdbMatrix product;
    const ZQdbMatrix A = matrix(0, 0, a);
    ZQdbMatrix inv;
    inv.beInverseOf(A);
    product.beProductOf(A, inv);
    EXPECT_TRUE(product.isIdentity());
}

TEST(ZQdbMatrix, SingularMatrixReturnsFalseWithItsMessage)
{
    ZQdbMatrix inv;
    testing::internal::CaptureStdout();
    // The second row is twice the first, so the determinant is 1 * 4 - 2 * 2 = 0.
    EXPECT_FALSE(inv.beInverseOf(matrix(0, 0, {{1, 2}, {2, 4}})));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "ZQdbMatrix: singular matrix - 2\n");

    testing::internal::CaptureStdout();
    EXPECT_FALSE(inv.beInverseOf(matrix(0, 0, {{0, 0}, {0, 0}})));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "ZQdbMatrix: singular matrix - 2\n");
}

TEST(ZQdbMatrix, ProductsMayOverwriteTheirOperands)
{
    ZQdbMatrix A = matrix(1, 1, {{1, 2}, {3, 4}});
    const ZQdbMatrix B = matrix(1, 1, {{0, 1}, {1, 0}});
    // Multiplying by B exchanges A's columns. Storing A(1, 1) = 2 before A(1, 2) is computed from
    // the old value 1 would give 2 there instead of 1.
    A.beProductOf(A, B);
    EXPECT_EQ(A(1, 1), 2);
    EXPECT_EQ(A(1, 2), 1);
    EXPECT_EQ(A(2, 1), 4);
    EXPECT_EQ(A(2, 2), 3);

    // A 2x3 times 3x1 gives the shape of A's rows by B's columns.
    ZQdbMatrix C;
    C.beProductOf(matrix(0, 0, {{1, 2, 3}, {4, 5, 6}}), matrix(0, 7, {{1}, {0}, {-1}}));
    EXPECT_EQ(C.getRowRange(), ZQRange(0, 1));
    EXPECT_EQ(C.getColRange(), ZQRange(7, 7));
    EXPECT_EQ(C(0, 7), -2);
    EXPECT_EQ(C(1, 7), -2);

    ZQdbVector v(3, 4);
    v(3) = 1;
    v(4) = -1;
    // The vector already has the two elements needed and keeps its range 3..4 although the matrix
    // rows run 1..2. Both results are -1: 1 - 2 and 3 - 4.
    v.beProductOf(matrix(1, 1, {{1, 2}, {3, 4}}), v);
    EXPECT_EQ(v(3), -1);
    EXPECT_EQ(v(4), -1);

    ZQdbVector w;
    // Unlike v above, w starts empty and so takes the matrix's row range, 2..2.
    w.beProductOf(matrix(2, 0, {{1, 1}}), v);
    EXPECT_EQ(w.getRange(), ZQRange(2, 2));
    EXPECT_EQ(w(2), -2);

    ZQdbMatrix D;
    D.beDyadOf(v, w);
    EXPECT_EQ(D.getRowRange(), ZQRange(3, 4));
    EXPECT_EQ(D.getColRange(), ZQRange(2, 2));
    // The dyad's element is v(4) * w(2) = -1 * -2 = 2.
    EXPECT_EQ(D(4, 2), 2);
    EXPECT_EQ(v * v, 2);
}

TEST(ZQdbTensor, ElementwiseArithmeticAndShapes)
{
    ZQdbVector a(0, 2);
    a = 2.0;
    a(1) = -5;
    ZQdbVector b(0, 2);
    b = 1.0;
    a += b;
    EXPECT_EQ(a(1), -4);
    a -= b;
    EXPECT_EQ(a(0), 2);
    // The largest magnitude comes from the negative element, -5, which the addition and
    // subtraction have restored.
    EXPECT_EQ(a.maxAbsValue(), 5);

    ZQdbVector scaled;
    scaled.beProductOf(3.0, a); // an empty tensor takes the shape first
    EXPECT_EQ(scaled.getRange(), ZQRange(0, 2));
    EXPECT_EQ(scaled(1), -15);

    ZQdbMatrix diff;
    // Operands with different ranges are paired by position, and the empty result takes the range
    // of the first: 5 - 2 = 3 at (4, 4).
    diff.beDiffOf(matrix(4, 4, {{5}}), matrix(0, 0, {{2}}));
    EXPECT_EQ(diff.getRowRange(), ZQRange(4, 4));
    EXPECT_EQ(diff(4, 4), 3);

    ZQdbVector copy;
    copy = a;
    EXPECT_EQ(copy.getRange(), ZQRange(0, 2));
    EXPECT_EQ(copy(1), -5);
    EXPECT_EQ(ZQdbMatrix().maxAbsValue(), 0);
}

TEST(ZQdbTensor, EmptyTensorsSpanNoIndices)
{
    // An empty tensor holds no elements, so operations that walk its ranges must find nothing to
    // read rather than index storage it does not have.
    const ZQdbMatrix empty;
    const ZQdbVector none;
    EXPECT_EQ(empty.getRowRange().getLength(), 0);
    EXPECT_EQ(none.getRange().getLength(), 0);
    EXPECT_EQ(empty.trace(), 0);
    // With no elements, nothing contradicts the identity, so the answer is true.
    EXPECT_TRUE(empty.isIdentity());

    ZQdbVector product;
    product.beProductOf(empty, none);
    EXPECT_EQ(product.getNumElements(), 0);
    ZQdbMatrix dyad;
    dyad.beDyadOf(none, none);
    EXPECT_EQ(dyad.getNumElements(), 0);
    ZQdbMatrix square;
    square.beProductOf(empty, empty);
    EXPECT_EQ(square.getNumElements(), 0);
}

TEST(ZQdbVector, CholeskySolution)
{
    ZQdbVector b(0, 1);
    b(0) = 2;
    b(1) = 1;
    ZQdbVector x;
    // The solution checks by hand: 4 * 0.5 + 2 * 0 = 2 and 2 * 0.5 + 3 * 0 = 1.
    x.beSolutionOf(matrix(0, 0, {{4, 2}, {2, 3}}), b, 0);
    EXPECT_DOUBLE_EQ(x(0), 0.5);
    EXPECT_DOUBLE_EQ(x(1), 0.0);

    // /usr/bin/python3 -c "import numpy as np; print(repr(np.linalg.solve(
    //     np.array([[6.,2,1],[2,5,2],[1,2,4]]), np.array([1.,-2,3]))))"
    ZQdbVector b3(1, 3);
    b3(1) = 1;
    b3(2) = -2;
    b3(3) = 3;
    ZQdbMatrix M = matrix(1, 1, {{6, 2, 1}, {2, 5, 2}, {1, 2, 4}});
    M(2, 1) = 1e9; // the lower triangle is never read
    ZQdbVector x3;
    x3.beSolutionOf(M, b3, 0);
    EXPECT_NEAR(x3(1), 0.30120481927710846, 1e-15);
    EXPECT_NEAR(x3(2), -0.9879518072289157, 1e-15);
    EXPECT_NEAR(x3(3), 1.1686746987951806, 1e-15);
}

TEST(ZQdbVector, FailedSolutionsLeaveTheResultUnchanged)
{
    ZQdbVector b(0, 1);
    b = 1.0;
    struct Case {
        std::string name;
        ZQdbMatrix M;
        char method;
    };
    // The first matrix gives the second pivot 1 - 2 * 2 = -3, which has no real square root. The
    // other two cases reuse the matrix solved in the test above, so only the shifted columns or
    // the method can make them fail.
    const std::vector<Case> cases = {
        {"not positive definite", matrix(0, 0, {{1, 2}, {2, 1}}), 0},
        {"column range differs", matrix(0, 1, {{4, 2}, {2, 3}}), 0},
        {"other method", matrix(0, 0, {{4, 2}, {2, 3}}), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZQdbVector x(0, 1);
        // The preset 7 makes a partial write visible, since a refused solution must leave both the
        // shape and the values alone.
        x = 7.0;
        x.beSolutionOf(c.M, b, c.method);
        EXPECT_EQ(x(0), 7);
        EXPECT_EQ(x(1), 7);
    }
}

} // namespace
