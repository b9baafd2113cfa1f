// MDrawObject.cpp -- placement, rotation, hit geometry, naming and the base record of draw objects.
#include "drawobj/MDrawObject.h"

#include "drawobj/ObjectArchive.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <utility>

// Gives draw objects their placement, lock flags, owner calls, naming and stored record. A
// placement is a cosine, a sine and an offset whose y counts upwards, while image y counts
// downwards; moving and turning change the placement, and localToImage and imageToLocal convert
// points through it. A grabbed point turns a drag into a change of that one point. The owner, when
// there is one, is asked before a rename or removal and can refuse it. The base class has no shape
// of its own, so bounds, points and hit tests come out empty here.
IMPLEMENT_DYNCREATE(MDrawObject, CObject)

namespace {

struct Defaults {
    BOOL showName = 1;
    BOOL showComment = 0;
    COLORREF penColor = RGB(255, 0, 0);
    int penSize = 1;
    int lineWidth = 0;
    int namePosition = 1;
    int commentPosition = 2;
    double displayScale = 1.0;
};

// One set of values shared by all objects, built on first use.
Defaults& defaults()
{
    static Defaults d;
    return d;
}

// Truncation toward zero. Placements come from untrusted files, so out-of-range values saturate
// (at a bound far beyond any image, leaving room for handle and label arithmetic) and NaN gives 0
// instead of undefined behaviour.
int toInt(double v)
{
    constexpr double kBound = 1 << 30;
    if (std::isnan(v))
        return 0;
    return static_cast<int>(std::clamp(v, -kBound, kBound));
}

} // namespace

// The defaults are copied in here, so a later change of a default reaches new objects and leaves
// existing ones as they are.
MDrawObject::MDrawObject()
    : m_showName(defaults().showName), m_showComment(defaults().showComment), m_penColor(defaults().penColor),
      m_penSize(defaults().penSize), m_lineWidth(defaults().lineWidth)
{ }

// The stamped name, the group name and the grabbed point are not taken from the source; a grabbed
// point belongs to the drag of the source, not to its copy.
MDrawObject::MDrawObject(const MDrawObject& source)
    : CObject(), Notifier(source), m_showName(source.getShowName()), m_showComment(source.getShowComment()),
      m_flags(source.m_flags), m_visible(source.m_visible), m_name(source.getName()),
      m_text(source.getText()), m_penColor(source.getPenColor()), m_penSize(source.getPenSize()),
      m_cosine(source.m_cosine), m_sine(source.m_sine), m_offsetX(source.m_offsetX),
      m_offsetY(source.m_offsetY), m_columns(source.m_columns), m_rows(source.m_rows),
      m_lineWidth(source.m_lineWidth)
{
    source.getPivot(m_pivot);
}

MDrawObject::~MDrawObject() = default;

// The cast gives null both for a null source and for an object of another class, so the two cases
// return null alike.
std::unique_ptr<MDrawObject> MDrawObject::cloneIfDrawObject(CObject* source)
{
    auto* object = dynamic_cast<MDrawObject*>(source);
    return object ? clone(object) : nullptr;
}

// The order and widths here are the stored format. The reading overload must take the same fields
// in the same order, rows before columns included.
void MDrawObject::Serialize(drawobj::ObjectWriter& ar) const
{
    ar.string(m_stampedName);
    ar.string(m_groupName);
    ar.string(m_name);
    ar.string(m_text);
    ar.i32(m_showName);
    ar.i32(m_showComment);
    ar.i32(m_visible);
    ar.u32(m_flags);
    ar.u32(m_penColor);
    ar.f64(m_cosine);
    ar.f64(m_sine);
    ar.f64(m_offsetX);
    ar.f64(m_offsetY);
    ar.i32(m_penSize);
    ar.i32(m_rows);
    ar.i32(m_columns);
    ar.i32(m_lineWidth);
}

void MDrawObject::Serialize(drawobj::ObjectReader& ar)
{
    // Comes before the fields are read; MDrawObjectExt asks for the load version right after this
    // base part to choose how its labels are read.
    ar.settleLoadVersion();
    m_stampedName = ar.string();
    m_groupName = ar.string();
    m_name = ar.string();
    m_text = ar.string();
    m_showName = ar.i32();
    m_showComment = ar.i32();
    m_visible = ar.i32();
    m_flags = ar.u32();
    m_penColor = ar.u32();
    m_cosine = ar.f64();
    m_sine = ar.f64();
    m_offsetX = ar.f64();
    m_offsetY = ar.f64();
    m_penSize = ar.i32();
    m_rows = ar.i32();
    m_columns = ar.i32();
    m_lineWidth = ar.i32();
}

BOOL MDrawObject::makeUniqueName(std::string& name, ObjectNaming* manager, BOOL advance)
{
    if (!manager)
        return 0;
    if (name.empty()) {
        // The name is one above the counter. With the counter at 4, a call without advance gives
        // "5" and leaves the counter alone; with advance the counter becomes 5 and the name "6".
        int counter = manager->getNameCounter();
        if (advance) {
            ++counter;
            manager->setNameCounter(counter);
        }
        name = std::to_string(counter + 1);
        return 1;
    }
    // Any other manager leaves a given name untouched and returns 0.
    if (!manager->isProgramManager())
        return 0;
    if (!manager->holdsName(name))
        return 1;
    // A taken base name gets the lowest free number appended, so the caller always receives a
    // name the manager does not hold yet.
    for (int n = 1;; ++n) {
        // With "A" and "A1" both held, n = 1 is refused and the name becomes "A2".
        std::string candidate = name + std::to_string(n);
        if (!manager->holdsName(candidate)) {
            name = std::move(candidate);
            return 1;
        }
    }
}

void MDrawObject::getBoundingRect(CRect& rect)
{
    rect = CRect();
}

void MDrawObject::getInvalidRect(CRect& rect)
{
    getBoundingRect(rect);
    rect.InflateRect(pen(), pen());
}

PointList MDrawObject::getPoints()
{
    return {};
}

void MDrawObject::draw(CDC*, BOOL, int) { }
void MDrawObject::drawName(CDC*, BOOL) { }
void MDrawObject::drawComment(CDC*, BOOL) { }

void MDrawObject::drawPivot(CDC* dc)
{
    CRect r;
    handleRect(r, m_pivot);
    r.DeflateRect(4, 4);
    dc->Rectangle(&r);
}

BOOL MDrawObject::hitTest(CPoint)
{
    return 0;
}

// Overrides of getBoundingRect may depend on visibility and flags, so the object is made visible
// and free of flags for the one call, then both are put back. This gives hidden or locked objects
// their real bounds.
CRect MDrawObject::unrestrictedBoundingRect()
{
    const BOOL visible = std::exchange(m_visible, 1);
    const std::uint32_t flags = std::exchange(m_flags, 0u);
    CRect r;
    getBoundingRect(r);
    m_visible = visible;
    m_flags = flags;
    return r;
}

void MDrawObject::joinRect(CRect& rect, const CRect& other)
{
    if (other.IsRectEmpty())
        return;
    // An empty rectangle is replaced rather than joined, because its zero corners would stretch
    // the result to the image origin.
    if (rect.IsRectEmpty()) {
        rect = other;
        return;
    }
    rect.left = std::min(rect.left, other.left);
    rect.top = std::min(rect.top, other.top);
    rect.right = std::max(rect.right, other.right);
    rect.bottom = std::max(rect.bottom, other.bottom);
}

// The object lies inside when joining its bounds leaves rect unchanged. Bounds of 5 to 12 joined
// to 0 to 10 give 0 to 12, so the test fails. Empty bounds add nothing and count as inside.
BOOL MDrawObject::isInsideRect(const CRect& rect)
{
    CRect joined = rect;
    joinRect(joined, unrestrictedBoundingRect());
    return joined == rect;
}

// A locked object is refused in both modes. Without honourState a hidden object still counts, by
// its unrestricted bounds.
BOOL MDrawObject::intersectsRect(const CRect& rect, BOOL honourState)
{
    if (isLocked())
        return 0;
    CRect r;
    if (honourState) {
        if (!m_visible)
            return 0;
        getBoundingRect(r);
    } else {
        r = unrestrictedBoundingRect();
    }
    // The overlap of the two rectangles. Where they merely touch, as with one ending at 10 and the
    // other starting at 10, it has no width and counts as no overlap.
    const CRect both(std::max(r.left, rect.left), std::max(r.top, rect.top), std::min(r.right, rect.right),
                     std::min(r.bottom, rect.bottom));
    return !both.IsRectEmpty();
}

// Returns whether the value was already set, not the previous value. setShowComment works the same
// way.
BOOL MDrawObject::setShowName(BOOL show)
{
    const BOOL same = m_showName == show;
    m_showName = show;
    return same;
}

BOOL MDrawObject::setShowComment(BOOL show)
{
    const BOOL same = m_showComment == show;
    m_showComment = show;
    return same;
}

// The base class has no label to place, so both position setters accept the code and drop it;
// MDrawObjectExt overrides them.
BOOL MDrawObject::setNamePosition(int)
{
    return 1;
}

BOOL MDrawObject::setCommentPosition(int)
{
    return 1;
}

std::string MDrawObject::assignAutoName(ObjectNaming*)
{
    return m_name;
}

BOOL MDrawObject::setVisible(BOOL visible)
{
    const BOOL previous = m_visible;
    // The flag blocks hiding alone; showing still goes through. The result is the earlier state in
    // either case, so it does not tell whether the call was refused.
    if (!visible && (m_flags & kNoHide))
        return previous;
    m_visible = visible;
    return previous;
}

void MDrawObject::rotateRadiansAbout(double radians, CPoint centre)
{
    if ((m_flags & kNoRotate) || std::fabs(radians) < kMinRotation)
        return;
    // A turn moves the whole object, so a point still grabbed from an earlier drag is let go
    // first.
    m_grabbedPoint = nullptr;
    m_wholeObjectMode = 1;
    rotateAbout(radians, centre);
}

void MDrawObject::rotateRadians(double radians)
{
    rotateRadiansAbout(radians, m_pivot);
}

void MDrawObject::rotateDegreesAbout(double degrees, CPoint centre)
{
    // The degree conversion uses a shorter pi than the minimum does, so exactly one degree is
    // just below the minimum and ignored.
    rotateRadiansAbout(degrees * 3.14159 * (1.0 / 180.0), centre);
}

void MDrawObject::rotateDegrees(double degrees)
{
    rotateDegreesAbout(degrees, m_pivot);
}

BOOL MDrawObject::rotateByDrag(CPoint from, CPoint to)
{
    const double angle = angleBetween(from, to, m_pivot);
    // The same tests as in rotateRadiansAbout, made here because that method returns nothing and
    // the caller needs to know whether the object turned.
    if ((m_flags & kNoRotate) || std::fabs(angle) < kMinRotation)
        return 0;
    rotateRadiansAbout(angle, m_pivot);
    return 1;
}

void MDrawObject::moveBy(CPoint from, CPoint to)
{
    if (isLocked())
        return;
    translate(to.x - from.x, to.y - from.y);
}

void MDrawObject::dragTo(CPoint from, CPoint to)
{
    if (isLocked())
        return;
    // With a grabbed point the target alone counts: the point is set to it rather than shifted by
    // the distance. Otherwise the object moves by the difference between the two positions.
    if (m_grabbedPoint)
        imageToLocal(m_grabbedPoint, to);
    else
        moveBy(from, to);
}

BOOL MDrawObject::insertAt(CPoint)
{
    return 0;
}

BOOL MDrawObject::removeAt(CPoint)
{
    return 0;
}

// The four getters use the unrestricted bounds, so hidden and locked objects report their place
// too. Each call computes the bounds again.
int MDrawObject::getLeft()
{
    return unrestrictedBoundingRect().left;
}

int MDrawObject::getTop()
{
    return unrestrictedBoundingRect().top;
}

int MDrawObject::getWidth()
{
    return unrestrictedBoundingRect().Width();
}

int MDrawObject::getHeight()
{
    return unrestrictedBoundingRect().Height();
}

// The owner is called twice: with state 0 before the change, when a result of 0 stops it, and with
// state 1 once the new name is in place. A locked name is refused before the owner is asked.
// setText follows the same two calls without the name lock.
BOOL MDrawObject::setName(const std::string& name)
{
    if (m_flags & kNameLocked)
        return 0;
    if (m_owner && !m_owner->onRename(TXSTATE(0), this))
        return 0;
    m_name = name;
    if (m_owner)
        m_owner->onRename(TXSTATE(1), this);
    return 1;
}

BOOL MDrawObject::setText(const std::string& text)
{
    if (m_owner && !m_owner->onRename(TXSTATE(0), this))
        return 0;
    m_text = text;
    if (m_owner)
        m_owner->onRename(TXSTATE(1), this);
    return 1;
}

void MDrawObject::setPenSize(int size)
{
    // Type 1011 is fixed at 1; the others are held to 1 to 9, so 0 becomes 1 and 12 becomes 9.
    m_penSize = getType() == 1011 ? 1 : std::clamp(size, 1, 9);
}

void MDrawObject::setLineWidth(int width)
{
    // These three types keep a width of 0 to 99; the others are set to 0 whatever is passed.
    switch (getType()) {
    case 1001:
    case 1004:
    case 1007:
        // Compared unsigned: a negative width is as large as can be.
        m_lineWidth = static_cast<unsigned>(width) > 99u ? 99 : width;
        break;
    default:
        m_lineWidth = 0;
        break;
    }
}

bool MDrawObject::exportRecord(std::span<std::byte> record)
{
    return writeExportRecord(record, getPoints());
}

bool MDrawObject::writeExportRecord(std::span<std::byte> record, const PointList& points)
{
    // A fixed part of 240 bytes plus 8 for each point, so three points need 264. Checked before
    // anything is written or the owner is told to save, so a refused record stays untouched.
    if (record.size() < 240 + 8 * points.size())
        return false;
    if (m_owner)
        m_owner->save("PRECOND");
    // Writes the low byte first whatever the byte order of the machine, which keeps the record the
    // same everywhere.
    auto put = [&](std::size_t offset, std::uint64_t value, int width) {
        for (int i = 0; i < width; ++i)
            record[offset + static_cast<std::size_t>(i)] = static_cast<std::byte>(value >> (8 * i));
    };
    // Cuts text that is too long and fills the rest with zeros. Text that fills the field leaves
    // no closing zero, so a reader must go by the width.
    auto putText = [&](std::size_t offset, const std::string& text, std::size_t width) {
        for (std::size_t i = 0; i < width; ++i)
            record[offset + i] = i < text.size() ? static_cast<std::byte>(text[i]) : std::byte{0};
    };
    auto putDouble = [&](std::size_t offset, double v) { put(offset, std::bit_cast<std::uint64_t>(v), 8); };
    put(0, 0, 2);
    putText(2, std::string(), 32);
    putText(34, m_name, 32);
    put(66, static_cast<std::uint16_t>(m_penSize), 2);
    put(68, static_cast<std::uint32_t>(m_columns), 4);
    put(72, static_cast<std::uint32_t>(m_rows), 4);
    put(76, m_flags, 4);
    putDouble(80, m_cosine);
    putDouble(88, m_sine);
    putDouble(96, m_offsetX);
    putDouble(104, m_offsetY);
    put(112, static_cast<std::uint32_t>(m_lineWidth), 4);
    putText(116, m_text, 60);
    put(176, static_cast<std::uint32_t>(getType()), 4);
    put(180, m_penColor, 4);
    // The count ends at byte 188 and the points start at 240. The bytes between are not written,
    // so they keep what the caller's buffer held.
    put(184, points.size(), 4);
    for (std::size_t i = 0; i < points.size(); ++i) {
        put(240 + 8 * i, static_cast<std::uint32_t>(points[i]->x), 4);
        put(244 + 8 * i, static_cast<std::uint32_t>(points[i]->y), 4);
    }
    return true;
}

void MDrawObject::setPivot(const CPoint* pivot)
{
    if (pivot) {
        m_pivot = *pivot;
        return;
    }
    CRect r;
    getBoundingRect(r);
    // Without a given pivot the centre of the bounds is used, with halves rounded up: for 10 to 15
    // it is 12.5, which becomes 13.
    m_pivot =
        CPoint(toInt((r.right - r.left) * 0.5 + r.left + 0.5), toInt((r.bottom - r.top) * 0.5 + r.top + 0.5));
}

int MDrawObject::onSelect(int selected)
{
    // Without an owner the passed value comes back unchanged.
    return m_owner ? m_owner->onSelect(selected) : selected;
}

int MDrawObject::onMove(TXSTATE state, long x, long y)
{
    if (!m_owner)
        return 1;
    // A grabbed point means the drag changes the shape, so the owner hears of a size change
    // instead of a move. Without an owner the step counts as accepted.
    return m_grabbedPoint ? m_owner->onSize(state, x, y) : m_owner->onMove(state, x, y);
}

int MDrawObject::onMove(TXSTATE state)
{
    if (!m_owner)
        return 1;
    return m_grabbedPoint ? m_owner->onSize(state) : m_owner->onMove(state);
}

Notifier* MDrawObject::getData()
{
    return m_owner ? m_owner->getData() : nullptr;
}

int MDrawObject::remove()
{
    // The owner's refusal ends the removal before anything here has changed.
    if (m_owner) {
        if (!m_owner->remove(this))
            return 0;
        // The owner is this object's to end once it agreed to the removal.
        std::unique_ptr<Notifier> owner(std::exchange(m_owner, nullptr));
    }
    if (m_flags & kNoRemove)
        return 0;
    // Drag state and pivot go back to their starting values, so nothing from the last use stays
    // with the removed object.
    m_wholeObjectMode = 1;
    m_grabbedPoint = nullptr;
    m_pivot = CPoint(0, 0);
    return 1;
}

int MDrawObject::setOwner(Notifier* owner)
{
    m_owner = owner;
    return 1;
}

// Turns the point and then adds the offset, with offsetY subtracted because it counts upwards.
// With cosine 0, sine 1 and offset (10, -20), the point (3, 4) gives x = 4 + 10 = 14 and y = -3 +
// 20 = 17.
CPoint MDrawObject::localToImage(const CPoint& p) const
{
    const double x = m_cosine * p.x + m_sine * p.y + m_offsetX;
    const double y = m_cosine * p.y - m_sine * p.x - m_offsetY;
    return {toInt(x + 0.5), toInt(y + 0.5)};
}

// The inverse of localToImage: with cosine 0, sine 1 and offset (10, -20), image point (14, 17)
// gives (3, 4) again. The point locks act on the local axes, so on a turned object a locked x is
// not the horizontal of the image.
void MDrawObject::imageToLocal(CPoint* grabbed, CPoint p) const
{
    if (!grabbed || isLocked())
        return;
    const double x = (p.x - m_offsetX) * m_cosine - (p.y + m_offsetY) * m_sine;
    const double y = (p.y + m_offsetY) * m_cosine + (p.x - m_offsetX) * m_sine;
    if (!(m_flags & kNoPointX))
        grabbed->x = toInt(x + 0.5);
    if (!(m_flags & kNoPointY))
        grabbed->y = toInt(y + 0.5);
}

// Moves the object by its offset and leaves its points alone. Moving down by 5 takes offsetY from
// -20 to -25, which localToImage turns into a y that is 5 larger. Each axis has its own lock.
void MDrawObject::translate(int dx, int dy)
{
    if (isLocked())
        return;
    if (!(m_flags & kNoMoveX))
        m_offsetX += dx;
    if (!(m_flags & kNoMoveY))
        m_offsetY -= dy;
}

// Shifts a bare point under the same locks as translate. Here dy is added, since the point's y is
// not stored upside down as offsetY is.
void MDrawObject::movePoint(CPoint& p, int dx, int dy) const
{
    if (isLocked())
        return;
    if (!(m_flags & kNoMoveX))
        p.x += dx;
    if (!(m_flags & kNoMoveY))
        p.y += dy;
}

void MDrawObject::rotateAbout(double theta, CPoint c)
{
    if (m_flags & kNoRotate)
        return;
    const double co = std::cos(theta);
    const double si = std::sin(theta);
    const double cx = c.x;
    // Negated to match the upward y of the offset.
    const double cy = -static_cast<double>(c.y);
    // The new values go into locals first, because each formula needs the old placement. A quarter
    // turn about (10, 0) with a zero offset gives offset (10, -10), so the local origin moves to
    // image point (10, 10): counterclockwise on the screen.
    const double cosine = m_cosine * co - m_sine * si;
    const double sine = m_sine * co + m_cosine * si;
    const double offsetX = co * m_offsetX - si * m_offsetY + (1 - co) * cx + si * cy;
    const double offsetY = si * m_offsetX + co * m_offsetY + (1 - co) * cy - si * cx;
    m_cosine = cosine;
    m_sine = sine;
    m_offsetX = offsetX;
    m_offsetY = offsetY;
}

// Takes the values as they are and ignores the locks. imageToLocal undoes localToImage only while
// the squares of cosine and sine add up to 1, so callers must pass a pure rotation.
void MDrawObject::setPlacement(double cosine, double sine, double offsetX, double offsetY)
{
    m_cosine = cosine;
    m_sine = sine;
    m_offsetX = offsetX;
    m_offsetY = offsetY;
}

void MDrawObject::handleRect(CRect& rect, int x, int y) const
{
    const double scale = defaults().displayScale;
    const int w = scale > 1.0 ? toInt(pen() * scale) : pen();
    // Half the side of the square in image units. Dividing by the scale keeps handles about the
    // same size on the display: with a pen of 2 and a scale of 4, w is 8 and h is 2 plus a quarter
    // of kHandleSize, rounded.
    const int h = toInt((w + kHandleSize) / scale + 0.5);
    // Points may come straight from a file (text corners), so the square is kept in range.
    const double cx = x, cy = y;
    rect = CRect(toInt(cx - h), toInt(cy - h), toInt(cx + h), toInt(cy + h));
}

BOOL MDrawObject::hitSegment(CPoint e1, CPoint e2, CPoint p) const
{
    if (!m_visible || isLocked())
        return 0;
    // Integer arithmetic throughout, wide enough that hostile coordinates from a file cannot
    // overflow it.
    const long long x1 = e1.x, y1 = e1.y, x2 = e2.x, y2 = e2.y, px = p.x, py = p.y;
    long long t = pen() + kHandleSize;
    const long long m = std::max(std::llabs(y1 - y2), std::llabs(x1 - x2));
    // Short segments get a smaller reach, so their hit area does not swamp them. With a longer
    // side of 40 and t at 12, the quarter is 10 and t becomes 5; it does not fall below 1.
    if (t > m / 4)
        t = std::max((m / 4) / 2, 1LL);
    auto inside = [&](long long l, long long top, long long r, long long b) {
        return px >= l && px < r && py >= top && py < b;
    };
    // A quick test against the box around the segment. It also keeps the slope test below from
    // accepting points on the line far beyond the ends.
    if (!inside(std::min(x1, x2) - t, std::min(y1, y2) - t, std::max(x1, x2) + t, std::max(y1, y2) + t))
        return 0;
    const long long dx = x2 - x1;
    const long long dy = y2 - y1;
    // Also catches a segment of no length: its range in y is empty, so it is not hit, and the
    // division by dy below is not reached with zero.
    if (dx == 0)
        return inside(x1 - t, std::min(y1, y2), x1 + t, std::max(y1, y2));
    if (dy == 0)
        return inside(std::min(x1, x2), y1 - t, std::max(x1, x2), y1 + t);
    long long e;
    // The gap is measured across the longer direction, so the divisor is the larger difference.
    // From (0, 0) to (100, 50), the point (40, 23) gives 40 * 50 / 100 - 23 = -3, a hit when t is
    // above 3.
    if (std::llabs(dy) < std::llabs(dx))
        e = (px - x1) * dy / dx + y1 - py;
    else
        e = px - x1 + (y1 - py) * dx / dy;
    return std::llabs(e) < t;
}

// The y differences are reversed, so counterclockwise on the screen is positive. The result is not
// folded into half a turn: going from 179 to -179 degrees gives -358, which sets the same
// placement as a turn of 2.
double MDrawObject::angleBetween(CPoint p1, CPoint p2, CPoint c)
{
    return std::atan2(static_cast<double>(c.y - p2.y), static_cast<double>(p2.x - c.x)) -
           std::atan2(static_cast<double>(c.y - p1.y), static_cast<double>(p1.x - c.x));
}

// Compares addresses, not coordinates, so two points at the same place stay distinct. Null or a
// foreign point gives -1.
int MDrawObject::indexInArray(const CPoint* point, const PointList& array)
{
    if (!point)
        return -1;
    const auto it = std::find(array.begin(), array.end(), point);
    return it == array.end() ? -1 : static_cast<int>(it - array.begin());
}

void MDrawObject::offsetSegment(int x1, int y1, int x2, int y2, int d, int& ox1, int& oy1, int& ox2, int& oy2)
{
    int ox = 0;
    int oy = 0;
    if (d != 0) {
        // The angle of the segment with y turned upwards; a vertical one is set directly to avoid
        // dividing by zero. Shifting by d along (si, co) is square to the segment: with d = 3 a
        // horizontal one moves 3 down and a vertical one 3 to the right.
        const double theta =
            x1 == x2 ? 3.14159265358979323846 / 2
                     : std::atan(-(static_cast<double>(y2) - y1) / (static_cast<double>(x2) - x1));
        const double si = std::sin(theta);
        const double co = std::cos(theta);
        double r = d > 0 ? 0.5 : -0.5;
        // On steep lines falling to the right, d * si has the opposite sign to d, so the rounding
        // turns as well. With d = 3 and si = -0.8, -2.4 - 0.5 truncates to -2; adding 0.5 would
        // give -1.
        if (si < -0.7071 && co > 0)
            r = -r;
        ox = toInt(d * si + r);
        oy = toInt(d * co + r);
    }
    // Sums in wide arithmetic: the end points may come from a file.
    ox1 = toInt(static_cast<double>(x1) + ox);
    oy1 = toInt(static_cast<double>(y1) + oy);
    ox2 = toInt(static_cast<double>(x2) + ox);
    oy2 = toInt(static_cast<double>(y2) + oy);
}

// Builds a four-character tag, a dash and the name, padded on the left to four characters: type
// 1002 with the name "7" gives "RECT-   7". Unlisted types get four blanks as the tag.
std::string MDrawObject::makeObjectKey(const MDrawObject* object)
{
    if (!object)
        return {};
    const char* tag = "    ";
    switch (object->getType()) {
    case 1001:
        tag = "LINE";
        break;
    case 1002:
        tag = "RECT";
        break;
    case 1003:
        tag = "PNTS";
        break;
    case 1004:
        tag = "PLNE";
        break;
    case 1005:
        tag = "PGON";
        break;
    case 1006:
        tag = "ELPS";
        break;
    case 1007:
        tag = "FHND";
        break;
    case 1008:
    case 1009:
        tag = "GRID";
        break;
    case 1010:
        tag = "GRUP";
        break;
    case 1011:
        tag = "TEXT";
        break;
    case 1012:
        tag = "REGN";
        break;
    default:
        break;
    }
    const std::string name = object->getName();
    std::string key = std::string(tag) + "-" + std::string(name.size() < 4 ? 4 - name.size() : 0, ' ') + name;
    // Tag and dash take 5 characters, which leaves 25 for the name. Longer names that agree in
    // those 25 share a key if their tags match.
    if (key.size() > 30)
        key.resize(30);
    return key;
}

// Skips the tag and dash, or one character more after a leading '#', and trims blanks: "RECT-   7"
// gives "7". A key with nothing left after that comes back whole. Blanks at the ends of the
// original name are lost.
std::string MDrawObject::nameFromKey(const std::string& key)
{
    const std::size_t skip = !key.empty() && key[0] == '#' ? 6 : 5;
    if (key.size() <= skip)
        return key;
    const std::string rest = key.substr(skip);
    const auto first = rest.find_first_not_of(' ');
    if (first == std::string::npos)
        return key;
    const auto last = rest.find_last_not_of(' ');
    return rest.substr(first, last - first + 1);
}

// Fills from the right with leading zeros; the buffer needs width + 1 characters. A value too
// large still leaves its low digits there but returns null: 1234 at width 3 writes "234".
char* MDrawObject::formatDigits(unsigned value, char* buffer, int width)
{
    if (!buffer || width < 0)
        return nullptr;
    unsigned v = value;
    for (int i = width - 1; i >= 0; --i) {
        buffer[i] = static_cast<char>('0' + v % 10);
        v /= 10;
    }
    buffer[width] = '\0';
    return v == 0 ? buffer : nullptr;
}

std::string MDrawObject::threeDigits(int count)
{
    char buffer[4];
    // Folds the count into 0 to 999, so it fits the three digits: 1005 gives "005" and -1 gives
    // "999".
    formatDigits(static_cast<unsigned>(((count % 1000) + 1000) % 1000), buffer, 3);
    return buffer;
}

void MDrawObject::takeIn(CRect& rect, CPoint p, bool first)
{
    // The first point starts the rectangle; joining it to a zero rectangle would pull in the
    // origin. Right and bottom are the point's own coordinates, so a single point leaves no width
    // or height.
    if (first) {
        rect = CRect(p.x, p.y, p.x, p.y);
        return;
    }
    rect.left = std::min<LONG>(rect.left, p.x);
    rect.top = std::min<LONG>(rect.top, p.y);
    rect.right = std::max<LONG>(rect.right, p.x);
    rect.bottom = std::max<LONG>(rect.bottom, p.y);
}

// CRect counts zero width or height as empty, and joinRect and intersectsRect pass over such
// bounds. A horizontal line at y = 5 therefore becomes 4 to 6.
void MDrawObject::widenEmpty(CRect& rect)
{
    if (rect.left == rect.right) {
        --rect.left;
        ++rect.right;
    }
    if (rect.top == rect.bottom) {
        --rect.top;
        ++rect.bottom;
    }
}

void MDrawObject::setDefaultShowName(BOOL show)
{
    defaults().showName = show;
}
void MDrawObject::setDefaultShowComment(BOOL show)
{
    defaults().showComment = show;
}
void MDrawObject::setDefaultPenColor(COLORREF colour)
{
    defaults().penColor = colour;
}
void MDrawObject::setDefaultPenSize(int size)
{
    defaults().penSize = size;
}
void MDrawObject::setDefaultLineWidth(int width)
{
    defaults().lineWidth = width;
}
// Read by the MDrawObjectExt constructor for new labels; labels already placed keep their
// position. The comment position works the same way.
int MDrawObject::setDefaultNamePosition(int code)
{
    defaults().namePosition = code;
    return 1;
}
int MDrawObject::setDefaultCommentPosition(int code)
{
    defaults().commentPosition = code;
    return 1;
}
// Unlike the other defaults this is not copied into objects; handleRect reads it at each call, so
// it changes the handles of existing objects too.
void MDrawObject::setDisplayScale(double scale)
{
    defaults().displayScale = scale;
}
BOOL MDrawObject::defaultShowName()
{
    return defaults().showName;
}
BOOL MDrawObject::defaultShowComment()
{
    return defaults().showComment;
}
int MDrawObject::defaultNamePosition()
{
    return defaults().namePosition;
}
int MDrawObject::defaultCommentPosition()
{
    return defaults().commentPosition;
}
