// settings/PreferenceKeys.h -- the profile keys of the preferences record, one list per section, in
// the order the record stores them. Each list is expanded once for the record's members and once
// for the key names, so the two cannot drift apart.
#pragma once

// Area report: X(name, key) for values the program saves, R(name, key) for the one it only reads.
#define BLOTARA_AREA_REPORT_KEYS(X, R)                                                                       \
    X(UserName, "AREA_RPT_USER_NAME")                                                                        \
    X(GraphName, "AREA_RPT_GRAPH_NAME")                                                                      \
    X(ImageName, "AREA_RPT_IMAGE_NAME")                                                                      \
    X(ImageComment, "AREA_RPT_IMAGE_COMMENT")                                                                \
    X(PresentTimeDate, "AREA_RPT_PRESENT_TIME_DATE")                                                         \
    X(ScanTimeDate, "AREA_RPT_SCAN_TIME_DATE")                                                               \
    X(PrepTimeDate, "AREA_RPT_PREP_TIME_DATE")                                                               \
    X(PeakNumber, "AREA_RPT_PEAK_NUMBER")                                                                    \
    X(Area, "AREA_RPT_AREA")                                                                                 \
    X(Height, "AREA_RPT_HEIGHT")                                                                             \
    X(Percent, "AREA_RPT_PERCENT")                                                                           \
    R(Variance, "AREA_RPT_VARIANCE")                                                                         \
    X(Start, "AREA_RPT_START")                                                                               \
    X(Apex, "AREA_RPT_APEX")                                                                                 \
    X(End, "AREA_RPT_END")                                                                                   \
    X(Separation, "AREA_RPT_SEPARATION")                                                                     \
    X(Units, "AREA_RPT_UNITS")                                                                               \
    X(PrintFormat, "AREA_RPT_PRINT_FORMAT")

// Volume report: X(name, key, switch of CVolumeReportOptions the value feeds).
#define BLOTARA_VOLUME_REPORT_KEYS(X)                                                                        \
    X(UserName, "VOLUME_RPT_USER_NAME", UserName)                                                            \
    X(ImageName, "VOLUME_RPT_IMAGE_NAME", ImageName)                                                         \
    X(ImageComment, "VOLUME_RPT_IMAGE_COMMENT", ImageComment)                                                \
    X(PresentTimeDate, "VOLUME_RPT_PRESENT_TIME_DATE", PresentTimeDate)                                      \
    X(ScanTimeDate, "VOLUME_RPT_SCAN_TIME_DATE", ScanTimeDate)                                               \
    X(PrepTimeDate, "VOLUME_RPT_PREP_TIME_DATE", PrepTimeDate)                                               \
    X(ObjectName, "VOLUME_RPT_OBJECT_NAME", ObjectName)                                                      \
    X(Volume, "VOLUME_RPT_VOLUME", Volume)                                                                   \
    X(Percent, "VOLUME_RPT_PERCENT", Percent)                                                                \
    X(BgValue, "VOLUME_RPT_BG_VALUE", BgValue)                                                               \
    X(BgType, "VOLUME_RPT_BG_TYPE", BgType)                                                                  \
    X(Average, "VOLUME_RPT_AVERAGE", Average)                                                                \
    X(StandardDeviation, "VOLUME_RPT_STANDARD_DEVIATION", StandardDeviation)                                 \
    X(Sum, "VOLUME_RPT_SUM", Sum)                                                                            \
    X(Median, "VOLUME_RPT_MEDIAN", Median)                                                                   \
    X(Area, "VOLUME_RPT_AREA", Area)                                                                         \
    X(MaxValue, "VOLUME_RPT_MAX_VALUE", MaxValue)                                                            \
    X(MaxPosition, "VOLUME_RPT_MAX_POSITION", MaxPosition)                                                   \
    X(MinValue, "VOLUME_RPT_MIN_VALUE", MinValue)                                                            \
    X(MinPosition, "VOLUME_RPT_MIN_POSITION", MinPosition)                                                   \
    X(Centroid, "VOLUME_RPT_CENTROID", Centroid)                                                             \
    X(Perimeter, "VOLUME_RPT_PERIMETER", Perimeter)                                                          \
    X(WidthHeight, "VOLUME_RPT_WIDTH_HEIGHT", WidthHeight)                                                   \
    X(Comment, "VOLUME_RPT_COMMENT", Comment)                                                                \
    X(PixelsAboveBg, "VOLUME_RPT_PIX_ABOVE_BG", PixelsAboveBg)                                               \
    X(SumAboveBg, "VOLUME_RPT_SUM_ABOVE_BG", SumAboveBg)                                                     \
    X(PrintFormat, "VOLUME_RPT_PRINT_FORMAT", ResultsOnly)

// Attributes of new draw objects: X(name, key, default).
#define BLOTARA_OBJECT_ATTR_KEYS(X)                                                                          \
    X(PenColorRed, "OBJ_ATTR_PEN_COLOR_RED", 255)                                                            \
    X(PenColorGreen, "OBJ_ATTR_PEN_COLOR_GREEN", 1)                                                          \
    X(PenColorBlue, "OBJ_ATTR_PEN_COLOR_BLUE", 1)                                                            \
    X(PenSize, "OBJ_ATTR_PEN_SIZE", 1)                                                                       \
    X(LineWidth, "OBJ_ATTR_LINE_WIDTH", 1)                                                                   \
    X(GridRow, "OBJ_ATTR_GRID_ROW", 3)                                                                       \
    X(GridColumn, "OBJ_ATTR_GRID_COLUMN", 3)                                                                 \
    X(ShowName, "OBJ_ATTR_SHOW_NAME", 1)                                                                     \
    X(ShowComment, "OBJ_ATTR_SHOW_COMMENT", 1)                                                               \
    X(NamePosition, "OBJ_ATTR_NAME_POSITION", 2)                                                             \
    X(CommentPosition, "OBJ_ATTR_COMMENT_POSITION", 0)
