// drawobj/MFactory.h -- the base of the draw-object managers and the tool manager: a document
// that views attach to, with the notifier interface the canvas sends events through, and the
// editing commands every such document answers.
#pragma once

#include <core/Notifier.h>
#include <ui/Document.h>

#include <memory>
#include <string>
#include <vector>

class MDrawObject;

class MFactory : public CDocument, public Notifier {
    DECLARE_DYNAMIC(MFactory)
public:
    using ObjectArray = std::vector<std::unique_ptr<MDrawObject>>;

    MFactory() = default;
    ~MFactory() override = default;

    virtual std::string getFactoryName() const = 0;
    virtual int getFactoryId() const = 0;
    virtual int cut() { return 0; }
    virtual int copy() { return 0; }
    /// Takes the objects it accepts out of `objects`.
    virtual int insertObjects(ObjectArray&, int) { return 0; }
    virtual int paste() { return 0; }
    virtual int deselectAll() { return 0; }
    virtual int selectAll() { return 0; }

    unsigned getAction() override { return 0; }

    /// TRUE when the file at `path` could be opened (see drawobj/DocumentFile.h).
    virtual BOOL OnOpenDocument(const char* path);
    virtual BOOL OnSaveDocument(const char* path);
    /// TRUE when the document closed; a derived document may refuse (the user cancelled).
    virtual BOOL OnCloseDocument();
};
