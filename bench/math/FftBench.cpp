// FftBench.cpp -- times ZQdbSpectra's forward transform against numpy's rfft on the same series.
//
// Usage: bench_math_fft [python]   (the interpreter that has numpy; default /usr/bin/python3,
// then python3 on the PATH). Prints, per length: our time per transform, numpy's, their ratio and
// the largest difference between the two spectra.
#include <math/ZQdbSpectra.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// The series both sides transform; numpy builds the same values from the same formula.
std::vector<double> series(int n)
{
    std::vector<double> x(static_cast<std::size_t>(n));
    for (int j = 0; j < n; ++j)
        x[j] = std::sin(0.3 * j) + 0.1 * (j % 97) + ((static_cast<long long>(j) * 7919) % 13) * 0.2;
    return x;
}

double oursSecondsPerCall(const std::vector<double>& x, int repeats)
{
    ZQdbSpectra s;
    double best = 1e300;
    for (int round = 0; round < 5; ++round) {
        const auto t0 = std::chrono::steady_clock::now();
        for (int r = 0; r < repeats; ++r)
            s.FFTforward(x.data(), static_cast<int>(x.size()));
        const auto t1 = std::chrono::steady_clock::now();
        best = std::min(best, std::chrono::duration<double>(t1 - t0).count() / repeats);
    }
    return best;
}

struct Peer {
    double seconds = -1;
    double maxDiff = -1;
};

// numpy times its own transform (interpreter start-up excluded) and reports the largest
// difference from our spectrum, which we hand over as text.
Peer numpyFigures(const std::string& python, int n, int repeats, const ZQdbSpectra& ours)
{
    const std::string path = "/tmp/bench_math_fft_" + std::to_string(n) + ".txt";
    if (FILE* f = std::fopen(path.c_str(), "w")) {
        for (int i = 0; i < ours.getSize(); ++i)
            std::fprintf(f, "%.17g\n", ours.getData()[i]);
        std::fclose(f);
    }
    const std::string script = "import numpy as np, timeit\n"
                               "n=" +
                               std::to_string(n) +
                               "; j=np.arange(n)\n"
                               "x=np.sin(0.3*j)+0.1*(j%97)+((j*7919)%13)*0.2\n"
                               "N=max(2,1<<(n-1).bit_length())\n"
                               "t=min(timeit.repeat(lambda: np.fft.rfft(x,N), number=" +
                               std::to_string(repeats) + ", repeat=5))/" + std::to_string(repeats) +
                               "\n"
                               "F=np.fft.rfft(x,N); o=np.loadtxt('" +
                               path +
                               "'); O=o[0::2]+1j*o[1::2]\n"
                               "print(t, np.max(np.abs(F-O)))\n";
    const std::string command = python + " -c \"" + script + "\" 2>/dev/null";
    Peer peer;
    if (FILE* p = popen(command.c_str(), "r")) {
        if (std::fscanf(p, "%lf %lf", &peer.seconds, &peer.maxDiff) != 2)
            peer = Peer{};
        pclose(p);
    }
    std::remove(path.c_str());
    return peer;
}

std::string findPython(int argc, char** argv)
{
    if (argc > 1)
        return argv[1];
    for (const char* candidate : {"/usr/bin/python3", "python3"}) {
        const std::string probe = std::string(candidate) + " -c \"import numpy\" >/dev/null 2>&1";
        if (std::system(probe.c_str()) == 0)
            return candidate;
    }
    return {};
}

} // namespace

int main(int argc, char** argv)
{
    const std::string python = findPython(argc, argv);
    if (python.empty())
        std::printf("numpy not found: peer figures are left out\n");
    std::printf("%-10s %-10s %14s %14s %8s %12s\n", "input n", "N", "ours (us)", "numpy (us)", "ratio",
                "max |diff|");
    for (int n : {1000, 4096, 50000, 1 << 18, 1000000}) {
        const std::vector<double> x = series(n);
        const int repeats = std::max(3, 4000000 / n);
        const double ours = oursSecondsPerCall(x, repeats);
        ZQdbSpectra s;
        s.FFTforward(x.data(), n);
        const Peer peer = python.empty() ? Peer{} : numpyFigures(python, n, repeats, s);
        if (peer.seconds > 0)
            std::printf("%-10d %-10d %14.2f %14.2f %8.2f %12.3g\n", n, s.getSize() - 2, ours * 1e6,
                        peer.seconds * 1e6, ours / peer.seconds, peer.maxDiff);
        else
            std::printf("%-10d %-10d %14.2f %14s %8s %12s\n", n, s.getSize() - 2, ours * 1e6, "-", "-", "-");
    }
    return 0;
}
