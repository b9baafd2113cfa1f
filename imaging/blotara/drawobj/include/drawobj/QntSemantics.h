// drawobj/QntSemantics.h -- the quantitation state of one draw object: attached as the object's
// owner, it quantifies the object on demand through the engine and keeps the result until the
// object moves, is resized or gets other background settings.
#pragma once

#include "drawobj/CBgCorrectionSettings.h"
#include "drawobj/QntEngine.h"
#include "drawobj/QntResult.h"

#include <core/Notifier.h>
#include <ui/Object.h>

#include <vector>

class MDrawObject;

class QntSemantics : public CObject, public Notifier {
    DECLARE_DYNAMIC(QntSemantics)
public:
    /// The text shown when a shape has too few points to be measured.
    static constexpr const char* kTooFewPoints = "Not Enough Data Points";
    /// The mode the panes pass for a group; members then only drop their results.
    static constexpr int kGroupMode = 1010;

    /// Starts without result, with the user's program-wide background settings.
    QntSemantics(MDrawObject* object, QntEngine* coordinator);
    QntSemantics(const QntSemantics&) = delete;
    QntSemantics& operator=(const QntSemantics&) = delete;
    /// Drops the state's reference to its result.
    ~QntSemantics() override;

    /// Takes `result` (one measured before this state was attached) as the object's; null is
    /// ignored. 1.
    virtual int setResult(QntRef<QntResult> result);
    /// New background settings; see the discarding rules in the source. Marks the settings as
    /// the object's own. 1.
    int setBackground(const CBgCorrectionSettings& settings, int mode);
    /// Marks the settings the state started with as the object's own rather than the user's
    /// defaults (the spot finder's regions start with the spot finder's settings).
    void markExplicitBackground() { m_explicitBackground = true; }
    bool hasExplicitBackground() const { return m_explicitBackground; }

    int lButtonDown(unsigned flags, CPoint point) override;
    int onRename(TXSTATE state, Notifier* renamed) override;
    int onSize(TXSTATE state, long dx, long dy) override;
    int onMove(TXSTATE state, long dx, long dy) override;
    int onMove(TXSTATE state) override;
    /// Quantifies when needed (every figure); null when the object cannot be quantified.
    Notifier* getData() override;
    /// The same for a caller that needs only `measures`: a result held that lacks some of them is
    /// measured anew; one that holds more serves as it is.
    Notifier* getData(QntMeasures measures);
    /// Forgets object and engine and takes the user's background settings again, no longer as
    /// the object's own. 1.
    int onDestroy() override;

    /// The result held now, without quantifying; a group's result that a member has since dropped
    /// is dropped first.
    QntResult* result();
    /// Follows its owner role to `object` (a copy that stands in for the object).
    void setObject(MDrawObject* object) { m_object = object; }
    /// Lets go of the result, as when the object leaves the group that was quantified with it.
    void releaseResult() { dropResult(); }
    const CBgCorrectionSettings& settings() const { return m_settings; }
    MDrawObject* object() const { return m_object; }

private:
    QntRef<QntResult> quantifyShape(QntMeasures measures);
    QntRef<QntResult> quantifyGrid(QntMeasures measures);
    QntRef<QntResult> quantifyGroup(QntMeasures measures);
    /// Runs the engine on `shape` and takes the result it made the shape's owner.
    QntRef<QntResult> runEngine(MDrawObject& shape, QntMeasures measures);
    /// Drops the result when it agrees (its onDestroy answers nonzero).
    void discardIfAgreed();
    void dropResult();
    /// The state attached to `object`, if its owner is one.
    static QntSemantics* stateOf(MDrawObject& object);

    QntRef<QntResult> m_result;
    QntEngine* m_coordinator = nullptr;
    MDrawObject* m_object = nullptr;
    CBgCorrectionSettings m_settings;
    bool m_explicitBackground = false;
    // For a group: each member and the result its state held when the group's list was made, so
    // a member's later discard also drops the group's result. Members are looked up in the group
    // again before their states are asked, so a member that left the group is never touched.
    struct MemberResult {
        const MDrawObject* member;
        QntRef<QntResult> result;
    };
    bool membersChanged();
    std::vector<MemberResult> m_memberResults;
};
