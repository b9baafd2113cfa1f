// FuzzPelixScript.cpp -- the SCL task's reading of script files, on arbitrary files.
#include <pelix/PelixScl.h>

#include <os/Registry.h>
#include <os/Regstore.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

/// The script reader is private to the task; the fuzz target reaches it as the tests do.
class PelixSclProbe {
public:
    static void readAll(PelixScl& scl, const std::string& name)
    {
        if (!scl.OpenScript(name))
            return;
        std::string line;
        int id = 0;
        int error = 0;
        // Each line handed out must hold 1 to 1024 characters; id and error are only received, not
        // checked.
        while (scl.ReadNextLine(line, id, error)) {
            if (line.size() > 1024 || line.empty())
                __builtin_trap();
        }
        // The same PelixScl reads the next input, so the script is closed before returning.
        scl.closeScript();
    }
};

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The initialiser runs once, on the first input; later inputs reuse the folder.
    static std::filesystem::path folder = [] {
        std::freopen("/dev/null", "w", stdout);
        char root[] = "/tmp/corvex-fuzz-script-XXXXXX";
        std::filesystem::path made = ::mkdtemp(root);
        ::setenv("CORVEX_ROOT", made.c_str(), 1);
        // Static because a lambda passed to atexit cannot capture; built before the handler is
        // registered, so it is destroyed only after the handler has run.
        static std::string remove = made.string();
        std::atexit([] {
            std::error_code error;
            std::filesystem::remove_all(remove, error);
        });
        std::filesystem::create_directories(made / "scl");
        os::Registry::setString(std::string(kRegstoreRoot) + "\\Corvex", "SclPath", (made / "scl").string());
        return made / "scl";
    }();
    {
        // Truncating drops the previous input's bytes, and the enclosing block closes the stream
        // so the whole file is written before readAll opens it.
        std::ofstream out(folder / "fuzz.scl", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    static PelixScl scl{SclLinks{}};
    PelixSclProbe::readAll(scl, "fuzz");
    return 0;
}
