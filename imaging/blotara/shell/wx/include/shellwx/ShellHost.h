// shellwx/ShellHost.h -- what the main frame asks of the application object, which owns the
// documents and the program-wide flags.
#pragma once

#include <ui/Types.h>

#include <string>

class CInspectorWnd;

class ShellHost {
public:
    virtual ~ShellHost() = default;
    /// Asks to save every modified document (one prompt each); FALSE when the user cancelled.
    virtual BOOL SaveAllModified() = 0;
    /// Closes every document.
    virtual void CloseAllDocuments(BOOL endSession) = 0;
    /// The application's closing flag.
    virtual void SetClosing(bool closing) = 0;
    virtual bool IsClosing() const = 0;
    /// The Inspector the frame made, kept where most code looks for it.
    virtual void SetInspector(CInspectorWnd* inspector) = 0;
    /// Removes the start-up picture when it is still up.
    virtual void DestroySplash() { }
    /// Opens the file in a new frame or activates the frame that shows it; the application reports
    /// its own errors. Nothing without an application.
    virtual void OpenFile(const std::string&) { }
    /// Reverts the active data set's fluorochrome separation; TRUE when it was reverted and opened
    /// again.
    virtual BOOL UndoFluorochromeSeparation() { return FALSE; }
};
