// MainFrameCommand.h -- the command numbers of the main window, which its menus, tool bars and
// dialogs share; apart from the window, so that a dialog or a tool picture names a command without
// knowing the window.
#pragma once

/// Commands of the main window.
enum MainFrameCommand : int {
    ID_START_SCAN = 33002,
    ID_STOP_SCAN = 33003,
    ID_ACQUIRE_DATA = 33004,
    ID_DAC_PARAMETER = 33005,
    ID_CAPILLARY_DATA = 33006,
    ID_RAW_DATA = 33007,
    ID_SCL = 33008,
    ID_ADAQ_NODE = 33009,
    ID_BEAM_NODE = 33010,
    ID_CMON_NODE = 33011,
    ID_EPHV_NODE = 33012,
    ID_FLTR_NODE = 33013,
    ID_INTC_NODE = 33014,
    ID_SCAN_NODE = 33015,
    ID_TMPR_NODE = 33016,
    ID_ALL_NODES = 33017,
    ID_FLTR_BEAM_SHTR = 33032,
    ID_AUTO_FOCUS = 33033,
    ID_PDIO_NODE = 33040,
    ID_CURRENT = 33043,
    ID_CHANNEL_1 = 33034, ///< to 33037 for channel 4
    ID_AUTOSCALING = 33038,
    ID_FILE_NEW = 57600,
    ID_FILE_OPEN = 57601,
    ID_FILE_SAVE = 57603,
    ID_FILE_PRINT_SETUP = 57606,
    ID_APP_ABOUT = 57664,
    ID_HELP_FINDER = 57667,
    ID_CONTEXT_HELP = 57670,
    ID_NEXT_PANE = 59216,
    ID_PREV_PANE = 59217,
    ID_VIEW_TOOLBAR = 59392,
    ID_VIEW_STATUS_BAR = 59393,
};
