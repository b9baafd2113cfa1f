// ToolkitPrintToFile.cpp -- the toolkit's print dialog answered with its Print to File printer.
#include <ui/ToolkitPrintToFile.h>

#include <cctype>
#include <cstddef>
#include <cstring>
#include <string>
#include <utility>

#include <dlfcn.h>

#include <wx/cmndata.h>
#include <wx/dialog.h>
#include <wx/gtk/print.h>

namespace ui::testing {

namespace {

// The file and format of Print to File, and the dialog itself, belong to the toolkit underneath,
// which wx does not reach: its functions are found in the toolkit the program already loaded.
struct List {
    void* data;
    List* next;
    List* prev;
};
struct TypeClass {
    std::size_t type;
};
struct TypeInstance {
    TypeClass* typeClass;
};

struct Toolkit {
    void (*setSetting)(GtkPrintSettings*, const char*, const char*) = nullptr;
    List* (*toplevels)() = nullptr;
    void (*freeList)(List*) = nullptr;
    const char* (*typeName)(std::size_t) = nullptr;
    void* (*selectedPrinter)(void*) = nullptr;
    void* (*responseWidget)(void*, int) = nullptr;
    int (*sensitive)(void*) = nullptr;
    int (*visible)(void*) = nullptr;
    void (*clicked)(void*) = nullptr;
    void (*respond)(void*, int) = nullptr;

    Toolkit()
    {
        find(setSetting, "gtk_print_settings_set");
        find(toplevels, "gtk_window_list_toplevels");
        find(freeList, "g_list_free");
        find(typeName, "g_type_name");
        find(selectedPrinter, "gtk_print_unix_dialog_get_selected_printer");
        find(responseWidget, "gtk_dialog_get_widget_for_response");
        find(sensitive, "gtk_widget_is_sensitive");
        find(visible, "gtk_widget_get_visible");
        find(clicked, "gtk_button_clicked");
        find(respond, "gtk_dialog_response");
    }
    bool ok() const
    {
        return setSetting && toplevels && freeList && typeName && selectedPrinter && responseWidget &&
               sensitive && visible && clicked && respond;
    }
    /// The shown print dialog of the toolkit, or null.
    void* printDialog() const
    {
        void* found = nullptr;
        List* all = toplevels();
        for (List* node = all; node != nullptr && found == nullptr; node = node->next) {
            const auto* instance = static_cast<const TypeInstance*>(node->data);
            if (std::strcmp(typeName(instance->typeClass->type), "GtkPrintUnixDialog") == 0 &&
                visible(node->data))
                found = node->data;
        }
        freeList(all);
        return found;
    }

private:
    template <class F>
    static void find(F& function, const char* name)
    {
        function = reinterpret_cast<F>(dlsym(RTLD_DEFAULT, name));
    }
};

const Toolkit& toolkit()
{
    static const Toolkit t;
    return t;
}

constexpr int kResponseOk = -5;
constexpr int kResponseCancel = -6;
constexpr int kPollMs = 20;
constexpr int kMostPolls = 30000 / kPollMs; // the dialog lists its printers within this

std::string fileUri(const std::filesystem::path& path)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string uri = "file://";
    for (const char c : std::filesystem::absolute(path).string()) {
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) || std::strchr("/-._~", c) != nullptr)
            uri += c;
        else
            uri += std::string("%") + kHex[byte >> 4] + kHex[byte & 0xF];
    }
    return uri;
}

} // namespace

ToolkitPrintToFile::ToolkitPrintToFile(std::filesystem::path path) : m_path(std::move(path))
{
    m_timer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { poll(); });
    Register();
}

ToolkitPrintToFile::~ToolkitPrintToFile()
{
    m_timer.Stop();
    Unregister();
}

int ToolkitPrintToFile::Enter(wxDialog* dialog)
{
    auto* print = dynamic_cast<wxGtkPrintDialog*>(dialog);
    if (print == nullptr)
        return wxID_CANCEL;
    ++dialogs;
    wxPrintData& data = print->GetPrintDialogData().GetPrintData();
    auto* native = dynamic_cast<wxGtkPrintNativeData*>(data.GetNativeData());
    if (!toolkit().ok() || native == nullptr) {
        answered = false;
        return wxID_CANCEL;
    }
    // What the user picks in the dialog: the file printer and the file. The format stays the
    // dialog's first, PDF: presetting another makes the toolkit's option widget read freed memory.
    data.SetPrinterName("Print to File");
    data.ConvertToNative();
    const std::string uri = fileUri(m_path);
    toolkit().setSetting(native->GetPrintConfig(), "output-uri", uri.c_str());
    m_polls = 0;
    m_timer.Start(kPollMs);
    return wxID_NONE; // the dialog shows; the timer presses its Print
}

void ToolkitPrintToFile::poll()
{
    const Toolkit& t = toolkit();
    void* dialog = t.printDialog();
    if (dialog == nullptr)
        return;
    void* button = t.responseWidget(dialog, kResponseOk);
    if (t.selectedPrinter(dialog) != nullptr && button != nullptr && t.sensitive(button)) {
        m_timer.Stop();
        ++printed;
        t.clicked(button);
        return;
    }
    if (++m_polls > kMostPolls) {
        m_timer.Stop();
        answered = false;
        t.respond(dialog, kResponseCancel);
    }
}

} // namespace ui::testing
