// shellwx/CBlotaraApp.h -- the image program's application object: start-up with the splash
// picture, the document templates, opening a file once, finding an open document by file, the
// program-wide message box and the application's commands (About, Exit, Help, start-up
// magnification). The program's toolkit application owns one and forwards idle time and input.
#pragma once

#include <graphs/GraphHost.h>
#include <chrome/MainFrameActions.h>
#include <shellwx/ImageFrameHost.h>
#include <shellwx/ProgramWiring.h>
#include <shellwx/ShellHost.h>

#include <ui/MessageBox.h>
#include <ui/Object.h>
#include <ui/Types.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class CDocument;
class CMainFrame;
class CMultiDocTemplate;
class CStartupSplashDlg;
class wxEvent;

class CBlotaraApp : public ShellHost, public blotara::GraphHost, public ImageAppHost {
public:
    // Command ids the application handles.
    enum : int {
        ID_APP_ABOUT = blotara::action::kAbout,
        ID_FILE_OPEN = blotara::action::kFileOpen,
        ID_FILE_PRINT_SETUP = blotara::action::kFilePrintSetup,
        ID_APP_EXIT = blotara::action::kAppExit,
        ID_HELP_INDEX = blotara::action::kHelp,
        ID_HELP_USING = blotara::action::kUsingHelp,
        ID_HELP_BUTTON = 9,
        ID_FIT_TO_WINDOW = blotara::action::kFitToWindow,
        ID_STARTUP_FULL_SIZE = 10046,
        ID_FILE_DELETE = blotara::action::kFileDelete,
    };
    /// The start-up magnification commands and the factor each sets.
    struct Magnification {
        int command;
        const char* text;
        double factor;
    };
    static const std::vector<Magnification>& Magnifications();

    static constexpr const char* kCaption = "Blotara";
    /// The open prompt's filter, titles and patterns between bars, closed by two bars.
    static constexpr const char* kFileFilter =
        "ZQ Files(*.ds;*.gel)|*.ds;*.gel|Data Set Files (*.ds)|*.ds|Gel Files (*.gel)|*.gel|TIFF Files "
        "(*.tif)|*.tif|Graph Files (*.gph)| *.gph|All Files (*.*)|*.*||";
    static constexpr std::uint32_t kSplashMilliseconds = 7000;

    CBlotaraApp();
    /// Empties the draw-object clipboard; the main window must be gone by now.
    ~CBlotaraApp() override;
    CBlotaraApp(const CBlotaraApp&) = delete;
    CBlotaraApp& operator=(const CBlotaraApp&) = delete;

    /// The start-up: templates, main frame and window, splash (only without a command line), the
    /// file named by the command line (all arguments joined by blanks are one path). FALSE when
    /// the main window could not be made.
    BOOL InitInstance(const std::string& commandLine);
    /// Idle time: TRUE while the splash waits out its time, then the splash closes.
    BOOL OnIdle(long count);
    /// A key or mouse press anywhere closes the splash; the input goes on as usual.
    void PreTranslateMessage(const wxEvent& event);

    CMainFrame* GetMainFrame() const { return m_mainFrame; }
    /// Makes `doc` the application's, under `tpl` (kept in the template list order).
    void AddDocTemplate(std::unique_ptr<CMultiDocTemplate> tpl);
    const std::vector<std::unique_ptr<CMultiDocTemplate>>& DocTemplates() const { return m_templates; }
    /// A kind of document read from files with `extension` (lower case, with its dot): `tpl`, one
    /// of the application's templates, makes its frames; `open` reads a file into a new document
    /// (null when it cannot); `saveModified` asks about unsaved changes before the program ends
    /// (FALSE stops the exit).
    struct FileKind {
        std::string extension;
        CMultiDocTemplate* tpl = nullptr;
        std::function<std::unique_ptr<CDocument>(const char* path)> open;
        std::function<BOOL(CDocument& doc)> saveModified;
    };
    void AddFileKind(FileKind kind);
    /// What the graph windows plug into the program; the wiring made with the main window installs
    /// it. Set before InitInstance.
    void SetGraphWindows(blotara::GraphWindowHooks hooks) { m_graphWindows = std::move(hooks); }
    /// The template of gel, TIFF and data-set files (image document, image frame, image view);
    /// InitInstance registers it.
    void RegisterImageTemplate();

    /// Activates the document that has `path` open, or opens it; null when it cannot be opened.
    /// After a failed open "Fit to Window" goes to the main window.
    CDocument* OpenDocumentFile(const char* path);
    /// The open document with the file: paths compare without regard to case, data sets through
    /// their channel folder. A file shown as a channel image gives the document showing it when
    /// `returnDocument` is set, else that channel image (an `Img`), which a copy reads.
    CDocument* FindOpenDocument(const char* path, BOOL returnDocument = TRUE) const;
    /// Every message box of the program: owned by the main window with the caption "Blotara".
    int DoMessageBox(const char* prompt, UINT type, UINT helpId);

    /// File Delete: a data-set or other file chosen in the Delete dialog, after confirmation and
    /// only when no open document uses it.
    void OnFileDelete();

    /// File Open: the open prompt, then every chosen path in the prompt's order.
    void OnFileOpen();
    /// The open prompt with `title` and the dialog flags (0x200 several files, 0x1000 the files
    /// must exist); the chosen paths are appended to `names`. IDOK or IDCANCEL.
    int PromptFileNames(std::vector<std::string>& names, const char* title, DWORD flags);
    /// A filter of bar-separated titles and patterns as the toolkit takes it: without the closing
    /// bars and without blanks around the patterns.
    static std::string ToolkitFilter(std::string_view filter);
    /// Print Setup: the printer chosen becomes the program's, for images and reports alike.
    void OnFilePrintSetup();
    void OnAppAbout();
    void OnAppExit();
    void OnHelpIndex();
    void OnHelpUsing();
    void OnStartupFullSize();
    void OnStartupMagnification(int command);
    /// The check mark of a start-up magnification command.
    bool IsMagnificationChecked(int command) const;

    // ShellHost
    BOOL SaveAllModified() override;
    void CloseAllDocuments(BOOL endSession) override;
    void SetClosing(bool closing) override { m_closing = closing ? 1 : 0; }
    bool IsClosing() const override { return m_closing != 0; }
    void SetInspector(CInspectorWnd* inspector) override { m_pInspector = inspector; }
    void DestroySplash() override;
    void OpenFile(const std::string& path) override;
    /// Closes the active data set, removes its separated channel files, marks it unseparated and
    /// opens it again; the user confirms first and may save unsaved objects.
    BOOL UndoFluorochromeSeparation() override;

    // GraphHost
    blotara::GraphFrameHost* GraphFrame() const override;
    CInspectorWnd* GraphInspector() const override { return m_pInspector; }
    int GraphMessageBox(const char* text, UINT type) override { return DoMessageBox(text, type, 0); }

    // ImageAppHost
    ImageFrameHost* ImageFrame() const override;
    CMultiDocTemplate* SelectionGraphTemplate(bool histogram) const override
    {
        return histogram ? m_pHistogramTemplate : m_pGraphTemplate;
    }
    std::vector<CDocument*> OpenDocuments() const override;

    CStartupSplashDlg* Splash() const { return m_splash; }

    CInspectorWnd* m_pInspector = nullptr;
    CMultiDocTemplate* m_pImageTemplate = nullptr;
    CMultiDocTemplate* m_pGraphTemplate = nullptr;
    CMultiDocTemplate* m_pHistogramTemplate = nullptr;
    CMultiDocTemplate* m_pReportTemplate = nullptr;
    std::uint32_t m_splashStartTick = 0;
    std::int32_t m_closing = 0;
    /// Raised while a message box of the program is up: DoMessageBox's, and every box library
    /// code shows through AfxMessageBox.
    std::int32_t m_inMessageBox = 0;
    std::string m_fileFilter;
    std::string m_defaultExt = "txt";

private:
    /// The platform's open of a file not open yet, by its extension; null on failure.
    CDocument* openNewDocument(const char* path);
    /// The keyboard focus for the window of a document just opened.
    void focusOpenedDocument(CDocument* opened, bool inspectorWasShown);

    void bindCommands();
    void closeSplash();
    const FileKind* fileKindOf(const CMultiDocTemplate* tpl) const;

    int m_messageBoxDepth = 0;
    ui::MessageBoxWatcher m_previousWatcher;
    CMainFrame* m_mainFrame = nullptr;
    CStartupSplashDlg* m_splash = nullptr; // a window: it deletes itself when destroyed
    std::vector<std::unique_ptr<CMultiDocTemplate>> m_templates;
    std::vector<FileKind> m_fileKinds;
    blotara::GraphWindowHooks m_graphWindows;
};
