// ZQSpecSepTable.cpp -- separation matrices: damping, normalisation and text output.
#include <traceanl/ZQSpecSepTable.h>

#include <os/AtomicFile.h>

#include <cstdio>
#include <string>

namespace traceanl {

// Holds a square separation matrix with one row and one column per channel, and provides its
// damping, its scaling and its text form.
ZQSpecSepTable::ZQSpecSepTable(int n) : ZQdbMatrix(0, n - 1, 0, n - 1) { }

ZQSpecSepTable& ZQSpecSepTable::operator=(const ZQSpecSepTable& other)
{
    ZQdbMatrix::operator=(other);
    return *this;
}

ZQSpecSepTable& ZQSpecSepTable::operator=(const ZQdbMatrix& other)
{
    ZQdbMatrix::operator=(other);
    return *this;
}

int ZQSpecSepTable::getNumChnls() const
{
    return getNumElements() == 0 ? 0 : getRowRange().getLength();
}

void ZQSpecSepTable::damping(double f)
{
    const int n = getNumChnls();
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            if (i != j)
                (*this)(i, j) *= f;
}

// Scales the rows so that the inverse, the cross-talk matrix, has ones on its diagonal: a matrix
// with 2 and 4 on the diagonal and zeros elsewhere becomes the identity. *this is replaced only
// after both inversions succeed.
int ZQSpecSepTable::normalizeXTalkMatrix()
{
    const int n = getNumChnls();
    ZQdbMatrix X;
    if (!X.beInverseOf(*this))
        return 0;
    for (int j = 0; j < n; ++j) {
        // Read before the loop, which overwrites X(j, j) on the way down the column.
        const double d = X(j, j);
        for (int i = 0; i < n; ++i)
            X(i, j) /= d;
    }
    ZQdbMatrix S;
    if (!S.beInverseOf(X))
        return 0;
    ZQdbMatrix::operator=(S);
    return 1;
}

int ZQSpecSepTable::output(const char* path) const
{
    if (!path)
        return 0;
    std::string out;
    const int n = getNumChnls();
    // Room for the longest finite double that %f prints, 317 characters with its sign, and the
    // space.
    char buf[512];
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            const int len = std::snprintf(buf, sizeof buf, "%f ", (*this)(i, j));
            out.append(buf, len > 0 ? static_cast<std::size_t>(len) : 0);
        }
        out += '\n';
    }
    return os::replaceFile(path, out) ? 1 : 0;
}

} // namespace traceanl
