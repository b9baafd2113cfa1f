// StdHeaderDlgTest.cpp -- the standard header window on a second-generation record: its rows, the
// copy of selected rows by Ctrl+C and by the context menu, closing, and its picture.
#include <tagedit/StdHeaderDlg.h>

#include <sampleio/CapFileInfo.h>
#include <ui/Commands.h>
#include <ui/GuiTest.h>

#include <wx/clipbrd.h>
#include <wx/listctrl.h>

#include <cstring>

namespace {

class StdHeaderWindow : public ui::testing::GuiTest { };

std::array<std::uint8_t, 632> record()
{
    ZQCapFileInfo h;
    h.version = 3.0f;
    std::memcpy(h.magic, "ESD1", 4);
    SetHeaderText(h.instrumentId, "322-0045");
    SetHeaderText(h.sampleName, "Plate 7 A01");
    SetHeaderText(h.operatorName, "Operator");
    h.laserMode = 5;
    h.runVoltage = 12.5f;
    h.pmtVoltage3 = 650;
    h.numCapillaries = 96;
    h.runStartTime = 1700000000;
    return h.Encode();
}

std::string clipboardText()
{
    std::string text;
    if (wxTheClipboard->Open()) {
        wxTextDataObject data;
        if (wxTheClipboard->GetData(data))
            text = data.GetText().ToStdString(wxConvUTF8);
        wxTheClipboard->Close();
    }
    return text;
}

void setClipboard(const char* text)
{
    ASSERT_TRUE(wxTheClipboard->Open());
    wxTheClipboard->SetData(new wxTextDataObject(text));
    wxTheClipboard->Close();
}

long rowOf(wxListCtrl* list, const char* name)
{
    return list->FindItem(-1, name);
}

TEST_F(StdHeaderWindow, ListsTheFieldsAndCopiesTheSelection)
{
    const auto header = record();
    CStdHeaderDlg* slot = nullptr;
    auto* dlg = new CStdHeaderDlg(&header, &slot);
    slot = dlg;
    ASSERT_TRUE(dlg->Create());
    pump();
    wxListCtrl* list = dlg->GetList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(dlg->GetTitle(), "Standard Header");
    EXPECT_EQ(list->GetItemText(rowOf(list, "Magic Number"), 1), "826561349");
    EXPECT_EQ(list->GetItemText(rowOf(list, "Laser Mode"), 1), "0x00000005");
    EXPECT_EQ(list->GetItemText(rowOf(list, "PMT Voltage 3"), 1), "650");
    EXPECT_NE(rowOf(list, "PMT Voltage 4"), -1);
    EXPECT_EQ(rowOf(list, "Flush Time 1"), -1);
    EXPECT_EQ(list->GetItemText(0, 0), "Sample Name");
    // The picture before any pointer moves over the list (its overlay scroll bar would show).
    expectLegible(dlg);
    expectMatchesReference(capture(dlg), CORVEX_TEST_DATA "/standard_header.png");

    // With nothing selected, Copy leaves the clipboard as it was.
    setClipboard("before");
    dlg->CopySelection();
    EXPECT_EQ(clipboardText(), "before");

    // Two rows selected with real clicks, copied with Ctrl+C in the list.
    wxRect first, second;
    ASSERT_TRUE(list->GetItemRect(0, first));
    ASSERT_TRUE(list->GetItemRect(2, second));
    click(list, first.GetPosition() + wxPoint(10, first.height / 2));
    click(list, second.GetPosition() + wxPoint(10, second.height / 2), wxMOD_CONTROL);
    pump();
    key('C', wxMOD_CONTROL);
    pump();
    EXPECT_EQ(clipboardText(), "Sample Name, Plate 7 A01\r\nRun Time, 0\r\n");

    // The context menu's Copy does the same.
    setClipboard("before");
    ui::setPopupMenuHandler([](wxMenu& menu, wxPoint) {
        EXPECT_EQ(menu.GetMenuItemCount(), 3u);
        return menu.FindItem("Copy");
    });
    click(list, first.GetPosition() + wxPoint(10, first.height / 2), 0, wxMOUSE_BTN_RIGHT);
    pump();
    ui::setPopupMenuHandler({});
    EXPECT_EQ(clipboardText(), "Sample Name, Plate 7 A01\r\nRun Time, 0\r\n");

    // Close destroys the window and clears the frame's pointer to it.
    click(dlg->FindWindow(wxID_OK), wxPoint(5, 5));
    pump();
    EXPECT_EQ(slot, nullptr);
}

} // namespace
