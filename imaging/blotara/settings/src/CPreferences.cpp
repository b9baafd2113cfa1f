// CPreferences.cpp -- the preferences record: profile keys with their defaults, the derived report
// options and the class defaults of new draw objects.
#include "settings/CPreferences.h"

#include "settings/BlotaraProfile.h"

#include <drawobj/MDrawObject.h>
#include <drawobj/MDrawObjectExt.h>
#include <drawobj/MGrid.h>
#include <drawobj/MText.h>
#include <quant/BgSettings.h>

#include <algorithm>
#include <cstring>

namespace {

// The trailing dots swallow the third argument of the volume and object lists, so one macro serves
// lists with two and with three arguments.
#define BLOTARA_PREF_KEY_NAME(name, key, ...) key,
// The same macro stands in for X and R, so the value that is only read keeps its place and the
// table can be indexed by AreaValue.
constexpr const char* kAreaKeys[] = {BLOTARA_AREA_REPORT_KEYS(BLOTARA_PREF_KEY_NAME, BLOTARA_PREF_KEY_NAME)};
constexpr const char* kVolumeKeys[] = {BLOTARA_VOLUME_REPORT_KEYS(BLOTARA_PREF_KEY_NAME)};
constexpr const char* kObjectKeys[] = {BLOTARA_OBJECT_ATTR_KEYS(BLOTARA_PREF_KEY_NAME)};
#undef BLOTARA_PREF_KEY_NAME

#define BLOTARA_PREF_FIELD(name, key, field) CVolumeReportOptions::field,
// Maps a VolumeValue to its report switch. The names agree except for the last entry, where
// PrintFormat feeds ResultsOnly.
constexpr CVolumeReportOptions::Switch kVolumeFields[] = {BLOTARA_VOLUME_REPORT_KEYS(BLOTARA_PREF_FIELD)};
#undef BLOTARA_PREF_FIELD

#define BLOTARA_PREF_DEFAULT(name, key, fallback) fallback,
constexpr int kObjectDefaults[] = {BLOTARA_OBJECT_ATTR_KEYS(BLOTARA_PREF_DEFAULT)};
#undef BLOTARA_PREF_DEFAULT

// These compare counts only. A missing or extra entry stops the build, but two swapped entries
// would pass.
static_assert(std::size(kAreaKeys) == CPreferences::AreaCount);
static_assert(std::size(kVolumeKeys) == CPreferences::VolumeCount);
static_assert(std::size(kObjectKeys) == CPreferences::ObjectCount);

// These strings are the format of stored profiles. If one is changed, a value saved under the old
// string is no longer found and the default is used.
constexpr const char* kGridColumnKey = "SET_USE_GRID_COLUMN";
constexpr const char* kUserBgKey = "USER_BG_CORRECTION_TYPE";
constexpr const char* kSpotFinderBgKey = "SPOT_FINDER_BG_CORECTION_TYPE";
constexpr const char* kTemplateKeyArea = "AREA_DEF_TMPL_FILE";
constexpr const char* kTemplateKeyVolume = "VOLUME_DEF_TMPL_FILE";
constexpr const char* kDefaultFace = "Arial";

// The stored units (0 distance, 1 pixel, else x, y position) as the report's units code
// (0 pixel, 1 distance, 2 x, y position).
std::int32_t areaUnitsCode(std::int32_t stored)
{
    // 0 and 1 trade places, and every other stored number, such as -1 or 7, becomes 2.
    return stored == 0 ? 1 : stored == 1 ? 0 : 2;
}

// Label positions other than top (0) and centre (1) are drawn at the bottom.
int labelPosition(std::int32_t stored)
{
    return stored == 0 || stored == 1 ? stored : 2;
}

// Keeps the low eight bits and does not clamp: 256 becomes 0, 300 becomes 44 and -1 becomes 255.
BYTE lowByte(int value)
{
    return static_cast<BYTE>(value & 0xFF);
}

// Holds just the two defaults that differ between the three fonts; loadFont itself supplies the
// rest.
struct FontDefaults {
    int pointSize;
    int height;
};

// Sets every font field it names, either from the section or to a fixed zero. The zeroed fields
// have no key and saveFont does not write them, so a nonzero value there is lost over a save and a
// load.
void loadFont(const char* section, FontDefaults defaults, CLogFont& font)
{
    using blotara::profileInt;
    font.m_color =
        RGB(lowByte(profileInt(section, "FONT_RED", 0)), lowByte(profileInt(section, "FONT_GREEN", 0)),
            lowByte(profileInt(section, "FONT_BLUE", 0)));
    font.m_pointSize = profileInt(section, "FONT_PTSIZE", defaults.pointSize);
    font.lfHeight = profileInt(section, "FONT_HEIGHT", defaults.height);
    font.lfWidth = 0;
    font.lfEscapement = 0;
    font.lfOrientation = 0;
    font.lfWeight = profileInt(section, "FONT_WEIGHT", 400);
    font.lfItalic = lowByte(profileInt(section, "FONT_ITALIC", 0));
    font.lfUnderline = lowByte(profileInt(section, "FONT_UNDERLINE", 0));
    font.lfStrikeOut = lowByte(profileInt(section, "FONT_STRIKEOUT", 0));
    font.lfCharSet = 0;
    font.lfOutPrecision = 0;
    font.lfClipPrecision = 0;
    font.lfQuality = 0;
    font.lfPitchAndFamily = 0;
    std::string face = blotara::profileString(section, "FONT_FACENAME", kDefaultFace);
    // Catches a face name that comes back empty despite the default passed above.
    if (face.empty())
        face = kDefaultFace;
    // The record holds 31 characters and the terminator; a longer stored name is cut.
    const std::size_t n = std::min(face.size(), sizeof font.lfFaceName - 1);
    std::memcpy(font.lfFaceName, face.data(), n);
    // Since n is at most one less than the array size, at least one zero always follows the name.
    // Clearing the whole tail also removes the rest of a longer name when the caller reuses the
    // font, as LoadAll does.
    std::memset(font.lfFaceName + n, 0, sizeof font.lfFaceName - n);
}

// Counterpart of loadFont. The colour is split into the three keys from which loadFont puts it
// together again.
void saveFont(const char* section, const CLogFont& font)
{
    using blotara::writeProfileInt;
    writeProfileInt(section, "FONT_RED", GetRValue(font.m_color));
    writeProfileInt(section, "FONT_GREEN", GetGValue(font.m_color));
    writeProfileInt(section, "FONT_BLUE", GetBValue(font.m_color));
    writeProfileInt(section, "FONT_PTSIZE", font.m_pointSize);
    writeProfileInt(section, "FONT_HEIGHT", font.lfHeight);
    writeProfileInt(section, "FONT_WEIGHT", font.lfWeight);
    writeProfileInt(section, "FONT_ITALIC", font.lfItalic);
    writeProfileInt(section, "FONT_UNDERLINE", font.lfUnderline);
    writeProfileInt(section, "FONT_STRIKEOUT", font.lfStrikeOut);
    // The bounded length keeps the read inside the array even if the name fills it without a
    // terminator.
    const std::size_t n = strnlen(font.lfFaceName, sizeof font.lfFaceName);
    blotara::writeProfileString(section, "FONT_FACENAME", std::string(font.lfFaceName, n));
}

// Point size, then height. In a Windows font record a negative height measures the characters and
// a positive one the cell, so the sign matters when these are changed.
constexpr FontDefaults kReportFontDefaults{100, -20};
constexpr FontDefaults kTextFontDefaults{100, 10};
constexpr FontDefaults kObjectFontDefaults{80, -20};

} // namespace

// Reads the whole profile, then derives the report options and publishes values outside the
// record: the draw object defaults, the grid-column switch and the background methods. Creating
// another record therefore overwrites those shared settings with what the profile holds at that
// moment.
CPreferences::CPreferences()
{
    // Has to come first, because each step below works from the members it fills.
    LoadAll();
    ApplyObjectDefaults();
    deriveAreaOptions();
    deriveVolumeOptions();
    // Index 0 takes the user type and index 1 the spot finder type. The Save functions and Assign
    // change the members alone and do not repeat this step.
    GetBgCorrectionSettings(0).method = m_userBgType;
    GetBgCorrectionSettings(1).method = m_spotFinderBgType;
}

// Refreshes the raw members from the profile. Apart from the grid-column switch it leaves the
// derived report options and the draw object defaults alone, so the constructor brings those up to
// date afterwards.
void CPreferences::LoadAll()
{
    LoadUseGridColumn();
    LoadUserBgCorrectionType();
    LoadSpotFinderBgCorrectionType();
    for (int v = 0; v < AreaCount; ++v)
        loadArea(AreaValue(v));
    for (int v = 0; v < VolumeCount; ++v)
        loadVolume(VolumeValue(v));
    for (int v = 0; v < ObjectCount; ++v)
        loadObject(ObjectValue(v));
    LoadAreaDefaultTemplateFile();
    LoadVolumeDefaultTemplateFile();
    // A scratch font: the Load functions want somewhere to put the result, and each also stores it
    // in its own member.
    CLogFont font;
    LoadReportFont(font);
    LoadTextFont(font);
    LoadObjectFont(font);
    LoadMagicWandThreshold();
    LoadMagicWandXSize();
    LoadMagicWandYSize();
}

// Copies another record in memory without writing the profile. The source comes by value because
// the Exchange functions need a non-const reference, and the copy also makes assigning a record to
// itself harmless.
void CPreferences::Assign(CPreferences source)
{
    m_useGridColumn = source.m_useGridColumn;
    m_userBgType = source.m_userBgType;
    m_spotFinderBgType = source.m_spotFinderBgType;
    m_area = source.m_area;
    m_volume = source.m_volume;
    m_object = source.m_object;
    m_areaTemplate = source.m_areaTemplate;
    m_volumeTemplate = source.m_volumeTemplate;
    m_reportFont = source.m_reportFont;
    m_textFont = source.m_textFont;
    m_objectFont = source.m_objectFont;
    // The derived options are copied, not derived again, so changes the source received through
    // the Exchange functions are carried over too.
    ExchangeVolumeReportOptions(source.m_volumeOptions, 1);
    ExchangeAreaReportOptions(source.m_areaOptions, 1);
    // Must follow the copies of m_object, m_textFont and m_objectFont, since it publishes exactly
    // those to the draw object classes.
    ApplyObjectDefaults();
    m_magicThreshold = source.m_magicThreshold;
    m_magicXSize = source.m_magicXSize;
    m_magicYSize = source.m_magicYSize;
}

// An absent key reads as 1, so a new profile turns every column on. For the units, 1 means pixel.
int CPreferences::loadArea(AreaValue v)
{
    return m_area[v] = blotara::profileInt(kPrefAreaSection, kAreaKeys[v], 1);
}

// Updates the profile and the raw value together. m_areaOptions keeps its old state until it is
// derived again or replaced through ExchangeAreaReportOptions.
void CPreferences::saveArea(AreaValue v, int value)
{
    blotara::writeProfileInt(kPrefAreaSection, kAreaKeys[v], value);
    m_area[v] = value;
}

// For VolumePrintFormat this answers ResultsOnly, but the stored number is not the switch value:
// stored 2 means 1 and stored 1 means 0, as deriveVolumeOptions shows.
CVolumeReportOptions::Switch CPreferences::VolumeSwitch(VolumeValue v)
{
    return kVolumeFields[v];
}

// The default 1 turns a column on, while for the print format it means that results-only is off.
int CPreferences::loadVolume(VolumeValue v)
{
    return m_volume[v] = blotara::profileInt(kPrefVolumeSection, kVolumeKeys[v], 1);
}

void CPreferences::saveVolume(VolumeValue v, int value)
{
    blotara::writeProfileInt(kPrefVolumeSection, kVolumeKeys[v], value);
    m_volume[v] = value;
}

// Each attribute has its own default in the key list, so without stored values a grid gets 3 rows
// and 3 columns.
int CPreferences::loadObject(ObjectValue v)
{
    return m_object[v] = blotara::profileInt(kPrefObjectSection, kObjectKeys[v], kObjectDefaults[v]);
}

// New draw objects do not follow the saved value until ApplyObjectDefaults runs.
void CPreferences::saveObject(ObjectValue v, int value)
{
    blotara::writeProfileInt(kPrefObjectSection, kObjectKeys[v], value);
    m_object[v] = value;
}

int CPreferences::LoadUseGridColumn()
{
    m_useGridColumn = blotara::profileInt(kPrefSection, kGridColumnKey, 1);
    followGridColumn();
    return m_useGridColumn;
}

void CPreferences::SaveUseGridColumn(int value)
{
    blotara::writeProfileInt(kPrefSection, kGridColumnKey, value);
    m_useGridColumn = value;
    followGridColumn();
}

// Sets the switch in this record's options and in the program's current ones. The program keeps a
// single value, so the record that loaded or saved last decides it.
void CPreferences::followGridColumn()
{
    // Grids are numbered in the program-wide order: it is the stored preference's from the first
    // reading on, so a grid's cells come out in one order whether or not a report was printed.
    m_volumeOptions.set(CVolumeReportOptions::GridColumn, m_useGridColumn);
    GetVolumeReportOptions().set(CVolumeReportOptions::GridColumn, m_useGridColumn);
}

int CPreferences::LoadUserBgCorrectionType()
{
    return m_userBgType = blotara::profileInt(kPrefBgSection, kUserBgKey, 0);
}

void CPreferences::SaveUserBgCorrectionType(int value)
{
    blotara::writeProfileInt(kPrefBgSection, kUserBgKey, value);
    m_userBgType = value;
}

int CPreferences::LoadSpotFinderBgCorrectionType()
{
    return m_spotFinderBgType = blotara::profileInt(kPrefBgSection, kSpotFinderBgKey, 0);
}

void CPreferences::SaveSpotFinderBgCorrectionType(int value)
{
    blotara::writeProfileInt(kPrefBgSection, kSpotFinderBgKey, value);
    m_spotFinderBgType = value;
}

// The number counts thousandths: the default 100 leaves ExchangeMagicWand as 0.1.
int CPreferences::LoadMagicWandThreshold()
{
    return m_magicThreshold = blotara::profileInt(kPrefMagicWandSection, "MAGIC_WAND_THRESHOLD", 100);
}

int CPreferences::LoadMagicWandXSize()
{
    return m_magicXSize = blotara::profileInt(kPrefMagicWandSection, "MAGIC_WAND_XSIZE", 100);
}

int CPreferences::LoadMagicWandYSize()
{
    return m_magicYSize = blotara::profileInt(kPrefMagicWandSection, "MAGIC_WAND_YSIZE", 100);
}

// An absent key gives an empty path.
std::string CPreferences::LoadAreaDefaultTemplateFile()
{
    return m_areaTemplate = blotara::profileString(kPrefAreaTemplateSection, kTemplateKeyArea, "");
}

void CPreferences::SaveAreaDefaultTemplateFile(const std::string& path)
{
    blotara::writeProfileString(kPrefAreaTemplateSection, kTemplateKeyArea, path);
    m_areaTemplate = path;
}

std::string CPreferences::LoadVolumeDefaultTemplateFile()
{
    return m_volumeTemplate = blotara::profileString(kPrefVolumeTemplateSection, kTemplateKeyVolume, "");
}

void CPreferences::SaveVolumeDefaultTemplateFile(const std::string& path)
{
    blotara::writeProfileString(kPrefVolumeTemplateSection, kTemplateKeyVolume, path);
    m_volumeTemplate = path;
}

// Fills the caller's font and the member with the same values, so whatever the caller's font held
// before is overwritten.
void CPreferences::LoadReportFont(CLogFont& font)
{
    loadFont(kPrefReportFontSection, kReportFontDefaults, font);
    m_reportFont = font;
}

void CPreferences::LoadTextFont(CLogFont& font)
{
    loadFont(kPrefTextFontSection, kTextFontDefaults, font);
    m_textFont = font;
}

void CPreferences::LoadObjectFont(CLogFont& font)
{
    loadFont(kPrefObjectFontSection, kObjectFontDefaults, font);
    m_objectFont = font;
}

void CPreferences::SaveReportFont(const CLogFont& font)
{
    saveFont(kPrefReportFontSection, font);
    m_reportFont = font;
}

void CPreferences::SaveTextFont(const CLogFont& font)
{
    saveFont(kPrefTextFontSection, font);
    m_textFont = font;
}

void CPreferences::SaveObjectFont(const CLogFont& font)
{
    saveFont(kPrefObjectFontSection, font);
    m_objectFont = font;
}

// Turns the raw area values into report options without changing the record.
void CPreferences::GetAreaReportColumns(CAreaReportOptions& options) const
{
    // One index serves both enumerations, so the switches and the area values must keep the same
    // order from UserName to Separation. A column added to one needs the same place in the other.
    for (int field = CAreaReportOptions::UserName; field <= CAreaReportOptions::Separation; ++field)
        options.set(CAreaReportOptions::Switch(field), m_area[field]);
    // Units and print format are codes, not plain switches, and need converting. An absent units
    // key reads as 1 and becomes report code 0, pixel.
    options.set(CAreaReportOptions::Units, areaUnitsCode(m_area[AreaUnits]));
    // Any nonzero format turns results-only on, including the default 1. The volume report
    // differs: there 1 turns it off.
    options.set(CAreaReportOptions::ResultsOnly, m_area[AreaPrintFormat] != 0 ? 1 : 0);
}

void CPreferences::deriveAreaOptions()
{
    GetAreaReportColumns(m_areaOptions);
}

void CPreferences::deriveVolumeOptions()
{
    // The print format is left out because its raw number would end up in ResultsOnly, where a
    // stored 1 would switch on what it should switch off.
    for (int v = 0; v < VolumeCount; ++v)
        if (v != VolumePrintFormat)
            m_volumeOptions.set(kVolumeFields[v], m_volume[v]);
    // The grid column has its own key outside the volume list, so the loop does not reach it.
    m_volumeOptions.set(CVolumeReportOptions::GridColumn, m_useGridColumn);
    // Only the two print formats the dialog offers change the flag; any other keeps it.
    if (m_volume[VolumePrintFormat] == 2)
        m_volumeOptions.set(CVolumeReportOptions::ResultsOnly, 1);
    else if (m_volume[VolumePrintFormat] == 1)
        m_volumeOptions.set(CVolumeReportOptions::ResultsOnly, 0);
}

// A nonzero toRecord copies the caller's options into the record; zero copies them out. The raw
// values in m_area stay as they are, so deriving again would replace options set here.
void CPreferences::ExchangeAreaReportOptions(CAreaReportOptions& options, int toRecord)
{
    if (toRecord)
        m_areaOptions = options;
    else
        options = m_areaOptions;
}

// Same direction rule as for the area options. m_volume and the profile are not touched, so raw
// values and options may differ afterwards.
void CPreferences::ExchangeVolumeReportOptions(CVolumeReportOptions& options, int toRecord)
{
    if (toRecord)
        m_volumeOptions.assign(options);
    else
        options.assign(m_volumeOptions);
}

// Converts between the caller's fractional threshold and the whole thousandths the record keeps.
// Setting values changes the members only, not the profile.
void CPreferences::ExchangeMagicWand(double& threshold, std::int32_t& width, std::int32_t& height,
                                     int toRecord)
{
    if (toRecord) {
        // The cast drops the fraction: 0.1257 becomes 125 and later reads back as 0.125. The
        // product must fit in 32 bits, as C++ leaves a larger conversion undefined.
        m_magicThreshold = static_cast<std::int32_t>(threshold * 1000);
        m_magicXSize = width;
        m_magicYSize = height;
    } else {
        threshold = m_magicThreshold * 0.001;
        width = m_magicXSize;
        height = m_magicYSize;
    }
}

// Const for the record, yet it changes defaults held by the draw object classes for the whole
// program. The record that calls it last sets them.
void CPreferences::ApplyObjectDefaults() const
{
    // Only the low byte of each stored component counts, so 256 gives 0. The list defaults give
    // RGB(255, 1, 1).
    MDrawObject::setDefaultPenColor(RGB(lowByte(m_object[ObjectPenColorRed]),
                                        lowByte(m_object[ObjectPenColorGreen]),
                                        lowByte(m_object[ObjectPenColorBlue])));
    MText::setDefaultFont(&m_textFont);
    MDrawObjectExt::setDefaultLabelFont(&m_objectFont);
    MDrawObject::setDefaultPenSize(m_object[ObjectPenSize]);
    MDrawObject::setDefaultLineWidth(m_object[ObjectLineWidth]);
    MGrid::setDefaultRows(m_object[ObjectGridRow]);
    MGrid::setDefaultColumns(m_object[ObjectGridColumn]);
    MDrawObject::setDefaultShowName(m_object[ObjectShowName]);
    MDrawObject::setDefaultShowComment(m_object[ObjectShowComment]);
    // Stored positions are narrowed to 0, 1 or 2 here, while m_object keeps the number as it was
    // read.
    MDrawObject::setDefaultNamePosition(labelPosition(m_object[ObjectNamePosition]));
    MDrawObject::setDefaultCommentPosition(labelPosition(m_object[ObjectCommentPosition]));
}
