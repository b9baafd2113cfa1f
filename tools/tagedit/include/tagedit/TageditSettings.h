// TageditSettings.h -- what the Tagedit program reads and keeps outside its documents: the edit
// permission, the folder it starts in and the main window's placement.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tagedit {

/// The registry keys of the suite and of the program's own per-user settings.
inline constexpr const char* kCorvexKey = "HKLM\\SOFTWARE\\Vantorel\\Corvex";
inline constexpr const char* kWindowKey = "HKCU\\Software\\Vantorel\\Tagedit\\Settings\\Window";

/// Whether Corvex.ini's bytes allow editing: the first non-empty line that begins with
/// "ALLOW EDIT" (any case) decides; its value (after blanks and an optional '=') beginning with N
/// or F refuses, anything else allows. No such line allows.
bool EditAllowedByIni(std::string_view bytes);

/// The edit permission: refused when "DataSystemPath" cannot be read from the suite's key;
/// otherwise decided by "Corvex.ini" in that folder (found without regard to case), allowed when
/// the file is missing, empty or unreadable.
bool DecideEditPermission();

/// The parent folder of a stored path: one trailing separator dropped, then cut at the last
/// backslash (else slash) when it stands above position 1; "D:\" gives "D:".
std::string ParentFolder(std::string_view path);

/// The folder the program starts in when no file is named: for the suite's key with
/// "\Instrument Control", with "\Tracedesk", then the key itself, the common parent of
/// "DefaultDataPath" and "AnalyzedDataPath" when they share one (without regard to case), else
/// "AnalyzedDataPath" when it is set. Host paths; nullopt when no key names one.
std::optional<std::string> StartFolder();

/// The main window's saved placement: used only when "Top", "Left", "Right" and "Bottom" are all
/// at least 1; the tree pane's width is "SplitWidth" when above 0 (`splitSaved`), else 200.
struct WindowPlacement {
    bool saved = false;
    int left = 0, top = 0, right = 0, bottom = 0;
    int splitWidth = 200;
    bool splitSaved = false;
};
WindowPlacement ReadWindowPlacement();
/// Stores the rectangle and the tree pane's width (a minimised window does not call this).
void SaveWindowPlacement(int left, int top, int right, int bottom, int splitWidth);

} // namespace tagedit
