// ZQcurveFit.cpp -- running Legendre least-squares fit with a ridge term.
#include <math/ZQcurveFit.h>
#include <math/LegPol.h>

#include <array>
#include <vector>

namespace {

/// P~0 .. P~degree at t: on the stack for the usual degrees, since fits evaluate them at every
/// observation.
class Basis {
public:
    Basis(int degree, double t)
    {
        if (degree + 1 > static_cast<int>(local.size())) {
            heap.resize(static_cast<std::size_t>(degree) + 1);
            values = heap.data();
        }
        LegPol(degree, t, values);
    }
    Basis(const Basis&) = delete;
    Basis& operator=(const Basis&) = delete;
    double operator[](int k) const { return values[k]; }

private:
    std::array<double, 32> local;
    std::vector<double> heap;
    double* values = local.data();
};

} // namespace

ZQcurveFit::ZQcurveFit(unsigned short degree, double xMin, double xMax)
    : degree(degree), xMin(xMin), xMax(xMax), rhs(0, degree), normalMatrix(0, degree, 0, degree),
      coefficients(0, degree), workVector(0, degree), workMatrix(0, degree, 0, degree)
{
    rhs = 0.0;
    normalMatrix = 0.0;
    coefficients = 0.0;
}

ZQcurveFit::~ZQcurveFit() = default;

double ZQcurveFit::getNormalizedLocatn(double x) const
{
    return 2.0 * (x - xMin) / (xMax - xMin) - 1.0;
}

void ZQcurveFit::addNewObservatn(double x, double y)
{
    if (!(xMin <= x && x <= xMax))
        return;
    const Basis phi(degree, getNormalizedLocatn(x));
    for (int i = 0; i <= degree; ++i) {
        const double pi = phi[i];
        rhs(i) += y * pi;
        // The matrix is stored by rows: the row is walked directly. Its lower triangle would take
        // the same products in the same order (pi phi[j] is phi[j] pi), so only the upper one is
        // summed and the solve mirrors it.
        double* row = &normalMatrix(i, 0);
        for (int j = i; j <= degree; ++j)
            row[j] += pi * phi[j];
    }
    ++numObservations;
}

bool ZQcurveFit::setUpCurve(const double* ridge)
{
    if (numObservations <= degree)
        return false;
    for (int i = 1; i <= degree; ++i)
        for (int j = 0; j < i; ++j)
            normalMatrix(i, j) = normalMatrix(j, i);
    const double mean = normalMatrix.trace() / (degree + 1);
    if (!(mean > 0.0))
        return false;
    for (int k = 0; k <= degree; ++k)
        normalMatrix(k, k) += mean * ridge[k];
    workMatrix.beInverseOf(normalMatrix);
    coefficients.beProductOf(workMatrix, rhs);
    return true;
}

double ZQcurveFit::getPredictn(double x) const
{
    const Basis phi(degree, getNormalizedLocatn(x));
    double sum = 0.0;
    for (int k = 0; k <= degree; ++k)
        sum += coefficients(k) * phi[k];
    return sum;
}
