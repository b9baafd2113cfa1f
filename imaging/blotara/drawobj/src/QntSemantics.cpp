// QntSemantics.cpp -- quantifying an object on demand and keeping the result. Results are shared
// by counted references: a group's list holds its members' own results, so a member's state and
// its group's list each hold one, and discarding only drops the holder's own.
#include "drawobj/QntSemantics.h"

#include "drawobj/MDrawObject.h"
#include "drawobj/MGrid.h"
#include "drawobj/MGroup.h"
#include "drawobj/MPolyline.h"

#include <imag/ZQStatus.h>
#include <ui/MessageBox.h>

#include <cstdio>
#include <cstdlib>
#include <utility>

// Keeps the measured result of one draw object and makes it when getData first asks. Shapes go to
// the engine directly, a grid goes cell by cell as temporary polygons, and a group calls getData
// on its members and collects their results in one list. Changes of size, position or background
// put the held result up for discarding, so that a later getData measures afresh. A group also
// remembers which member results it took and drops its list once one of them is no longer the
// member's current result.
IMPLEMENT_DYNAMIC(QntSemantics, CObject)

namespace {

enum : int {
    kRect = 1002,
    kPointSet = 1003,
    kPolygon = 1005,
    kEllipse = 1006,
    kFreehand = 1007,
    kGrid = 1008,
    kGroup = 1010,
    kRegion = 1012,
};

bool isSingleShape(int type)
{
    return type == kRect || type == kPointSet || type == kPolygon || type == kEllipse || type == kFreehand ||
           type == kRegion;
}

bool holdsList(int type)
{
    return type == kGrid || type == kGroup;
}

CBgCorrectionSettings userSettings(QntEngine* coordinator)
{
    return coordinator ? coordinator->userBgCorrectionSettings() : CBgCorrectionSettings();
}

} // namespace

QntSemantics::QntSemantics(MDrawObject* object, QntEngine* coordinator)
    : m_coordinator(coordinator), m_object(object), m_settings(userSettings(coordinator))
{ }

QntSemantics::~QntSemantics() = default;

int QntSemantics::setResult(QntRef<QntResult> result)
{
    // Setting the held result again must not reach dropResult, which would clear m_memberResults
    // and end the watch on the members.
    if (result && result.get() != m_result.get()) {
        dropResult();
        m_result = std::move(result);
    }
    return 1;
}

QntSemantics* QntSemantics::stateOf(MDrawObject& object)
{
    return dynamic_cast<QntSemantics*>(object.getOwner());
}

void QntSemantics::dropResult()
{
    m_result.reset();
    m_memberResults.clear();
}

void QntSemantics::discardIfAgreed()
{
    if (m_result && m_result->onDestroy())
        dropResult();
}

// The stored member pointers are only compared, never followed, so a member that has left the
// group counts as changed. Asking state->result() lets a nested group drop its own outdated list
// first, and the mismatch then shows here too.
bool QntSemantics::membersChanged()
{
    auto* group = dynamic_cast<MGroup*>(m_object);
    if (!group)
        return false;
    const auto& members = group->members();
    for (const MemberResult& taken : m_memberResults) {
        QntSemantics* state = nullptr;
        for (const auto& member : members)
            if (member.get() == taken.member)
                state = stateOf(*member);
        if (!state || state->result() != taken.result.get())
            return true;
    }
    return false;
}

QntResult* QntSemantics::result()
{
    if (m_result && !m_memberResults.empty() && membersChanged())
        dropResult();
    return m_result.get();
}

int QntSemantics::setBackground(const CBgCorrectionSettings& settings, int mode)
{
    // Members lose their results first. Should the group's own result then refuse to go, result()
    // still drops it if it was built on theirs, because they no longer hold what the group took.
    if (m_object && m_object->getType() == kGroup)
        if (auto* group = dynamic_cast<MGroup*>(m_object))
            for (const auto& member : group->members())
                if (QntSemantics* state = stateOf(*member)) {
                    state->setBackground(settings, kGroupMode);
                    if (holdsList(member->getType()))
                        state->dropResult();
                }
    m_settings = settings;
    m_explicitBackground = true;
    if (m_result) {
        // Mode 1010 comes from an enclosing group, whose own result is dropped as well: the
        // member's result goes without asking it.
        if (mode == kGroupMode)
            dropResult();
        else
            discardIfAgreed();
    }
    return 1;
}

int QntSemantics::lButtonDown(unsigned flags, CPoint point)
{
    return m_result ? m_result->lButtonDown(flags, point) : 0;
}

int QntSemantics::onRename(TXSTATE state, Notifier* renamed)
{
    return m_result ? m_result->onRename(state, renamed) : 1;
}

int QntSemantics::onSize(TXSTATE state, long dx, long dy)
{
    if (!m_result)
        return 1;
    m_result->onSize(state, dx, dy);
    // A call with dx and dy both 0 changes no size and keeps the result.
    if (dx != 0 || dy != 0)
        discardIfAgreed();
    return 1;
}

int QntSemantics::onMove(TXSTATE state, long dx, long dy)
{
    if (!m_result)
        return 1;
    // A group's result is not passed the move, but a real displacement still puts it up for
    // discarding.
    if (!m_object || m_object->getType() != kGroup)
        m_result->onMove(state, dx, dy);
    if (dx != 0 || dy != 0)
        discardIfAgreed();
    return 1;
}

int QntSemantics::onMove(TXSTATE state)
{
    if (m_result)
        m_result->onMove(state);
    return 1;
}

// Cuts the ties to object and engine; the settings are read first because that needs
// m_coordinator. A held result stays available through getData, but no new one can be made.
int QntSemantics::onDestroy()
{
    m_settings = userSettings(m_coordinator);
    m_explicitBackground = false;
    m_object = nullptr;
    m_coordinator = nullptr;
    return 1;
}

Notifier* QntSemantics::getData()
{
    return getData(QntMeasures::all);
}

// A result already held is returned even for a hidden object; visibility is tested only before
// measuring. The returned pointer carries no reference of its own, so a caller that keeps it past
// a drop needs a QntRef.
Notifier* QntSemantics::getData(QntMeasures measures)
{
    if (QntResult* held = result()) {
        if (held->holds(measures))
            return held;
        // A result of fewer figures (a volume report's) makes way for one that has them.
        dropResult();
    }
    if (!m_object || !m_coordinator || !m_object->isVisible())
        return nullptr;
    const int type = m_object->getType();
    if (isSingleShape(type))
        m_result = quantifyShape(measures);
    else if (type == kGrid)
        m_result = quantifyGrid(measures);
    else if (type == kGroup)
        m_result = quantifyGroup(measures);
    return m_result.get();
}

QntRef<QntResult> QntSemantics::runEngine(MDrawObject& shape, QntMeasures measures)
{
    return measures == QntMeasures::all ? m_coordinator->quantifyObject(shape, m_settings)
                                        : m_coordinator->measureObject(shape, m_settings, measures);
}

QntRef<QntResult> QntSemantics::quantifyShape(QntMeasures measures)
{
    // A group reaches this through its members' getData, so the box can appear once for every such
    // member.
    if (m_object->getPoints().size() < 2) {
        AfxMessageBox(kTooFewPoints, MB_OK | MB_ICONINFORMATION);
        return {};
    }
    return runEngine(*m_object, measures);
}

QntRef<QntResult> QntSemantics::quantifyGrid(QntMeasures measures)
{
    auto* grid = dynamic_cast<MGrid*>(m_object);
    if (!grid)
        return {};
    int width = 0;
    int height = 0;
    if (!m_coordinator->getImageSize(width, height))
        return {};
    CRect r;
    grid->getBoundingRect(r);
    // One pixel beyond the image is let through on each side: at width 100, left -1 and right 100
    // both pass.
    if (r.top < -1 || r.left < -1 || r.right > width || r.bottom > height)
        return {};
    const int rows = grid->getRows();
    const int columns = grid->getColumns();
    // Also keeps zero out of the two divisions that follow.
    if (rows < 1 || columns < 1)
        return {};
    // Cells under 2 pixels wide or high are not measured.
    if (std::llabs(static_cast<long long>(r.right) - r.left) / columns < 2 ||
        std::llabs(static_cast<long long>(r.bottom) - r.top) / rows < 2)
        return {};
    QntRef<QntResultList> list = m_coordinator->makeResultList();
    if (!list)
        return {};
    m_coordinator->copyVolumeReportOptions(*list);
    const bool byColumn = m_coordinator->useGridColumn() != 0;
    const std::string key = MDrawObject::makeObjectKey(grid);
    ZQStatus status(rows * columns, "Quantitation...");
    const int cells = rows * columns;
    for (int k = 0; k < cells; ++k) {
        // With 2 rows and 3 columns, k = 3 is row 1, column 0 when going by rows and row 1, column
        // 1 when going by columns; the keys then end in -R2C1 and -R2C2.
        const int i = byColumn ? k % rows : k / columns;
        const int j = byColumn ? k / rows : k % columns;
        std::vector<CPoint> corners;
        if (!grid->getCellPolygon(i, j, corners))
            break;
        // The pointers lead into corners, so corners must not change size from here on.
        std::vector<CPoint*> points;
        for (CPoint& c : corners)
            points.push_back(&c);
        MPolygon polygon(points);
        QntRef<QntResult> blob = runEngine(polygon, measures);
        // Ending early, here or on bReport, still returns the cells measured so far.
        if (!blob)
            break;
        char suffix[32];
        std::snprintf(suffix, sizeof suffix, "-R%dC%d", i + 1, j + 1);
        blob->setKey(key + suffix);
        list->addBlob(blob.get());
        if (status.bReport(k))
            break;
    }
    return QntRef<QntResult>(list.get());
}

QntRef<QntResult> QntSemantics::quantifyGroup(QntMeasures measures)
{
    auto* group = dynamic_cast<MGroup*>(m_object);
    if (!group)
        return {};
    QntRef<QntResultList> list = m_coordinator->makeResultList();
    if (!list)
        return {};
    std::vector<MemberResult> taken;
    const auto& members = group->members();
    ZQStatus status(static_cast<int>(members.size()) - 1, "Quantitation...");
    for (std::size_t i = 0; i < members.size(); ++i) {
        MDrawObject& member = *members[i];
        QntSemantics* memberState = stateOf(member);
        auto* data =
            dynamic_cast<QntResult*>(memberState ? memberState->getData(measures) : member.getData());
        if (data) {
            // A grid or nested group hands over its blobs rather than its list, so the group's
            // list stays flat.
            if (QntResultList* memberList = holdsList(member.getType()) ? data->asList() : nullptr)
                list->addBlobs(memberList);
            else
                list->addBlob(data);
            // Only a result that the member's state itself keeps can be compared later by
            // membersChanged.
            if (memberState && memberState->result() == data)
                taken.push_back({&member, QntRef<QntResult>(data)});
        }
        if (status.bReport(static_cast<int>(i)))
            break;
    }
    if (list->blobCount() == 0)
        return {};
    // Stored only with a list that has blobs; on the return above, taken simply releases its
    // references.
    m_memberResults = std::move(taken);
    return QntRef<QntResult>(list.get());
}
