// TemplateIndicator.cpp -- check boxes and radio buttons that fit the box a template gives them.
#include <ui/TemplateIndicator.h>

#include <wx/checkbox.h>
#include <wx/radiobut.h>

#ifdef __WXGTK__
// The few calls of the toolkit's style layer needed here; its headers are not installed beside
// the toolkit's.
extern "C" {
struct _GdkScreen;
struct _GError;
struct _GtkCssProvider;
struct _GtkStyleContext;
_GdkScreen* gdk_screen_get_default(void);
_GtkCssProvider* gtk_css_provider_new(void);
int gtk_css_provider_load_from_data(_GtkCssProvider* provider, const char* data, long length,
                                    _GError** error);
void gtk_style_context_add_provider_for_screen(_GdkScreen* screen, void* provider, unsigned priority);
_GtkStyleContext* gtk_widget_get_style_context(GtkWidget* widget);
void gtk_style_context_add_class(_GtkStyleContext* context, const char* name);
GtkWidget* gtk_bin_get_child(GtkWidget* bin);
void gtk_label_set_ellipsize(GtkWidget* label, int mode);
void g_object_unref(void* object);
unsigned long gtk_check_button_get_type(void);
unsigned long gtk_label_get_type(void);
int g_type_check_instance_is_a(void* instance, unsigned long type);
}
#endif

namespace ui {

#ifdef __WXGTK__
namespace {

// GTK_STYLE_PROVIDER_PRIORITY_APPLICATION: above the theme, below the user's own style sheet.
constexpr unsigned kApplicationPriority = 600;
// PANGO_ELLIPSIZE_END
constexpr int kEllipsizeEnd = 3;
constexpr const char* kClass = "template-indicator";

// The theme puts 4 pixels on each side of the mark and after the label, and 2 above and below
// the control; a template leaves room only for the mark and a gap before the label.
constexpr const char* kStyle =
    "checkbutton.template-indicator, radiobutton.template-indicator { padding: 0; }\n"
    "checkbutton.template-indicator check, radiobutton.template-indicator radio { margin: 0; }\n"
    "checkbutton.template-indicator label, radiobutton.template-indicator label { margin: 0 0 0 4px; }\n";

// Once per process, for the screen every window of the program is on. The screen keeps its own
// reference to the style sheet.
bool installStyle()
{
    _GdkScreen* screen = gdk_screen_get_default();
    if (screen == nullptr)
        return false;
    _GtkCssProvider* provider = gtk_css_provider_new();
    const bool loaded = gtk_css_provider_load_from_data(provider, kStyle, -1, nullptr) != 0;
    if (loaded)
        gtk_style_context_add_provider_for_screen(screen, provider, kApplicationPriority);
    g_object_unref(provider);
    return loaded;
}

} // namespace
#endif

void fitIndicatorToTemplate(wxWindow* control)
{
#ifdef __WXGTK__
    if (dynamic_cast<wxCheckBox*>(control) == nullptr && dynamic_cast<wxRadioButton*>(control) == nullptr)
        return;
    static const bool styled = installStyle();
    // A check box aligned to the right is a box around the button: such a control keeps its look.
    GtkWidget* widget = control->GetHandle();
    if (!styled || widget == nullptr || !g_type_check_instance_is_a(widget, gtk_check_button_get_type()))
        return;
    gtk_style_context_add_class(gtk_widget_get_style_context(widget), kClass);
    GtkWidget* label = gtk_bin_get_child(widget);
    if (label != nullptr && g_type_check_instance_is_a(label, gtk_label_get_type()))
        gtk_label_set_ellipsize(label, kEllipsizeEnd);
    // The new margins change the control's least and best sizes.
    control->InvalidateBestSize();
#else
    (void)control;
#endif
}

} // namespace ui
