// quantwx/CObjectAttributesDlg.h -- "Object Attributes": the pen, band width, grid size and label
// switches that new draw objects get, kept in the user's preferences and in the draw objects'
// class defaults. Opening the dialog puts the stored values into the class defaults.
#pragma once

#include <corewx/ModalDialogs.h>
#include <ui/Types.h>

#include <cstdint>

class CPreferences;

/// Control IDs of template 139.
inline constexpr int IDC_ATTR_COLOR = 1013;
inline constexpr int IDC_ATTR_SAMPLE = 1060;
inline constexpr int IDC_ATTR_PEN_SIZE = 1014;
inline constexpr int IDC_ATTR_LINE_WIDTH = 1015;
inline constexpr int IDC_ATTR_GRID_ROWS = 1016;
inline constexpr int IDC_ATTR_GRID_COLUMNS = 1017;
inline constexpr int IDC_ATTR_SHOW_NAME = 1049;
inline constexpr int IDC_ATTR_SHOW_COMMENT = 1050;
inline constexpr int IDC_ATTR_NAME_POSITION = 1019;
inline constexpr int IDC_ATTR_COMMENT_POSITION = 1020;

class CObjectAttributesDlg : public CXModalDlg {
    DECLARE_DYNAMIC(CObjectAttributesDlg)
public:
    /// Reads and writes `preferences` (the program's record); the active window is the parent
    /// when `parent` is null.
    explicit CObjectAttributesDlg(CPreferences& preferences, wxWindow* parent = nullptr);

    static constexpr const char* kBadPenSize = "The pen size must be greater than %d and less than %d.";
    static constexpr const char* kBadLineWidth =
        "The line width must be integers greater than or equal to 0!";
    static constexpr const char* kBadGrid =
        "Row and column values must be integers greater than %d and less than %d!";

    // What the final data exchange reads from the four edits.
    int sizeText = 0;
    int rowsText = 0;
    int widthText = 0;
    int columnsText = 0;
    // The values last loaded or stored.
    COLORREF color = 0;
    std::int32_t penSize = 0;
    std::int32_t lineWidth = 0;
    std::int32_t gridRows = 0;
    std::int32_t gridColumns = 0;
    std::int32_t showName = 0;
    std::int32_t showComment = 0;
    std::int32_t colorChanged = 0;
    std::int32_t namePosition = 0; // 0 top, 1 center, 2 bottom
    std::int32_t commentPosition = 0;

    /// The colour being edited, shown in the sample.
    static COLORREF editColor;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    /// Stores each valid field in turn; the first refused one gets its stored value back and the
    /// dialog stays open with the fields before it stored.
    void OnOK() override;

private:
    void OnColor();
    void showSample();
    COLORREF storedColor();
    /// Puts `stored` back into the edit `id` after a refusal.
    void restore(int id, int stored);

    CPreferences& m_preferences;
};
