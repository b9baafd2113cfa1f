// PrintChoice.cpp -- the toolkit's print dialog used on its own.
#include <ui/PrintChoice.h>

#include <ui/MessageBox.h>

#ifdef __WXGTK__
#include <wx/gtk/print.h>
#endif

#include <cstring>

#ifdef __WXGTK__
// The few calls of the system's print framework needed here; its headers are not installed
// beside the toolkit's.
extern "C" {
unsigned long g_signal_connect_data(void* instance, const char* signal, void (*handler)(), void* data,
                                    void (*destroy)(void*, void*), int flags);
void g_signal_handler_disconnect(void* instance, unsigned long id);
char* g_filename_from_uri(const char* uri, char** hostname, void** error);
void g_free(void* memory);
void gtk_print_operation_cancel(GtkPrintOperation* operation);
GtkPrintSettings* gtk_print_operation_get_print_settings(GtkPrintOperation* operation);
const char* gtk_print_settings_get(GtkPrintSettings* settings, const char* key);
void gtk_print_settings_unset(GtkPrintSettings* settings, const char* key);
}
#endif

namespace ui {

#ifdef __WXGTK__
namespace {

struct Choice {
    wxGtkPrintNativeData* native = nullptr;
    bool chosen = false;
};

// The operation starts printing once the user pressed Print: the settings are what was chosen,
// and the job stops here, before it has a page.
void onBeginPrint(GtkPrintOperation* operation, GtkPrintContext*, void* data)
{
    auto* choice = static_cast<Choice*>(data);
    choice->chosen = true;
    choice->native->SetPrintConfig(gtk_print_operation_get_print_settings(operation));
    gtk_print_operation_cancel(operation);
}

} // namespace
#endif

bool runPrintChoice(wxPrintDialog& dialog)
{
#ifdef __WXGTK__
    // The dialog prints as soon as it closes, and with no pages to print it answers Cancel even
    // for Print.
    wxPrintData& data = dialog.GetPrintDialogData().GetPrintData();
    auto* native = dynamic_cast<wxGtkPrintNativeData*>(data.GetNativeData());
    GtkPrintOperation* operation = native ? native->GetPrintJob() : nullptr;
    if (operation != nullptr) {
        Choice choice{native, false};
        const unsigned long handler = g_signal_connect_data(
            operation, "begin-print", reinterpret_cast<void (*)()>(&onBeginPrint), &choice, nullptr, 0);
        const int answer = dialog.ShowModal();
        g_signal_handler_disconnect(operation, handler);
        if (answer == wxID_OK)
            return true;
        if (!choice.chosen)
            return false;
        data.ConvertFromNative();
        return true;
    }
#endif
    return dialog.ShowModal() == wxID_OK;
}

PrintFile printFileOf(const wxPrintData& data)
{
    PrintFile file;
    if (data.GetPrintMode() == wxPRINT_MODE_FILE && !data.GetFilename().empty()) {
        file.path = data.GetFilename().utf8_string();
        file.format = "ps";
        return file;
    }
#ifdef __WXGTK__
    auto* native = dynamic_cast<wxGtkPrintNativeData*>(data.GetNativeData());
    GtkPrintSettings* settings = native ? native->GetPrintConfig() : nullptr;
    if (settings == nullptr)
        return file;
    // An output address is left over when another printer is chosen later: only the file printer,
    // under the name the toolkit's own print data gives it, writes there.
    const char* uri = gtk_print_settings_get(settings, "output-uri");
    const char* printer = gtk_print_settings_get(settings, "printer");
    if (uri == nullptr || printer == nullptr || std::strcmp(printer, "Print to File") != 0)
        return file;
    char* path = g_filename_from_uri(uri, nullptr, nullptr);
    if (path == nullptr)
        return file;
    file.path = path;
    g_free(path);
    const char* format = gtk_print_settings_get(settings, "output-file-format");
    file.format = format ? format : "pdf";
#endif
    return file;
}

bool adoptPostScriptFile(wxPrintData& data)
{
    const PrintFile file = printFileOf(data);
    if (file.path.empty())
        return true;
    if (file.format != "ps") {
        AfxMessageBox(kPostScriptOnly, MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    data.SetPrintMode(wxPRINT_MODE_FILE);
    data.SetFilename(wxString::FromUTF8(file.path));
#ifdef __WXGTK__
    // The file is the program's to write, so the print system's format is not needed; and a
    // dialog opened on a set-up that names one reads freed memory while it builds its format
    // buttons, so the next dialog opens on its default format instead.
    if (auto* native = dynamic_cast<wxGtkPrintNativeData*>(data.GetNativeData()))
        if (GtkPrintSettings* settings = native->GetPrintConfig())
            gtk_print_settings_unset(settings, "output-file-format");
#endif
    return true;
}

} // namespace ui
