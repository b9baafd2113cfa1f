// BaseCallOptions.cpp -- Batchcall's option string and the disk-space factor of the exports.
#include <tavikcore/BaseCallOptions.h>
#include <tavikcore/TextUtil.h>

namespace {

// Cuts every `option` followed by a blank (the text's end counts as one), with the blanks behind
// it.
void removeOption(std::string& text, const std::string& option)
{
    // The added blank makes the match end at the option's end, so removing "-fa" leaves "-fap"
    // alone. The search ignores case by lowering both sides.
    const std::string word = tavik::lower(option) + " ";
    for (;;) {
        const std::size_t at = (tavik::lower(text) + " ").find(word);
        if (at == std::string::npos)
            return;
        // Positions found in the lowered copy are applied to the original, which relies on
        // lowering keeping the length. For "-FA  -x" the match is at 0, end moves from 3 to 5, and
        // "-x" remains.
        std::size_t end = at + option.size();
        while (end < text.size() && text[end] == ' ')
            ++end;
        text.erase(at, end - at);
    }
}

bool hasOption(const std::string& command, const char* option)
{
    // Only the command is lowered, so `option` must be given in lower case, with its closing blank
    // to keep "-fa " from matching "-fap".
    return (tavik::lower(command) + " ").find(option) != std::string::npos;
}

} // namespace

std::string CBaseCallOptions::GetCommandLine() const
{
    // Works on a copy, so the stored command keeps its FASTA options and they return once the
    // export is switched on again.
    std::string text = m_csBaseCallCommand;
    if (m_bAbdExport)
        text += " -abd";
    // FASTA differs from the other exports: its options are expected in the command itself, so
    // switching it on adds nothing and switching it off cuts all three.
    if (!m_bFastaExport)
        for (const char* option : {"-fa", "-fap", "-fag"})
            removeOption(text, option);
    if (m_bScfExport)
        text += " -scf";
    if (m_bRawTextExport)
        text += " -raw_txt";
    if (m_bProcessedTextExport)
        text += " -proc_txt";
    // This option, "-user_ext" and "-pile" are added when their setting is off, unlike the export
    // options.
    if (!m_bExportIfBaseCallingFailed)
        text += " -noempty";
    if (m_bExportGoodRegionOnly)
        text += " -good_seq";
    if (!m_bAddExtensions)
        text += " -user_ext";
    if (!m_bExportToSubfolders)
        text += " -pile";
    return text;
}

// Returns total space over raw space. With fRaw 1, base calling on and requested, and only ABD
// export set, that is (404 + 200 + 200) / 404, about 1.99.
double CBaseCallOptions::GetDiskSpaceFactor(BOOL bRequested, float fRaw) const
{
    const float base = 404.0f * fRaw;
    // No raw data needs no extra space (and must not divide by zero).
    if (base == 0.0f)
        return 1.0;
    float total = base;
    // Unless base calling is both enabled and requested, the total stays at the base and the
    // factor is 1.
    if (m_bAutomaticBaseCalling && bRequested) {
        total += 200;
        if (m_bAbdExport)
            total += 200;
        // Each FASTA option counts only if the command contains it, since the setting alone adds
        // none.
        if (m_bFastaExport)
            for (const char* option : {"-fa ", "-fap ", "-fag "})
                total += hasOption(m_csBaseCallCommand, option) ? 1.0f : 0.0f;
        if (m_bScfExport)
            total += 100;
        if (m_bRawTextExport)
            total += 200;
        if (m_bProcessedTextExport)
            total += 200;
    }
    return double(total) / double(base);
}

std::vector<CBaseCallOptions::CIniKey> CBaseCallOptions::GetIniKeys()
{
    // Each row sets one of its two pointers, to a flag or to the text, and leaves the other null.
    // They point into this object, so the list must not be used after it is gone.
    return {{"AUTOMATIC BASE CALL COMMAND", nullptr, &m_csBaseCallCommand, 2},
            {"EXPORT IF BASE CALLING FAILED", &m_bExportIfBaseCallingFailed, nullptr, 0},
            {"EXPORT GOOD REGION ONLY", &m_bExportGoodRegionOnly, nullptr, 0},
            {"ADD EXTENSIONS TO EXPORTED FILE NAMES", &m_bAddExtensions, nullptr, 0},
            {"EXPORT TO SUBFOLDERS", &m_bExportToSubfolders, nullptr, 0},
            {"AUTOMATIC BASE CALLING", &m_bAutomaticBaseCalling, nullptr, 0},
            {"AUTOMATIC ABD FILE CREATION", &m_bAbdExport, nullptr, 0},
            {"AUTOMATIC SCF FILE CREATION", &m_bScfExport, nullptr, 0},
            {"AUTOMATIC FASTA FILE CREATION", &m_bFastaExport, nullptr, 0},
            {"AUTOMATIC RAW TEXT FILE CREATION", &m_bRawTextExport, nullptr, 0},
            {"AUTOMATIC PROCESSED TEXT FILE CREATION", &m_bProcessedTextExport, nullptr, 0}};
}
