// MFactory.cpp -- the run-time class of the managers' common base.
#include "drawobj/MFactory.h"

#include "drawobj/DocumentFile.h"

IMPLEMENT_DYNAMIC(MFactory, CDocument)

BOOL MFactory::OnOpenDocument(const char* path)
{
    return drawobj::openDocument(*this, path);
}

BOOL MFactory::OnSaveDocument(const char* path)
{
    return drawobj::saveDocument(*this, path);
}

BOOL MFactory::OnCloseDocument()
{
    drawobj::closeDocument(*this);
    return 1;
}
