// Fuzz target: the waveform's intensity data file and matrix file readers.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <sys/mman.h>
#include <unistd.h>

#include <qkcore/Wvfm.h>

namespace {

// The readers take file names; the input is handed to them as anonymous in-memory files reached
// through /proc/self/fd, so no run leaves anything on disk, however it ends.
class MemoryFile {
public:
    explicit MemoryFile(const char* name) : m_fd(::memfd_create(name, MFD_CLOEXEC)) { }
    ~MemoryFile()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    bool ok() const { return m_fd >= 0; }
    std::string path() const { return "/proc/self/fd/" + std::to_string(m_fd); }
    /// Replaces the contents with bytes.
    bool assign(std::string_view bytes)
    {
        if (::ftruncate(m_fd, 0) != 0)
            return false;
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n =
                ::pwrite(m_fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
            if (n <= 0)
                return false;
            done += static_cast<std::size_t>(n);
        }
        return true;
    }

private:
    int m_fd;
};

} // namespace

// Input: "<matrix file>\n====\n<data file>", or only a data file when there is no separator.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static MemoryFile ssmFile("ssm.txt"), dataFile("data.txt");
    if (!ssmFile.ok() || !dataFile.ok())
        return 0;
    static const std::string ssm = ssmFile.path(), dat = dataFile.path();
    const std::string_view in(reinterpret_cast<const char*>(data), size);
    const std::size_t sep = in.find("\n====\n");
    const bool hasSsm = sep != std::string_view::npos;
    if (hasSsm && !ssmFile.assign(in.substr(0, sep)))
        return 0;
    if (!dataFile.assign(hasSsm ? in.substr(sep + 6) : in))
        return 0;
    for (const char* order : {static_cast<const char*>(nullptr), "acgt"}) {
        qkcore::Wvfm w(dat.c_str(), hasSsm ? ssm.c_str() : nullptr, order, qkcore::Wvfm::VAd4,
                       qkcore::Wvfm::MAX_INTEGRAL);
        if (w.status() == qkcore::Wvfm::STS_INITD) {
            w.envelope(qkcore::ShftVect(0, 1, 2, 3));
            qkcore::Wvfm copy = w;
            (void)copy.sumEnvLite(qkcore::ShftVect(), 1, copy.rows());
        }
    }
    return 0;
}
