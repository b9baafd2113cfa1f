// Fuzz target: the waveform's intensity data file and matrix file readers.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <sys/mman.h>
#include <unistd.h>

#include <qkcore/Wvfm.h>

namespace {
// The readers open files by name; an in-memory file, reached by path, keeps the fuzzer off the disk.
class MemoryFile {
public:
  explicit MemoryFile(std::string_view bytes) : m_fd(::memfd_create("fuzz.wvfm", MFD_CLOEXEC)) {
    std::size_t done = 0;
    while (m_fd >= 0 && done < bytes.size()) {
      const ssize_t n = ::write(m_fd, bytes.data() + done, bytes.size() - done);
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
  }
  ~MemoryFile() {
    if (m_fd >= 0) ::close(m_fd);
  }
  MemoryFile(const MemoryFile&) = delete;
  MemoryFile& operator=(const MemoryFile&) = delete;
  bool ok() const { return m_fd >= 0; }
  std::string path() const { return "/proc/self/fd/" + std::to_string(m_fd); }

private:
  int m_fd;
};
}  // namespace

// Input: "<matrix file>\n====\n<data file>", or only a data file when there is no separator.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view in(reinterpret_cast<const char*>(data), size);
  const std::size_t sep = in.find("\n====\n");
  const bool hasSsm = sep != std::string_view::npos;
  MemoryFile ssmFile(hasSsm ? in.substr(0, sep) : std::string_view());
  MemoryFile datFile(hasSsm ? in.substr(sep + 6) : in);
  if (!ssmFile.ok() || !datFile.ok()) return 0;
  const std::string ssm = ssmFile.path(), dat = datFile.path();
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
