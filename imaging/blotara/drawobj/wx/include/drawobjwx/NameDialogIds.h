// drawobjwx/NameDialogIds.h -- the control IDs of the name and text templates, which the templates,
// the dialogs built from them and their tests share.
#pragma once

/// Control IDs of the name templates.
inline constexpr int IDC_NAME_EDIT = 2601;
inline constexpr int IDC_NAME_FONT = 2602;
inline constexpr int IDC_NAME_PROMPT = 2603;
inline constexpr int IDC_NAME_ORDER = 2802;
