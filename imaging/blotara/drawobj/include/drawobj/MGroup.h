// drawobj/MGroup.h -- a draw object that owns other draw objects and moves, rotates, restyles,
// shows and hides them together.
#pragma once

#include "drawobj/MRect.h"

#include <memory>
#include <vector>

class MGroup : public MDrawObjectExt {
    DECLARE_DYNCREATE(MGroup)
public:
    using Members = std::vector<std::unique_ptr<MDrawObject>>;

    MGroup();
    /// Takes ownership of `members`, in their order; frame and extent follow at the first recompute.
    explicit MGroup(Members members);
    /// A deep copy: members that cannot be cloned are left out.
    MGroup(const MGroup& source);
    ~MGroup() override;

    void Serialize(drawobj::ObjectWriter& ar) const override;
    void Serialize(drawobj::ObjectReader& ar) override;

    void getBoundingRect(CRect& rect) override;
    void getInvalidRect(CRect& rect) override { rect = m_extent; }
    /// A group has no points of its own; its members are reached through `members`.
    PointList getPoints() override { return {}; }
    int getType() const override { return 1010; }
    using MDrawObject::draw;
    void draw(CDC* dc, BOOL selected, int dragOutline) override;
    void drawName(CDC* dc, BOOL selected) override;
    void drawComment(CDC* dc, BOOL selected) override;
    BOOL hitTest(CPoint point) override;
    BOOL setShowName(BOOL show) override;
    BOOL setShowComment(BOOL show) override;
    BOOL setNamePosition(int code) override;
    BOOL setCommentPosition(int code) override;
    std::string assignAutoName(ObjectNaming* manager) override;
    BOOL setVisible(BOOL visible) override;
    void rotateDegreesAbout(double degrees, CPoint centre) override;
    void rotateDegrees(double degrees) override;
    void rotateRadiansAbout(double radians, CPoint centre) override;
    void rotateRadians(double radians) override;
    BOOL rotateByDrag(CPoint from, CPoint to) override;
    void moveBy(CPoint from, CPoint to) override;
    void dragTo(CPoint from, CPoint to) override;
    std::string getTypeName() const override { return "Group"; }
    void setPenSize(int size) override;
    void setPenColor(COLORREF colour) override;
    /// Sets the members' widths; the group's own stays as it is.
    void setLineWidth(int width) override;
    void setPivot(const CPoint* pivot) override;
    BOOL enableExport(int flag) override;
    bool exportRecord(std::span<std::byte> record) override;
    void stampName() override;
    void setMapper(ObjectView* view) override;

    int onSelect(int selected) override;
    int onMove(TXSTATE state, long x, long y) override;
    int onMove(TXSTATE state) override;

    const Members& members() const { return m_members; }
    /// Frame, extent and labels from the members again.
    void recalcBounds();
    /// Appends a copy of every object that can be cloned.
    BOOL copyMembers(const std::vector<const MDrawObject*>& objects);
    /// Hands the members back to the caller; the group is left empty.
    Members releaseMembers();
    CRect getFrame() const { return m_frameRect; }

private:
    template <class F>
    void forEach(F&& f)
    {
        // The count is read once: a member that changes the list does not extend the loop.
        const std::size_t n = m_members.size();
        for (std::size_t i = 0; i < n && i < m_members.size(); ++i)
            f(*m_members[i]);
    }

    Members m_members;
    // The union of the members' boxes; stored in the file as a rectangle object.
    CRect m_frameRect;
    CRect m_extent;
    int m_exportEnabled = 0;
};
