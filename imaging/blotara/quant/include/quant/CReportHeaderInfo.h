// quant/CReportHeaderInfo.h -- the header block of a printed report: title, user, image, comment
// and dates, drawn in the area report's style or the volume report's.
#pragma once

#include "quant/CVolumeReportOptions.h"

#include <imag/ImgInfo.h>
#include <ui/Types.h>

#include <cstdint>
#include <ctime>
#include <string>

class CDC;
class ImgDoc;
class Img;

class CReportHeaderInfo {
public:
    /// From a document's image; a null document leaves the block empty and the switches off.
    explicit CReportHeaderInfo(ImgDoc* document);
    /// From the image an image view prints.
    explicit CReportHeaderInfo(Img* image);
    /// From an information block and an area-report options record (its first seven fields: user
    /// name, graph name, image name, image comment, present, scan and prep. time/date).
    template <class AreaOptions>
    CReportHeaderInfo(const ImgInfo& info, const AreaOptions& o) : m_info(info)
    {
        init();
        showUserName = o.showUserName;
        showGraphName = o.showGraphName;
        showImageName = o.showImageName;
        showImageComment = o.showImageComment;
        showPresentDateTime = o.showPresentTime;
        showScanDateTime = o.showScanTime;
        showPrepDateTime = o.showPrepTime;
    }

    /// The logged-on user's name; the image's Artist text when the system has none.
    std::string getUserName() const;
    ImgDoc* document() const { return m_document; }
    std::string getImageName() const { return m_info.fileName; }
    std::string getImageComment() const { return m_info.sampleInfo; }
    const std::string& getTitle() const { return m_title; }
    void setTitle(const std::string& title) { m_title = title; }
    /// The local time now as "YYYY:MM:DD hh:mm:ss".
    std::string getPresentDateTime() const;
    static std::string formatDateTime(const std::tm& t);
    std::string getScanDateTime() const { return m_info.dateTime; }
    /// PrepDate, a blank, PrepTime.
    std::string getPrepDateTime() const;
    static std::uint16_t countReturns(const std::string& text);

    /// The area style: title, then the switched-on lines; header end below the last line.
    void DrawAreaReportHeader(CDC* dc);
    /// The volume style. `rowCount` null: the title line first. Otherwise a "File/Range:" line with
    /// `fileRange` in place of the title, and the rows drawn (plus the comment's extra lines) and
    /// the block's height come back through `rowCount` and `blockHeight`.
    void DrawVolumeReportHeader(CDC* dc, CVolumeReportOptions options, int* rowCount, const char* fileRange,
                                int* blockHeight);

    /// Where the caller goes on drawing: x 0, y below the block.
    CPoint headerEnd;

    std::int32_t showUserName = 0;
    std::int32_t showImageName = 0;
    std::int32_t showImageComment = 0;
    std::int32_t showPresentDateTime = 0;
    std::int32_t showScanDateTime = 0;
    std::int32_t showPrepDateTime = 0;
    std::int32_t showGraphName = 0;

private:
    void init();
    ImgDoc* m_document = nullptr;
    ImgInfo m_info;
    std::string m_title;
};
