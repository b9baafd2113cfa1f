// MDrawObjectExt.cpp -- the name and comment labels of draw objects and their record.
#include "drawobj/MDrawObjectExt.h"

#include "drawobj/ObjectArchive.h"

// Adds a name label and a comment label to draw objects and keeps them in step with the object.
// Whether a label shows is held by the label itself, so the base class's own show flags are kept
// at 0. Moves and drags change the object first and then place the labels again from its new
// bounds. Name and comment text reach the labels after the base class, and through it the owner,
// has accepted them.
IMPLEMENT_DYNCREATE(MDrawObjectExt, MDrawObject)
IMPLEMENT_DYNCREATE(MSingle, MDrawObjectExt)

namespace {

CLogFont& defaultLabelFont()
{
    static CLogFont font = MText::initialFont();
    return font;
}

void setupLabel(MTextLebel& label, BOOL visible, int position)
{
    label.setVisible(visible);
    label.setPosition(position);
    label.setPenColor(RGB(255, 0, 0));
    label.setFont(&defaultLabelFont());
}

/// Reads a label that the oldest files store as an object of its own and copies it in.
void readLabelObject(drawobj::ObjectReader& ar, MTextLebel& into)
{
    std::unique_ptr<MDrawObject> object = ar.object("MTextLebel");
    // Checked before the reference below is formed, since a stored object can be null.
    if (!object)
        ar.fail("a label record is null");
    into.assign(static_cast<MTextLebel&>(*object));
}

} // namespace

void MDrawObjectExt::setDefaultLabelFont(const CLogFont* font)
{
    if (font)
        defaultLabelFont() = *font;
}

MDrawObjectExt::MDrawObjectExt()
{
    setupLabel(m_nameLabel, defaultShowName(), defaultNamePosition());
    setupLabel(m_commentLabel, defaultShowComment(), defaultCommentPosition());
    // The base constructor took these from the defaults; the labels now carry that state.
    m_showName = 0;
    m_showComment = 0;
}

MDrawObjectExt::MDrawObjectExt(const MDrawObjectExt& source) : MDrawObject(source)
{
    m_nameLabel.assign(source.m_nameLabel);
    m_commentLabel.assign(source.m_commentLabel);
    // The copy does not take over the source's view; setMapper gives it one and places the labels.
    m_nameLabel.setMapper(nullptr);
    m_commentLabel.setMapper(nullptr);
    m_showName = 0;
    m_showComment = 0;
}

MDrawObjectExt::~MDrawObjectExt() = default;

void MDrawObjectExt::Serialize(drawobj::ObjectWriter& ar) const
{
    MDrawObject::Serialize(ar);
    m_nameLabel.Serialize(ar);
    m_commentLabel.Serialize(ar);
}

void MDrawObjectExt::Serialize(drawobj::ObjectReader& ar)
{
    MDrawObject::Serialize(ar);
    // Version 1 holds each label as a separate object, later versions as plain fields. Both keep
    // the name label before the comment label.
    if (ar.loadVersion() == 1) {
        readLabelObject(ar, m_nameLabel);
        readLabelObject(ar, m_commentLabel);
        return;
    }
    m_nameLabel.Serialize(ar);
    m_commentLabel.Serialize(ar);
}

void MDrawObjectExt::drawName(CDC* dc, BOOL)
{
    if (m_visible)
        m_nameLabel.draw(dc, 0, 0);
}

void MDrawObjectExt::drawComment(CDC* dc, BOOL)
{
    if (m_visible)
        m_commentLabel.draw(dc, 0, 0);
}

BOOL MDrawObjectExt::setShowName(BOOL show)
{
    m_nameLabel.setVisible(show);
    // The result concerns the base flag, which is held at 0, so it does not tell whether the label
    // was showing before.
    return MDrawObject::setShowName(0);
}

BOOL MDrawObjectExt::setShowComment(BOOL show)
{
    m_commentLabel.setVisible(show);
    return MDrawObject::setShowComment(0);
}

BOOL MDrawObjectExt::setNamePosition(int code)
{
    CRect r;
    getBoundingRect(r);
    m_nameLabel.placeAt(&r, code);
    return 1;
}

BOOL MDrawObjectExt::setCommentPosition(int code)
{
    CRect r;
    getBoundingRect(r);
    m_commentLabel.placeAt(&r, code);
    return 1;
}

// Each label keeps its position code and is placed again from the object's present bounds, so the
// geometry must be final before this call.
void MDrawObjectExt::placeLabels()
{
    CRect r;
    getBoundingRect(r);
    m_nameLabel.placeAt(&r, m_nameLabel.getPosition());
    m_commentLabel.placeAt(&r, m_commentLabel.getPosition());
}

// Hidden labels are left out, so they do not enlarge the area.
void MDrawObjectExt::joinShownLabels(CRect& rect)
{
    CRect label;
    if (m_nameLabel.isVisible()) {
        m_nameLabel.getBoundingRect(label);
        joinRect(rect, label);
    }
    if (m_commentLabel.isVisible()) {
        m_commentLabel.getBoundingRect(label);
        joinRect(rect, label);
    }
}

void MDrawObjectExt::moveBy(CPoint from, CPoint to)
{
    MDrawObject::moveBy(from, to);
    placeLabels();
}

void MDrawObjectExt::dragTo(CPoint from, CPoint to)
{
    MDrawObject::dragTo(from, to);
    placeLabels();
}

BOOL MDrawObjectExt::setName(const std::string& name)
{
    // A locked name or a refusing owner stops here, so the label does not show a name the object
    // lacks.
    if (!MDrawObject::setName(name))
        return 0;
    return m_nameLabel.setText(name);
}

BOOL MDrawObjectExt::setText(const std::string& text)
{
    if (!MDrawObject::setText(text))
        return 0;
    return m_commentLabel.setText(text);
}

void MDrawObjectExt::setMapper(ObjectView* view)
{
    CRect r;
    getBoundingRect(r);
    m_nameLabel.setMapper(view);
    m_nameLabel.placeAt(&r, m_nameLabel.getPosition());
    m_commentLabel.setMapper(view);
    m_commentLabel.placeAt(&r, m_commentLabel.getPosition());
}

BOOL MDrawObjectExt::setNameLabel(const MTextLebel* label)
{
    // The text goes through setName first, so the lock and the owner can refuse it before the
    // label is replaced. setCommentLabel does the same through setText.
    if (!label || !setName(label->getText()))
        return 0;
    m_nameLabel.assign(*label);
    return 1;
}

BOOL MDrawObjectExt::setCommentLabel(const MTextLebel* label)
{
    if (!label || !setText(label->getText()))
        return 0;
    m_commentLabel.assign(*label);
    return 1;
}
