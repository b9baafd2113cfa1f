// MorvelDlg.h -- the base of the monitor's modeless dialogs: readouts drawn yellow on black, the
// document every request goes through, and a dialog that goes away whole when it closes.
#pragma once

#include <morvel/NodeStatus.h>

#include <ui/Dialog.h>

#include <functional>
#include <vector>

class CMorvelDoc;

class CMorvelDlg : public CDialog {
public:
    /// `closed` runs when the dialog closes, before its window goes (the main frame forgets it).
    CMorvelDlg(const ui::DialogTemplate& tpl, CMorvelDoc* doc, std::function<void()> closed);

    /// Whether the control with `id` is a readout: every id but -1 and the check boxes, radio
    /// buttons and the one edit field that keep the system colours.
    virtual bool IsColoredCtrl(int id) const;
    virtual void LoadFromDoc() { }
    virtual void StoreToDoc() { }

protected:
    BOOL OnInitDialog() override;
    /// Close, Escape, the close box and Enter (without a default button of its own): the frame
    /// forgets the dialog, then the window goes and takes the object with it.
    void OnOK() override;
    void OnCancel() override;
    /// Sets each field's text and text colour.
    void ShowFields(const std::vector<morvel::NodeField>& fields);

    CMorvelDoc* m_doc;

private:
    void close();

    std::function<void()> m_closed;
    bool m_closing = false;
};
