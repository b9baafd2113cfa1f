// NodeDialogs.h -- the node status dialogs: each node's readouts, refreshed from every host record,
// and its Refresh button that asks the scan controller for the node's status again.
#pragma once

#include <morvel/MorvelDlg.h>

#include <hoststate/ZQStatus.h>

#include <wx/stattext.h>

#include <array>

/// What the node dialogs share: the node they show, its Refresh and Help buttons.
class CNodeDlg : public CMorvelDlg {
public:
    CNodeDlg(const ui::DialogTemplate& tpl, morvel::NodeIndex node, CMorvelDoc* doc,
             std::function<void()> closed);
    /// Writes every readout from the record: the status row, the readings, then "Status:".
    void RefreshFromStatus(const HOST_STATUS& record) override;

protected:
    BOOL OnInitDialog() override;
    /// The readings after the status row, "Status:" last.
    virtual std::vector<morvel::NodeField> Readings(const HOST_STATUS& record) const = 0;
    /// Refresh: the node command "Node <name>".
    virtual void OnRefresh();

    morvel::NodeIndex m_node;
};

/// The A/D acquisition node.
class CAdaqNodeDlg : public CNodeDlg {
public:
    CAdaqNodeDlg(CMorvelDoc* doc, std::function<void()> closed);

protected:
    std::vector<morvel::NodeField> Readings(const HOST_STATUS& record) const override;
};

/// A node dialog of one column of readings, from its row table.
class CNodeColumnDlg : public CNodeDlg {
public:
    using CNodeDlg::CNodeDlg;
};

class CBeamNodeDlg : public CNodeColumnDlg {
public:
    CBeamNodeDlg(CMorvelDoc* doc, std::function<void()> closed);

protected:
    std::vector<morvel::NodeField> Readings(const HOST_STATUS& record) const override;
};

class CCMonNodeDlg : public CNodeColumnDlg {
public:
    CCMonNodeDlg(CMorvelDoc* doc, std::function<void()> closed);

protected:
    std::vector<morvel::NodeField> Readings(const HOST_STATUS& record) const override;
};

class CEphvNodeDlg : public CNodeColumnDlg {
public:
    /// `totalCurrent` is the document's total of the capillary currents.
    CEphvNodeDlg(CMorvelDoc* doc, std::function<void()> closed, const float* totalCurrent);

protected:
    std::vector<morvel::NodeField> Readings(const HOST_STATUS& record) const override;

private:
    const float* m_total;
};

class CFltrNodeDlg : public CNodeColumnDlg {
public:
    CFltrNodeDlg(CMorvelDoc* doc, std::function<void()> closed);

protected:
    std::vector<morvel::NodeField> Readings(const HOST_STATUS& record) const override;
};

class CPDioNodeDlg : public CNodeColumnDlg {
public:
    CPDioNodeDlg(CMorvelDoc* doc, std::function<void()> closed);

protected:
    std::vector<morvel::NodeField> Readings(const HOST_STATUS& record) const override;
};

class CTmprNodeDlg : public CNodeColumnDlg {
public:
    CTmprNodeDlg(CMorvelDoc* doc, std::function<void()> closed);

protected:
    std::vector<morvel::NodeField> Readings(const HOST_STATUS& record) const override;
};

/// One of the interface dialog's index indicators: a static whose text colour the dialog sets.
class CLedStatic : public wxStaticText {
public:
    using wxStaticText::wxStaticText;
};

/// The laser, sensor and interface node: every sensor bit, the container type, the pressure, and
/// the index indicators while the instrument needs an index position.
class CIntcNodeDlg : public CNodeDlg {
public:
    CIntcNodeDlg(CMorvelDoc* doc, std::function<void()> closed);
    void RefreshFromStatus(const HOST_STATUS& record) override;
    /// The indicators "Z Lock", "A2", "A1", "B1", "B2" (null before the window exists).
    CLedStatic* Indicator(int index) const { return m_leds[index]; }

protected:
    BOOL OnInitDialog() override;
    std::vector<morvel::NodeField> Readings(const HOST_STATUS& record) const override;

private:
    std::array<CLedStatic*, 5> m_leds{};
};

/// The scan stage node: the home sensor and the focus stage control, whose settings live in the
/// document.
class CScanNodeDlg : public CNodeDlg {
public:
    CScanNodeDlg(CMorvelDoc* doc, std::function<void()> closed);
    void LoadFromDoc() override;
    void StoreToDoc() override;

protected:
    BOOL OnInitDialog() override;
    std::vector<morvel::NodeField> Readings(const HOST_STATUS& record) const override;

private:
    /// The radios, the steps of the chosen mode and which controls take input.
    void showFocusControl();
    void chooseMode(bool whileScanning);
    int& modeSteps() { return m_applyWhileScanning ? m_scanSteps : m_idleSteps; }
    void onApply();

    int m_focusLines = 0;
    int m_idleSteps = 0;
    int m_scanSteps = 0;
    int m_forward = 1;
    int m_applyWhileScanning = 1;
    int m_home = 0;
};

/// The status bytes of all nine nodes side by side; Refresh asks for every node's status.
class CAllNodeStatusDlg : public CNodeDlg {
public:
    CAllNodeStatusDlg(CMorvelDoc* doc, std::function<void()> closed);
    void RefreshFromStatus(const HOST_STATUS& record) override;

protected:
    std::vector<morvel::NodeField> Readings(const HOST_STATUS&) const override { return {}; }
    void OnRefresh() override;
};

/// The dialog a Node Status command opens (33009 to 33017, 33040), not yet created, or
/// null for another id. Its window owns it once created.
CNodeDlg* MakeNodeDialog(int command, CMorvelDoc* doc, std::function<void()> closed,
                         const float* totalCurrent);
