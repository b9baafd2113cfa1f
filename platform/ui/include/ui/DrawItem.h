// DrawItem.h -- one item of an owner-drawn list as the window asks its owner to draw it.
#pragma once

#include <ui/Types.h>

class CDC;

struct DRAWITEMSTRUCT {
    UINT itemID = UINT(-1);
    UINT itemAction = 0;
    UINT itemState = 0;
    CDC* pDC = nullptr;
    RECT rcItem;
    RECT rcClient; // the whole list window, filled when item 0 is drawn entire
};
inline constexpr UINT ODA_DRAWENTIRE = 0x1;
inline constexpr UINT ODA_SELECT = 0x2;
inline constexpr UINT ODA_FOCUS = 0x4;
inline constexpr UINT ODS_SELECTED = 0x1;
