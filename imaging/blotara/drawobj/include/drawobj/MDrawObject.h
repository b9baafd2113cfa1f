// drawobj/MDrawObject.h -- the base of every draw object: name and comment, pens, restriction
// flags, the placement of the object's own coordinates in the image, the owner told of its
// events, and the first part of every object record.
#pragma once

#include <core/Notifier.h>
#include <ui/DC.h>
#include <ui/Object.h>
#include <ui/Types.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

class ObjectView;
namespace drawobj {
class ObjectReader;
class ObjectWriter;
} // namespace drawobj

/// The points an object is defined by, in its own coordinates; the object owns them.
using PointList = std::vector<CPoint*>;

/// What unique naming needs of an object manager.
class ObjectNaming {
public:
    virtual ~ObjectNaming() = default;
    virtual int getNameCounter() const = 0;
    virtual void setNameCounter(int counter) = 0;
    /// Only the program's own manager checks names against its map.
    virtual bool isProgramManager() const = 0;
    virtual bool holdsName(const std::string& name) const = 0;
};

class MDrawObject : public CObject, public Notifier {
    DECLARE_DYNCREATE(MDrawObject)
public:
    // Restriction flags.
    static constexpr std::uint32_t kLocked = 0x80000000;
    static constexpr std::uint32_t kNoRemove = 0x10000000;
    static constexpr std::uint32_t kNoMoveX = 0x8000000;
    static constexpr std::uint32_t kNoMoveY = 0x4000000;
    static constexpr std::uint32_t kNoRotate = 0x200000;
    static constexpr std::uint32_t kNoHide = 0x100000;
    static constexpr std::uint32_t kNoPointX = 0x80000;
    static constexpr std::uint32_t kNoPointY = 0x40000;
    static constexpr std::uint32_t kNameLocked = 0x20000;

    /// Half the side of a handle square before the pen and the display scale are counted.
    static constexpr int kHandleSize = 4;
    /// Rotations smaller than this (radians) are ignored.
    static constexpr double kMinRotation = 3.1415926 / 180.0;

    MDrawObject();
    MDrawObject(const MDrawObject& source);
    MDrawObject& operator=(const MDrawObject&) = delete;
    ~MDrawObject() override;

    /// A new copy of `source` of its own class; null for null and for types without a copy.
    static std::unique_ptr<MDrawObject> clone(const MDrawObject* source);
    static std::unique_ptr<MDrawObject> cloneIfDrawObject(CObject* source);

    virtual void Serialize(drawobj::ObjectWriter& ar) const;
    virtual void Serialize(drawobj::ObjectReader& ar);

    virtual BOOL makeUniqueName(std::string& name, ObjectNaming* manager, BOOL advance);
    virtual void getBoundingRect(CRect& rect);
    virtual void getInvalidRect(CRect& rect);
    /// The defining points in the object's own coordinates (empty for a bare object).
    virtual PointList getPoints();
    virtual int getType() const { return 0; }
    using Notifier::draw;
    virtual void draw(CDC* dc, BOOL selected, int dragOutline);
    virtual void drawName(CDC* dc, BOOL selected);
    virtual void drawComment(CDC* dc, BOOL selected);
    virtual void drawPivot(CDC* dc);
    virtual BOOL hitTest(CPoint point);
    virtual BOOL isInsideRect(const CRect& rect);
    virtual BOOL intersectsRect(const CRect& rect, BOOL honourState);
    virtual BOOL setShowName(BOOL show);
    virtual BOOL getShowName() const { return m_showName; }
    virtual BOOL setShowComment(BOOL show);
    virtual BOOL getShowComment() const { return m_showComment; }
    virtual BOOL setNamePosition(int code);
    virtual int getNamePosition() const { return 5; }
    virtual BOOL setCommentPosition(int code);
    virtual int getCommentPosition() const { return 5; }
    virtual void releaseAutoNumber() { }
    virtual std::string assignAutoName(ObjectNaming* manager);
    virtual BOOL setVisible(BOOL visible);
    virtual void rotateDegreesAbout(double degrees, CPoint centre);
    virtual void rotateDegrees(double degrees);
    virtual void rotateRadiansAbout(double radians, CPoint centre);
    virtual void rotateRadians(double radians);
    virtual BOOL rotateByDrag(CPoint from, CPoint to);
    virtual void moveBy(CPoint from, CPoint to);
    virtual void dragTo(CPoint from, CPoint to);
    virtual BOOL insertAt(CPoint point);
    virtual BOOL removeAt(CPoint point);
    virtual std::string getTypeName() const { return {}; }
    virtual std::string getStampedName() const { return m_stampedName; }
    virtual std::string getGroupName() const { return m_groupName; }
    virtual void setGroupName(const std::string& name) { m_groupName = name; }
    virtual int getPointCount() { return static_cast<int>(getPoints().size()); }
    virtual std::string getName() const { return m_name; }
    virtual std::string getText() const { return m_text; }
    virtual int getLeft();
    virtual int getTop();
    virtual int getWidth();
    virtual int getHeight();
    virtual int getPenSize() const { return m_penSize; }
    virtual COLORREF getPenColor() const { return m_penColor; }
    virtual void getPivot(CPoint& pivot) const { pivot = m_pivot; }
    virtual int getRows() const { return m_rows; }
    virtual int getColumns() const { return m_columns; }
    virtual int getLineWidth() const { return m_lineWidth; }
    virtual BOOL setName(const std::string& name);
    virtual BOOL setText(const std::string& text);
    virtual void setLeft(int) { }
    virtual void setTop(int) { }
    virtual void setRight(int) { }
    virtual void setBottom(int) { }
    virtual void setPenSize(int size);
    virtual void setPenColor(COLORREF colour) { m_penColor = colour; }
    virtual void setRows(int rows) { m_rows = rows; }
    virtual void setColumns(int columns) { m_columns = columns; }
    virtual void setLineWidth(int width);
    virtual void setPivot(const CPoint* pivot);
    /// Whether the object is exported with its own part (groups keep the value); 0 here.
    virtual BOOL enableExport(int) { return 0; }
    /// Fills the flat export record: 240 bytes and 8 per point. False, with nothing written, when
    /// `record` is too small.
    virtual bool exportRecord(std::span<std::byte> record);
    virtual void stampName() { m_stampedName = m_name; }
    virtual void setMapper(ObjectView*) { }

    // The owner hears of selection, moves, size changes and data requests.
    int onSelect(int selected) override;
    int onMove(TXSTATE state, long x, long y) override;
    int onMove(TXSTATE state) override;
    Notifier* getData() override;
    using Notifier::remove;
    int remove() override;

    /// Sets the owner; the previous one is neither told nor deleted.
    int setOwner(Notifier* owner);
    Notifier* getOwner() const { return m_owner; }
    std::uint32_t getFlags() const { return m_flags; }
    void setFlags(std::uint32_t flags) { m_flags = flags; }
    BOOL isVisible() const { return m_visible; }
    BOOL isLocked() const { return (m_flags & kLocked) != 0; }
    CPoint* getGrabbedPoint() const { return m_grabbedPoint; }
    /// 1 moves the whole object on a drag; grids use 0 to bend their lines.
    void setWholeObjectMode(int mode) { m_wholeObjectMode = mode; }
    int getWholeObjectMode() const { return m_wholeObjectMode; }

    // Placement of the object's own coordinates in the image.
    CPoint localToImage(const CPoint& local) const;
    void imageToLocal(CPoint* grabbed, CPoint image) const;
    void translate(int dx, int dy);
    void movePoint(CPoint& point, int dx, int dy) const;
    void rotateAbout(double radians, CPoint centre);
    double getCosine() const { return m_cosine; }
    double getSine() const { return m_sine; }
    double getOffsetX() const { return m_offsetX; }
    double getOffsetY() const { return m_offsetY; }
    void setPlacement(double cosine, double sine, double offsetX, double offsetY);

    void handleRect(CRect& rect, int x, int y) const;
    void handleRect(CRect& rect, CPoint point) const { handleRect(rect, point.x, point.y); }
    BOOL hitSegment(CPoint end1, CPoint end2, CPoint point) const;
    static double angleBetween(CPoint p1, CPoint p2, CPoint centre);
    static int indexInArray(const CPoint* point, const PointList& array);
    static void offsetSegment(int x1, int y1, int x2, int y2, int distance, int& ox1, int& oy1, int& ox2,
                              int& oy2);
    static std::string makeObjectKey(const MDrawObject* object);
    static std::string nameFromKey(const std::string& key);
    /// `value` as exactly `width` zero-padded digits (the lowest ones when it has more); the buffer,
    /// or null when the value did not fit.
    static char* formatDigits(unsigned value, char* buffer, int width);
    /// The count modulo 1000 as exactly three digits.
    static std::string threeDigits(int count);

    // Class-wide defaults of new objects.
    static void setDefaultShowName(BOOL show);
    static void setDefaultShowComment(BOOL show);
    static void setDefaultPenColor(COLORREF colour);
    static void setDefaultPenSize(int size);
    static void setDefaultLineWidth(int width);
    static int setDefaultNamePosition(int code);
    static int setDefaultCommentPosition(int code);
    static void setDisplayScale(double scale);
    static BOOL defaultShowName();
    static BOOL defaultShowComment();
    static int defaultNamePosition();
    static int defaultCommentPosition();

protected:
    /// The pen size and band width that geometry and drawing use: a file may hold any value, but
    /// what is drawn and hit stays within what the setters allow.
    int pen() const { return std::clamp(m_penSize, 1, 9); }
    int band() const { return std::clamp(m_lineWidth, 0, 99); }
    /// The export record with `points` as its point list.
    bool writeExportRecord(std::span<std::byte> record, const PointList& points);
    /// The bounding rectangle as if visible and unrestricted.
    CRect unrestrictedBoundingRect();
    /// Grows `rect` to take in `point`; `first` starts it at the point.
    static void takeIn(CRect& rect, CPoint point, bool first);
    /// A zero width or height widened by one on each side.
    static void widenEmpty(CRect& rect);
    static void joinRect(CRect& rect, const CRect& other);

    Notifier* m_owner = nullptr;
    CPoint* m_grabbedPoint = nullptr;
    CPoint m_pivot;
    int m_wholeObjectMode = 1;
    BOOL m_showName;
    BOOL m_showComment;
    std::uint32_t m_flags = 0;
    BOOL m_visible = 1;
    std::string m_name = "DrawObject";
    std::string m_text;
    COLORREF m_penColor;
    int m_penSize;
    double m_cosine = 1.0;
    double m_sine = 0.0;
    double m_offsetX = 0.0;
    double m_offsetY = 0.0;
    int m_columns = 1;
    int m_rows = 1;
    int m_lineWidth;
    std::string m_stampedName;
    std::string m_groupName;
};
