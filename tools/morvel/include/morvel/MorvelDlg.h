// MorvelDlg.h -- the base of the monitor's modeless dialogs: readouts drawn yellow on black, the
// document every request goes through, and a dialog that goes away whole when it closes.
#pragma once

#include <morvel/NodeStatus.h>

#include <ui/Dialog.h>

#include <functional>
#include <optional>
#include <string>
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
    /// The dialogs that show status take every new host record; the others ignore it.
    virtual void RefreshFromStatus(const HOST_STATUS&) { }
    /// Whether the check box or radio `id` is marked.
    bool IsChecked(int id) const;
    /// The help context the Help button opens the book at: the template's number; 0 for a
    /// dialog without help, whose Help button does nothing.
    virtual int HelpContext() const { return dialogTemplate().id; }

protected:
    BOOL OnInitDialog() override;
    /// Close, Escape, the close box and Enter (without a default button of its own): the frame
    /// forgets the dialog, then the window goes and takes the object with it.
    void OnOK() override;
    void OnCancel() override;
    /// Sets each field's text and text colour.
    void ShowFields(const std::vector<morvel::NodeField>& fields);

    /// A check of a number field: nothing when the value is accepted, else the message.
    using NumberCheck = std::function<std::optional<std::string>(int)>;
    /// Runs `handler` whenever the field `id` loses the focus (not once the dialog closes).
    void OnFocusLoss(int id, std::function<void()> handler);
    /// A validated number field: the field's number is read; accepted, it goes to `value` and back
    /// into the field as plain digits; refused, the field gets `value` back and the message shows,
    /// after the focus event, with the focus returned to the field. True when accepted.
    bool ValidateNumber(int id, int& value, const NumberCheck& check);
    /// Shows `message` and gives the field `id` the focus again, after the event being handled.
    void RefuseLater(int id, const std::string& message);
    /// The arrows of the spin button `id`: `step` gets +1 for the arrow that points up, -1 for the
    /// other. The button's own position is not used.
    void OnSpin(int id, std::function<void(int)> step);
    void SetNumber(int id, int value);
    int GetNumber(int id) const;
    /// Enables or disables a control; a number field that is a readout is drawn as one while it
    /// is disabled or read-only.
    void Enable(int id, bool enable);
    void SetCheck(int id, bool checked);
    /// Binds a button or check box's click, a radio's choice.
    void OnClick(int id, std::function<void()> handler);
    bool IsClosing() const { return m_closing; }

    CMorvelDoc* m_doc;

private:
    void close();
    void onHelp();
    /// Readout colours for an edit that takes no typing (disabled or read-only), the system's
    /// for one that does.
    void showEditState(int id);

    std::function<void()> m_closed;
    bool m_closing = false;
    int m_refusing = 0; ///< the field whose refusal is showing, until the user leaves it again
};
