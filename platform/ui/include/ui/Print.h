// Print.h -- printing a view through the toolkit's print system: each page is the view's
// OnPrepareDC and OnPrint on a CDC over the printer's page.
#pragma once

#include <wx/print.h>

#include <ui/View.h>

#include <functional>
#include <string>

class CViewPrintout : public wxPrintout {
public:
    /// `view` must outlive the printout.
    CViewPrintout(CView* view, const std::string& title);
    void OnPreparePrinting() override;
    void GetPageInfo(int* minPage, int* maxPage, int* pageFrom, int* pageTo) override;
    /// Open-ended jobs go on while the view's OnPrepareDC lets them.
    bool HasPage(int page) override;
    /// Prints page `page` into the whole printable page; false when the view stops the job there.
    bool OnPrintPage(int page) override;
    const CPrintInfo& printInfo() const { return m_info; }

private:
    void countOpenEndedPages();

    CView* m_view;
    CPrintInfo m_info;
    bool m_stopped = false;
};

namespace ui {
/// The File Print command: the toolkit's print dialog, then the pages. Returns false when nothing
/// was printed (cancelled, no printer, or the view refused in OnPreparePrinting).
bool printView(CView* view, const std::string& title);
/// Prints the view's pages as PostScript into `path` (what a print dialog answers when the user
/// prints to a file), on `setup`'s paper when given. The pages go to a temporary file beside
/// `path` that replaces it only when every page printed; false leaves `path` as it was.
bool printViewToFile(CView* view, const std::string& title, const std::string& path,
                     const wxPrintData* setup = nullptr);
/// Prints any printout's pages as PostScript into `path` the same way. When `cancelled` answers
/// true after a page, the job ends there and `path` stays as it was.
bool printToFile(wxPrintout& printout, const std::string& path, const wxPrintData* setup = nullptr,
                 const std::function<bool()>& cancelled = {});
/// The print dialog over `setup` (the program's printer set-up); OK keeps the chosen printer,
/// paper and file in `setup`, Cancel leaves it. Returns whether OK was chosen.
bool choosePrinter(wxWindow* parent, wxPrintData& setup);
/// The File Print Setup command: the page set-up dialog over `setup` (paper, orientation and the
/// printer they are for); OK keeps the choice in `setup`, Cancel leaves it.
bool choosePrintSetup(wxWindow* parent, wxPrintData& setup);
/// What became of a print the user started.
enum class PrintResult { printed, cancelled, failed };
/// The File Print command over `setup` (the program's paper and orientation): the toolkit's print
/// dialog, and the pages printed by the job that dialog belongs to, so whatever the dialog offers
/// gets them, a printer or its Print to File (PDF or PostScript). The toolkit's dialog cannot
/// stand apart from its job: shown alone it prints nowhere.
PrintResult printViewWithDialog(wxWindow* parent, CView* view, const std::string& title,
                                const wxPrintData& setup);
/// The pages of `view` to the printer `setup` names, or as PostScript into the file it chose (the
/// toolkit's own printer would ignore that file). Returns whether pages printed.
bool printViewTo(CView* view, const std::string& title, const wxPrintData& setup);
/// The File Print Preview command: the toolkit's preview frame over the view's pages.
bool previewView(CView* view, const std::string& title);
/// The same on `setup`'s paper.
bool previewView(CView* view, const std::string& title, const wxPrintData& setup);
} // namespace ui
