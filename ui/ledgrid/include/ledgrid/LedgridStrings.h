// LedgridStrings.h -- the records box library's string table: settings combo box texts from 32000,
// records box texts from 32100.
#pragma once

#include <ui/Types.h>

namespace ledgrid {

inline constexpr UINT IDS_SPECIFY_NAME = 32000;
inline constexpr UINT IDS_STANDARD = 32001;
inline constexpr UINT IDS_SETTING_EXISTS = 32002;
inline constexpr UINT IDS_NAME_DIFFERS = 32003;
inline constexpr UINT IDS_BAD_DEFAULT_ID = 32004;
inline constexpr UINT IDS_BAD_DELETE_ID = 32005;
inline constexpr UINT IDS_NO_DIALOG = 32008;
inline constexpr UINT IDS_NO_SUBCLASS = 32009;
inline constexpr UINT IDS_NO_DELETE_ID = 32010;
inline constexpr UINT IDS_DELETE_SETTING = 32011;
inline constexpr UINT IDS_FILE_CORRUPTED = 32013;
inline constexpr UINT IDS_SETTINGS_NO_MEMORY = 32017;
inline constexpr UINT IDS_SAVE_NESTED = 32100;
inline constexpr UINT IDS_SAVE_FIRST = 32101;
inline constexpr UINT IDS_UNDO_CHANGES = 32103;
inline constexpr UINT IDS_NAME_EXISTS = 32105;
inline constexpr UINT IDS_NAME_NO_OVERWRITE = 32107;
inline constexpr UINT IDS_NAME_OVERWRITE = 32109;
inline constexpr UINT IDS_DELETE_RECORD = 32111;
inline constexpr UINT IDS_PARENT_CATALOG = 32112;
inline constexpr UINT IDS_RECORD_IN_USE = 32113;
inline constexpr UINT IDS_COPY_OF = 32114;
inline constexpr UINT IDS_COMMIT_NOW = 32200;
inline constexpr UINT IDS_SAVE_CHANGES = 32201;
/// Our own: refusals of names and values the settings line cannot hold.
inline constexpr UINT IDS_NAME_HAS_EQUALS = 32018;
inline constexpr UINT IDS_VALUE_HAS_BAR = 32019;

/// Registers the table (once; every box and settings combo box calls it).
void registerStrings();

} // namespace ledgrid
