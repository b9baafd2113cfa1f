// quant/QuantPreferences.h -- the preferences the quantitation panes and dialogs read and write:
// the two background methods and the spot finder's default template. The program's preferences
// record lives above this library, so the program installs it here; until then a record in
// memory answers.
#pragma once

#include <memory>
#include <string>

class QuantPreferenceStore {
public:
    virtual ~QuantPreferenceStore() = default;
    /// Each Load reads the stored value again; each Save stores it at once.
    virtual int LoadUserBgCorrectionType() = 0;
    virtual void SaveUserBgCorrectionType(int value) = 0;
    virtual int LoadSpotFinderBgCorrectionType() = 0;
    virtual void SaveSpotFinderBgCorrectionType(int value) = 0;
    virtual std::string LoadVolumeDefaultTemplateFile() = 0;
    virtual void SaveVolumeDefaultTemplateFile(const std::string& path) = 0;
};

/// A store over any record with the same six operations (the program's preferences), which must
/// outlive the store.
template <class Record>
class QuantPreferencesOf : public QuantPreferenceStore {
public:
    explicit QuantPreferencesOf(Record& record) : m_record(record) { }
    int LoadUserBgCorrectionType() override { return m_record.LoadUserBgCorrectionType(); }
    void SaveUserBgCorrectionType(int value) override { m_record.SaveUserBgCorrectionType(value); }
    int LoadSpotFinderBgCorrectionType() override { return m_record.LoadSpotFinderBgCorrectionType(); }
    void SaveSpotFinderBgCorrectionType(int value) override
    {
        m_record.SaveSpotFinderBgCorrectionType(value);
    }
    std::string LoadVolumeDefaultTemplateFile() override { return m_record.LoadVolumeDefaultTemplateFile(); }
    void SaveVolumeDefaultTemplateFile(const std::string& path) override
    {
        m_record.SaveVolumeDefaultTemplateFile(path);
    }

private:
    Record& m_record;
};

/// The installed store, or the in-memory one (methods 0, no template) when none is.
QuantPreferenceStore& quantPreferences();
/// Installs `store` (null goes back to the in-memory one) and returns the previous installation.
std::unique_ptr<QuantPreferenceStore> setQuantPreferences(std::unique_ptr<QuantPreferenceStore> store);
