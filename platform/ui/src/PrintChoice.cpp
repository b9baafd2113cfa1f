// PrintChoice.cpp -- the toolkit's print dialog used on its own.
#include <ui/PrintChoice.h>

#include <ui/MessageBox.h>

#ifdef __WXGTK__
#include <wx/gtk/print.h>
#include <wx/timer.h>
#endif

#include <cstddef>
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
void* gtk_window_list_toplevels();
void g_list_free(void* list);
const char* g_type_name_from_instance(void* instance);
int gtk_widget_get_visible(void* widget);
std::size_t gtk_container_get_type();
std::size_t gtk_radio_button_get_type();
int g_type_check_instance_is_a(void* instance, std::size_t type);
void gtk_container_forall(void* container, void (*callback)(void*, void*), void* data);
void* g_object_get_data(void* object, const char* key);
int gtk_toggle_button_get_active(void* button);
void gtk_toggle_button_set_active(void* button, int active);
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

// A node of the toolkit's lists.
struct ListNode {
    void* data;
    ListNode* next;
    ListNode* prev;
};

// The file printer's button of one output format under `widget`: a radio button that carries the
// format's name as its value, as the dialog builds them.
void* formatButton(void* widget, const char* format)
{
    struct Search {
        const char* format;
        void* found;
    } search{format, nullptr};
    gtk_container_forall(
        widget,
        [](void* child, void* data) {
            auto* s = static_cast<Search*>(data);
            if (s->found != nullptr)
                return;
            if (g_type_check_instance_is_a(child, gtk_radio_button_get_type()) != 0) {
                const auto* value = static_cast<const char*>(g_object_get_data(child, "value"));
                if (value != nullptr && std::strcmp(value, s->format) == 0)
                    s->found = child;
                return;
            }
            if (g_type_check_instance_is_a(child, gtk_container_get_type()) != 0)
                s->found = formatButton(child, s->format);
        },
        &search);
    return search.found;
}

// Pages go to a file only as PostScript, so the dialog offers that format first. Seeding the
// settings with it cannot do this: the dialog's format buttons start on the first one, and setting
// the seeded one unsets the first, whose handler replaces the option's value while the dialog is
// still comparing the old one with the remaining buttons (a read of freed memory). So the format
// is picked once the dialog has built its buttons, as a click would pick it, and only once, so the
// user's own pick stands.
class PostScriptFirst {
public:
    PostScriptFirst()
    {
        m_timer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { poll(); });
        m_timer.Start(kPollMs);
    }
    ~PostScriptFirst() { m_timer.Stop(); }
    PostScriptFirst(const PostScriptFirst&) = delete;
    PostScriptFirst& operator=(const PostScriptFirst&) = delete;

private:
    static constexpr int kPollMs = 10;

    void poll()
    {
        auto* all = static_cast<ListNode*>(gtk_window_list_toplevels());
        void* button = nullptr;
        for (ListNode* node = all; node != nullptr && button == nullptr; node = node->next)
            if (std::strcmp(g_type_name_from_instance(node->data), "GtkPrintUnixDialog") == 0 &&
                gtk_widget_get_visible(node->data) != 0)
                button = formatButton(node->data, "ps");
        g_list_free(all);
        if (button == nullptr)
            return; // the dialog has not read the file printer's options yet, or shows another printer
        m_timer.Stop();
        if (gtk_toggle_button_get_active(button) == 0)
            gtk_toggle_button_set_active(button, 1);
    }

    wxTimer m_timer;
};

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
        // A format named in the settings is left out (see PostScriptFirst).
        if (GtkPrintSettings* settings = native->GetPrintConfig())
            gtk_print_settings_unset(settings, "output-file-format");
        PostScriptFirst postScript;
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
    // buttons (see runPrintChoice).
    if (auto* native = dynamic_cast<wxGtkPrintNativeData*>(data.GetNativeData()))
        if (GtkPrintSettings* settings = native->GetPrintConfig())
            gtk_print_settings_unset(settings, "output-file-format");
#endif
    return true;
}

} // namespace ui
