// AbifReadBench.cpp -- reading instrument ABIF files through IRuvexFiles against Biopython's
// SeqIO.read on the same files.
//
// Usage: bench_ruvex_read [folder] [python]   (folder of .ab1 or .ab1.gz files, default Biopython's
// test files; the interpreter that has Biopython, default /usr/bin/python3). Per file: our time to
// open it and read every element of DATA 9 to 12, PBAS 2 and PLOC 2, Biopython's time to read the
// file (it parses every tag), and their ratio.
#include <ruvex/Ruvex.h>

#include <com/ClassRegistry.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

struct Read {
    const char* tag;
    SHORT number;
};
constexpr Read kTags[] = {{"DATA", 9}, {"DATA", 10}, {"DATA", 11}, {"DATA", 12}, {"PBAS", 2}, {"PLOC", 2}};

// One pass as a client reads a trace: open, each tag, each element through SafeArrayGetElement.
// Returns the sum of the values (so no read can be left out) or -1 when the file is refused.
long long readOnce(IRuvexFiles* abif, BSTR name)
{
    LONG ok = 0;
    abif->RuvexOpenReadFile(&name, &ok);
    if (!ok)
        return -1;
    long long sum = 0;
    for (const Read& r : kTags) {
        BSTR tag = com::toBstr(r.tag);
        SHORT number = r.number;
        VARIANT data;
        VariantInit(&data);
        if (SUCCEEDED(abif->GetTagData(&tag, &number, &data)) && (data.vt & VT_ARRAY)) {
            LONG low = 0, high = -1;
            SafeArrayGetLBound(data.parray, 1, &low);
            SafeArrayGetUBound(data.parray, 1, &high);
            for (LONG i = low; i <= high; ++i) {
                VARIANT e;
                SafeArrayGetElement(data.parray, &i, &e);
                sum += e.vt == VT_I2 ? e.iVal : e.vt == VT_UI1 ? e.bVal : 0;
                VariantClear(&e);
            }
        }
        VariantClear(&data);
        SysFreeString(tag);
    }
    abif->CloseRuvexFile(&ok);
    return sum;
}

double oursSecondsPerFile(IRuvexFiles* abif, const fs::path& file, int repeats)
{
    BSTR name = com::toBstr(file.string());
    double best = 1e300;
    for (int round = 0; round < 5; ++round) {
        const auto t0 = std::chrono::steady_clock::now();
        for (int r = 0; r < repeats; ++r)
            if (readOnce(abif, name) < 0) {
                SysFreeString(name);
                return -1;
            }
        const auto t1 = std::chrono::steady_clock::now();
        best = std::min(best, std::chrono::duration<double>(t1 - t0).count() / repeats);
    }
    SysFreeString(name);
    return best;
}

// Biopython times its own reading (interpreter start-up excluded).
double biopythonSecondsPerFile(const std::string& python, const fs::path& file, int repeats)
{
    const std::string script = "import timeit\nfrom Bio import SeqIO\n"
                               "t=min(timeit.repeat(lambda: SeqIO.read('" +
                               file.string() + "', 'abi'), number=" + std::to_string(repeats) +
                               ", repeat=5))/" + std::to_string(repeats) + "\nprint(t)\n";
    const std::string command = python + " -c \"" + script + "\" 2>/dev/null";
    double seconds = -1;
    if (FILE* p = popen(command.c_str(), "r")) {
        if (std::fscanf(p, "%lf", &seconds) != 1)
            seconds = -1;
        pclose(p);
    }
    return seconds;
}

// The input files, uncompressed into a scratch folder when they come as .gz.
std::vector<fs::path> inputs(const fs::path& folder, const fs::path& scratch)
{
    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        const fs::path p = entry.path();
        const std::string name = p.filename().string();
        if (name.size() > 7 && name.substr(name.size() - 7) == ".ab1.gz") {
            const fs::path out = scratch / p.stem();
            const std::string command = "gzip -dc '" + p.string() + "' > '" + out.string() + "'";
            if (std::system(command.c_str()) == 0)
                files.push_back(out);
        } else if (p.extension() == ".ab1") {
            files.push_back(p);
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

} // namespace

int main(int argc, char** argv)
{
    const fs::path folder = argc > 1 ? argv[1] : "/usr/share/doc/python-biopython-doc/Tests/Abi";
    const std::string python = argc > 2 ? argv[2] : "/usr/bin/python3";
    const bool havePeer = std::system((python + " -c 'import Bio.SeqIO' >/dev/null 2>&1").c_str()) == 0;
    if (!havePeer)
        std::printf("Biopython not found: peer figures are left out\n");

    const fs::path scratch = fs::temp_directory_path() / ("bench_ruvex_read_" + std::to_string(::getpid()));
    fs::create_directories(scratch);
    ruvex::registerClassObject();
    IRuvexFiles* abif = nullptr;
    if (FAILED(CoCreateInstance(CLSID_RuvexFiles, nullptr, CLSCTX_ALL, IID_IRuvexFiles,
                                reinterpret_cast<void**>(&abif)))) {
        std::printf("the server could not be created\n");
        return 1;
    }
    std::printf("%-20s %10s %14s %16s %8s\n", "file", "bytes", "ours (ms)", "Biopython (ms)", "ratio");
    for (const fs::path& file : inputs(folder, scratch)) {
        const int repeats = 200;
        const double ours = oursSecondsPerFile(abif, file, repeats);
        const double peer = havePeer ? biopythonSecondsPerFile(python, file, repeats) : -1;
        const auto size = static_cast<unsigned long long>(fs::file_size(file));
        if (ours < 0) {
            std::printf("%-20s %10llu %14s (refused as not sound ABIF)\n", file.filename().c_str(), size,
                        "-");
            continue;
        }
        if (peer > 0)
            std::printf("%-20s %10llu %14.3f %16.3f %8.2f\n", file.filename().c_str(), size, ours * 1e3,
                        peer * 1e3, ours / peer);
        else
            std::printf("%-20s %10llu %14.3f %16s %8s\n", file.filename().c_str(), size, ours * 1e3, "-",
                        "-");
    }
    abif->Release();
    fs::remove_all(scratch);
    return 0;
}
