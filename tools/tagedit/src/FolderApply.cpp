// FolderApply.cpp -- merges the changes marked in folder mode into every sample file of a folder.
#include <tagedit/TageditDoc.h>
#include <tagedit/TageditStrings.h>

#include "HeaderTree.h"
#include "SampleFile.h"

#include <ui/MessageBox.h>
#include <ui/StringTable.h>

#include <algorithm>
#include <filesystem>
#include <vector>

namespace {

namespace fs = std::filesystem;

enum class Outcome { written, notSample, failed };

bool sameNoCase(std::string_view a, std::string_view b)
{
    return tagedit::SameLabel(a, b);
}

// Rewrites one file with the marked values merged into its own extended header.
Outcome applyToFile(const fs::path& file, const CHeaderElement& root, tagedit::Record& written,
                    std::string& why)
{
    tagedit::LockedFile locked;
    if (!locked.Open(file, os::LockFile::Kind::Exclusive)) {
        why = locked.error;
        return Outcome::failed;
    }
    tagedit::SampleTail tail;
    const tagedit::TailFailure failure = tagedit::ReadTail(locked.fd.get(), true, tail, why);
    if (failure == tagedit::TailFailure::tooShort || failure == tagedit::TailFailure::corrupt)
        return Outcome::notSample;
    if (failure != tagedit::TailFailure::none)
        return Outcome::failed;
    // Only a file that says it is a sample file is rewritten: the magic, or the one version that
    // came before the magic (raised to the lowest version opened, as on saving).
    const double version = tail.versionRead;
    if (!tail.hadMagic && !(version >= tagedit::kOldestVersion && version < tagedit::kMinimumVersion))
        return Outcome::notSample;

    tagedit::HeaderBuffer buffer;
    if (!tagedit::HeaderBuffer::Load(tail.extHeader, buffer)) {
        why = "its extended header cannot be read";
        return Outcome::failed;
    }
    if (!tagedit::EncodeTree(root, true, buffer)) {
        why = "the changes cannot be written into its extended header";
        return Outcome::failed;
    }
    const std::vector<std::uint8_t> ext = tagedit::PaddedHeader(buffer, false);
    const tagedit::Record record = tagedit::ComposeRecord(tail, ext);
    if (!tagedit::WriteSample(file, locked.fd.get(), tail.dataEnd, ext, record, true, why))
        return Outcome::failed;
    written = record;
    return Outcome::written;
}

} // namespace

bool CTageditDoc::ApplyToFolder(const std::string& path)
{
    const fs::path own(path);
    const fs::path folder = own.has_parent_path() ? own.parent_path() : fs::path(".");
    const std::string extension = own.extension().string();

    std::vector<fs::path> files;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        if (it->is_regular_file(typeError) && sameNoCase(it->path().extension().string(), extension))
            files.push_back(it->path());
    }
    if (ec) {
        AfxMessageBox(("Cannot read the folder \"" + folder.string() + "\": " + ec.message() + ".").c_str(),
                      MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    // In name order, so that what happens does not depend on the order of the folder's entries.
    std::sort(files.begin(), files.end());

    std::vector<std::string> readOnly, notSample, failed;
    for (const fs::path& file : files) {
        const std::string name = file.filename().string();
        if (tagedit::IsReadOnlyFile(file)) {
            readOnly.push_back(name);
            continue;
        }
        tagedit::Record written{};
        std::string why;
        switch (applyToFile(file, *m_root, written, why)) {
        case Outcome::written:
            // The document shows its own file's standard header as that file now has it.
            if (fs::equivalent(file, own, ec))
                m_header = written;
            break;
        case Outcome::notSample:
            notSample.push_back(name);
            break;
        case Outcome::failed:
            failed.push_back(name + ": " + why);
            break;
        }
    }

    std::string text;
    auto section = [&text](const std::string& heading, const std::vector<std::string>& names) {
        if (names.empty())
            return;
        if (!text.empty())
            text += "\n\n";
        text += heading;
        for (const std::string& name : names)
            text += "\n" + name;
    };
    section(ui::loadString(tagedit::IDS_FOLDER_READ_ONLY), readOnly);
    section("These files are not sample files and were not modified:", notSample);
    section("These files could not be modified and were left as they were:", failed);
    if (!text.empty())
        AfxMessageBox(text.c_str(), MB_OK | MB_ICONEXCLAMATION);
    return failed.empty();
}
