// settings/CPreferences.h -- the image program's user preferences: report header lines and columns,
// background methods, attributes of new draw objects, default templates, three fonts and the
// magic wand. Every value lives in the application profile and, while the program runs, here.
#pragma once

#include "settings/CAreaReportOptions.h"
#include "settings/PreferenceKeys.h"

#include <quant/CVolumeReportOptions.h>
#include <ui/LogFont.h>

#include <array>
#include <cstdint>
#include <string>

/// Profile sections of the record.
inline constexpr const char* kPrefSection = "Preferences";
inline constexpr const char* kPrefBgSection = "Preferences_BG_Correction";
inline constexpr const char* kPrefAreaSection = "Preferences_Area_Report";
inline constexpr const char* kPrefVolumeSection = "Preferences_Volume_Report";
inline constexpr const char* kPrefObjectSection = "Preferences_Obj_Attr";
inline constexpr const char* kPrefMagicWandSection = "Preferences_Magic_Wand";
inline constexpr const char* kPrefAreaTemplateSection = "Preferences_Area_Def_Tmpl";
inline constexpr const char* kPrefVolumeTemplateSection = "Preferences_Volume_Def_Tmpl";
inline constexpr const char* kPrefReportFontSection = "Preferences_Report_Font";
inline constexpr const char* kPrefTextFontSection = "Preferences_Text_Font";
inline constexpr const char* kPrefObjectFontSection = "Preferences_Object_Font";

class CPreferences {
public:
    // The stored values, by section: AreaUserName ..., VolumeUserName ..., ObjectPenColorRed ...
#define BLOTARA_PREF_AREA_ENUM(name, ...) Area##name,
#define BLOTARA_PREF_VOLUME_ENUM(name, ...) Volume##name,
#define BLOTARA_PREF_OBJECT_ENUM(name, ...) Object##name,
    enum AreaValue : int {
        BLOTARA_AREA_REPORT_KEYS(BLOTARA_PREF_AREA_ENUM, BLOTARA_PREF_AREA_ENUM) AreaCount
    };
    enum VolumeValue : int { BLOTARA_VOLUME_REPORT_KEYS(BLOTARA_PREF_VOLUME_ENUM) VolumeCount };
    enum ObjectValue : int { BLOTARA_OBJECT_ATTR_KEYS(BLOTARA_PREF_OBJECT_ENUM) ObjectCount };
#undef BLOTARA_PREF_AREA_ENUM
#undef BLOTARA_PREF_VOLUME_ENUM
#undef BLOTARA_PREF_OBJECT_ENUM

    /// Reads the whole record from the profile, pushes the object defaults into the draw objects,
    /// derives the report options and publishes the two background methods.
    CPreferences();
    /// A copy of every member, derived options included; reads nothing and pushes nothing.
    explicit CPreferences(const CPreferences* other) : CPreferences(*other) { }
    CPreferences(const CPreferences&) = default;
    CPreferences& operator=(const CPreferences&) = default;

    /// Takes every value of `source` (its derived options as they are) and pushes the object
    /// defaults; the profile is not read and the background methods are not republished.
    void Assign(CPreferences source);
    /// Reads every key once, each with its default.
    void LoadAll();

    // One Load per key: reads the profile (every call), keeps the value and returns it. One Save
    // per key the program writes: writes the profile at once, then keeps the value.
#define BLOTARA_PREF_AREA_LOAD(name, key)                                                                    \
    int LoadAreaReport##name()                                                                               \
    {                                                                                                        \
        return loadArea(Area##name);                                                                         \
    }
#define BLOTARA_PREF_AREA_SAVE(name, key)                                                                    \
    BLOTARA_PREF_AREA_LOAD(name, key)                                                                        \
    void SaveAreaReport##name(int value)                                                                     \
    {                                                                                                        \
        saveArea(Area##name, value);                                                                         \
    }
    BLOTARA_AREA_REPORT_KEYS(BLOTARA_PREF_AREA_SAVE, BLOTARA_PREF_AREA_LOAD)
#undef BLOTARA_PREF_AREA_SAVE
#undef BLOTARA_PREF_AREA_LOAD
#define BLOTARA_PREF_VOLUME(name, key, field)                                                                \
    int LoadVolumeReport##name()                                                                             \
    {                                                                                                        \
        return loadVolume(Volume##name);                                                                     \
    }                                                                                                        \
    void SaveVolumeReport##name(int value)                                                                   \
    {                                                                                                        \
        saveVolume(Volume##name, value);                                                                     \
    }
    BLOTARA_VOLUME_REPORT_KEYS(BLOTARA_PREF_VOLUME)
#undef BLOTARA_PREF_VOLUME
    /// The same by value, for code that walks every volume-report key.
    int LoadVolumeValue(VolumeValue v)
    {
        return loadVolume(v);
    }
    void SaveVolumeValue(VolumeValue v, int value)
    {
        saveVolume(v, value);
    }
    /// The switch of the volume report options a stored value feeds (results-only for the print
    /// format, whose values 2 and 1 stand for on and off).
    static CVolumeReportOptions::Switch VolumeSwitch(VolumeValue v);
#define BLOTARA_PREF_OBJECT(name, key, fallback)                                                             \
    int LoadObjectAttr##name()                                                                               \
    {                                                                                                        \
        return loadObject(Object##name);                                                                     \
    }                                                                                                        \
    void SaveObjectAttr##name(int value)                                                                     \
    {                                                                                                        \
        saveObject(Object##name, value);                                                                     \
    }
    BLOTARA_OBJECT_ATTR_KEYS(BLOTARA_PREF_OBJECT)
#undef BLOTARA_PREF_OBJECT

    /// Loading and saving the grid-column preference also set the grid-column switch of the
    /// derived volume options and of the program-wide ones (GetVolumeReportOptions).
    int LoadUseGridColumn();
    void SaveUseGridColumn(int value);
    int LoadUserBgCorrectionType();
    void SaveUserBgCorrectionType(int value);
    int LoadSpotFinderBgCorrectionType();
    void SaveSpotFinderBgCorrectionType(int value);
    // Nothing in the program writes the magic wand's values.
    int LoadMagicWandThreshold();
    int LoadMagicWandXSize();
    int LoadMagicWandYSize();

    std::string LoadAreaDefaultTemplateFile();
    void SaveAreaDefaultTemplateFile(const std::string& path);
    std::string LoadVolumeDefaultTemplateFile();
    void SaveVolumeDefaultTemplateFile(const std::string& path);

    /// Fill `font` from the profile (and keep it).
    void LoadReportFont(CLogFont& font);
    void LoadTextFont(CLogFont& font);
    void LoadObjectFont(CLogFont& font);
    /// Write colour, point size, height, weight, style flags and face; keep the whole font.
    void SaveReportFont(const CLogFont& font);
    void SaveTextFont(const CLogFont& font);
    void SaveObjectFont(const CLogFont& font);

    /// All 18 area fields from the stored values (not from the derived options).
    void GetAreaReportColumns(CAreaReportOptions& options) const;
    /// Non-zero `toRecord`: the caller's options replace the derived ones; 0: the other way.
    void ExchangeAreaReportOptions(CAreaReportOptions& options, int toRecord);
    void ExchangeVolumeReportOptions(CVolumeReportOptions& options, int toRecord);
    /// With 0 the dialog gets the threshold as a fraction and the region size; non-zero stores
    /// the dialog's threshold in thousandths (truncated) and its region size. No profile access.
    void ExchangeMagicWand(double& threshold, std::int32_t& width, std::int32_t& height, int toRecord);
    template <class Dialog>
    void ExchangeMagicWand(Dialog& dialog, int toRecord)
    {
        ExchangeMagicWand(dialog.m_threshold, dialog.m_width, dialog.m_height, toRecord);
    }
    /// Pen colour, fonts, pen size, line width, grid size, label switches and positions into the
    /// draw objects' class defaults.
    void ApplyObjectDefaults() const;

    // What the record holds now.
    std::int32_t areaValue(AreaValue v) const
    {
        return m_area[v];
    }
    std::int32_t volumeValue(VolumeValue v) const
    {
        return m_volume[v];
    }
    std::int32_t objectValue(ObjectValue v) const
    {
        return m_object[v];
    }
    std::int32_t useGridColumn() const
    {
        return m_useGridColumn;
    }
    std::int32_t userBgCorrectionType() const
    {
        return m_userBgType;
    }
    std::int32_t spotFinderBgCorrectionType() const
    {
        return m_spotFinderBgType;
    }
    const CAreaReportOptions& areaOptions() const
    {
        return m_areaOptions;
    }
    const CVolumeReportOptions& volumeOptions() const
    {
        return m_volumeOptions;
    }
    const std::string& areaTemplateFile() const
    {
        return m_areaTemplate;
    }
    const std::string& volumeTemplateFile() const
    {
        return m_volumeTemplate;
    }
    const CLogFont& reportFont() const
    {
        return m_reportFont;
    }
    const CLogFont& textFont() const
    {
        return m_textFont;
    }
    const CLogFont& objectFont() const
    {
        return m_objectFont;
    }
    std::int32_t magicWandThreshold() const
    {
        return m_magicThreshold;
    }
    std::int32_t magicWandXSize() const
    {
        return m_magicXSize;
    }
    std::int32_t magicWandYSize() const
    {
        return m_magicYSize;
    }

private:
    int loadArea(AreaValue v);
    void saveArea(AreaValue v, int value);
    int loadVolume(VolumeValue v);
    void saveVolume(VolumeValue v, int value);
    int loadObject(ObjectValue v);
    void saveObject(ObjectValue v, int value);
    void deriveAreaOptions();
    void deriveVolumeOptions();
    /// The record's and the program-wide report options take the grid-column preference.
    void followGridColumn();

    std::int32_t m_useGridColumn = 1;
    std::int32_t m_userBgType = 0;
    std::int32_t m_spotFinderBgType = 0;
    CAreaReportOptions m_areaOptions;
    CVolumeReportOptions m_volumeOptions;
    std::array<std::int32_t, AreaCount> m_area{};
    std::array<std::int32_t, VolumeCount> m_volume{};
    std::array<std::int32_t, ObjectCount> m_object{};
    std::string m_areaTemplate;
    std::string m_volumeTemplate;
    CLogFont m_reportFont;
    CLogFont m_textFont;
    CLogFont m_objectFont;
    std::int32_t m_magicThreshold = 100;
    std::int32_t m_magicXSize = 100;
    std::int32_t m_magicYSize = 100;
};
