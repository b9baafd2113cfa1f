// drawobj/DocumentFile.h -- what opening, saving and closing do for the object documents and
// managers, which keep no file contents of their own.
#pragma once

#include <ui/Document.h>

namespace drawobj {

/// Opening: TRUE when the file at `path` can be read; the document is then emptied, unmodified
/// and named after the path. Nothing is read: these documents' records carry no contents.
BOOL openDocument(CDocument& document, const char* path);
/// Saving: the document takes the path and is no longer modified. Nothing is written, so a
/// document without contents never empties a file that holds something.
BOOL saveDocument(CDocument& document, const char* path);
/// Closing: the views leave the document and its contents are emptied.
void closeDocument(CDocument& document);

} // namespace drawobj
