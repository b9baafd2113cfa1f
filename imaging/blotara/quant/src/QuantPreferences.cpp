// QuantPreferences.cpp -- the installed preference store and the one in memory.
#include "quant/QuantPreferences.h"

namespace {

// Keeps one process-wide preference store, with a fallback in memory whose values start at zero or
// empty and are lost at exit. Readers get the installed store if there is one, otherwise the
// fallback.
class MemoryPreferences : public QuantPreferenceStore {
public:
    int LoadUserBgCorrectionType() override { return m_user; }
    void SaveUserBgCorrectionType(int value) override { m_user = value; }
    int LoadSpotFinderBgCorrectionType() override { return m_spotFinder; }
    void SaveSpotFinderBgCorrectionType(int value) override { m_spotFinder = value; }
    std::string LoadVolumeDefaultTemplateFile() override { return m_template; }
    void SaveVolumeDefaultTemplateFile(const std::string& path) override { m_template = path; }

private:
    int m_user = 0;
    int m_spotFinder = 0;
    std::string m_template;
};

std::unique_ptr<QuantPreferenceStore>& installed()
{
    static std::unique_ptr<QuantPreferenceStore> store;
    return store;
}

} // namespace

QuantPreferenceStore& quantPreferences()
{
    static MemoryPreferences memory;
    if (auto& store = installed())
        return *store;
    return memory;
}

// Ownership moves both ways: the caller gets the former store, or null if none was installed.
// Passing null brings back the memory fallback with the values it last held.
std::unique_ptr<QuantPreferenceStore> setQuantPreferences(std::unique_ptr<QuantPreferenceStore> store)
{
    std::swap(installed(), store);
    return store;
}
