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
    void (*forall)(void*, void (*)(void*, void*), void*) = nullptr;
    std::size_t (*containerType)() = nullptr;
    std::size_t (*radioType)() = nullptr;
    int (*isA)(void*, std::size_t) = nullptr;
    const char* (*label)(void*) = nullptr;
    int (*shown)(void*) = nullptr;
    int (*active)(void*) = nullptr;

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
        find(forall, "gtk_container_forall");
        find(containerType, "gtk_container_get_type");
        find(radioType, "gtk_radio_button_get_type");
        find(isA, "g_type_check_instance_is_a");
        find(label, "gtk_button_get_label");
        find(shown, "gtk_widget_is_visible");
        find(active, "gtk_toggle_button_get_active");
    }
    bool ok() const
    {
        return setSetting && toplevels && freeList && typeName && selectedPrinter && responseWidget &&
               sensitive && visible && clicked && respond && forall && containerType && radioType && isA &&
               label && shown && active;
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

    /// The radio button labelled `text` under `widget`, shown to the user, or null: the dialog
    /// builds a printer's option buttons only once it has read that printer's details.
    void* radio(void* widget, const char* text) const
    {
        struct Search {
            const Toolkit* t;
            const char* text;
            void* found;
        } search{this, text, nullptr};
        forall(
            widget,
            [](void* child, void* data) {
                auto* s = static_cast<Search*>(data);
                if (s->found != nullptr)
                    return;
                const Toolkit& t = *s->t;
                if (t.isA(child, t.radioType()) != 0) {
                    const char* name = t.label(child);
                    if (name != nullptr && std::strcmp(name, s->text) == 0 && t.shown(child) != 0)
                        s->found = child;
                    return;
                }
                if (t.isA(child, t.containerType()) != 0)
                    s->found = t.radio(child, s->text);
            },
            &search);
        return search.found;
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
constexpr int kFormatPolls = 3;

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

ToolkitPrintToFile::ToolkitPrintToFile(std::filesystem::path path, Format format)
    : m_path(std::move(path)), m_format(format)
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
    // What the user picks in the dialog: the file printer and the file. The format is clicked once
    // shown, as a user would.
    if (!m_path.empty()) {
        data.SetPrinterName("Print to File");
        data.ConvertToNative();
        const std::string uri = fileUri(m_path);
        toolkit().setSetting(native->GetPrintConfig(), "output-uri", uri.c_str());
    }
    m_polls = 0;
    m_formatPolls = 0;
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
    // The dialog is shown before it has listed its printers and built the chosen one's options; a
    // click meant for one of those would land on whatever is there yet. The format buttons are
    // left a few polls after they appear, the time the program has to pick its own format.
    void* postScript = t.radio(dialog, "Postscript");
    void* pdf = t.radio(dialog, "PDF");
    m_formatPolls = postScript != nullptr && pdf != nullptr ? m_formatPolls + 1 : 0;
    const bool ready = m_formatPolls >= kFormatPolls && t.sensitive(postScript) != 0;
    if (t.selectedPrinter(dialog) != nullptr && button != nullptr && t.sensitive(button) && ready) {
        m_timer.Stop();
        if (postScript != nullptr)
            offered = t.active(postScript) != 0 ? "Postscript" : t.active(pdf) != 0 ? "PDF" : "another";
        void* format = m_format == Format::postScript ? postScript : m_format == Format::pdf ? pdf : nullptr;
        if (format != nullptr) {
            t.clicked(format);
            if (t.active(format) == 0) {
                answered = false;
                t.respond(dialog, kResponseCancel);
                return;
            }
        }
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
