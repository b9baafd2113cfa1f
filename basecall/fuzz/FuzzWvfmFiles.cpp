// Fuzz target: the waveform's intensity data file and matrix file readers.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <string_view>

#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

#include <qkcore/Wvfm.h>

namespace {
// Input: "<matrix file>\n====\n<data file>", or only a data file when there is no separator.
void writeFile(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string dir = "/tmp/qkcore_fuzz_" + std::to_string(::getpid());
  static const bool made = [] { return ::mkdir(dir.c_str(), 0700) == 0 || errno == EEXIST; }();
  if (!made) return 0;
  const std::string_view in(reinterpret_cast<const char*>(data), size);
  const std::string ssm = dir + "/ssm.txt", dat = dir + "/data.txt";
  const std::size_t sep = in.find("\n====\n");
  const bool hasSsm = sep != std::string_view::npos;
  if (hasSsm) writeFile(ssm, in.substr(0, sep));
  writeFile(dat, hasSsm ? in.substr(sep + 6) : in);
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
