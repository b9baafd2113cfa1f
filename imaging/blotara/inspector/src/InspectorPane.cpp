// InspectorPane.cpp -- the pane base.
#include <inspector/InspectorPane.h>

#include <ui/Document.h>

#include <inspector/InspectorFrame.h>

// Ties a pane's lifetime to the pane windows and its document, and its enabled state to modal
// dialogs.
IMPLEMENT_DYNAMIC(InspectorPane, CFormView)

InspectorPane::InspectorPane(const ui::DialogTemplate& tpl) : CFormView(tpl) { }

InspectorPane::~InspectorPane()
{
    // Otherwise a window could keep this pane as its current one.
    InspectorFrame::paneDestroyed(this);
    if (CDocument* doc = GetDocument())
        doc->RemoveView(this);
}

void InspectorPane::BeginModalState()
{
    Disable();
}

void InspectorPane::EndModalState()
{
    Enable();
}
