// quant/QntInspectorPane.h -- what an inspector pane attached to a quantitation coordinator is told.
#pragma once

class QntCoordinator;

/// Mixed into the inspector panes that show a coordinator's data (beside their window class).
class QntInspectorPane {
public:
    virtual ~QntInspectorPane() = default;
    /// The pane now shows `coordinator`.
    virtual void attach(QntCoordinator* coordinator) = 0;
    /// `coordinator` is going away; the pane must forget it.
    virtual void detach(QntCoordinator* coordinator) = 0;
};
