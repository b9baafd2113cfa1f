// DOMgrDoc.cpp -- the channel documents of an image, the current one, and the layout switches.
#include "drawobj/DOMgrDoc.h"

#include "drawobj/DObjMgrXList.h"
#include "drawobj/DObjMgrXMgr.h"
#include "drawobj/DocumentFile.h"

#include <algorithm>
#include <utility>

// Keeps the channel documents of an image beside one merged document and sends events, drawing and
// commands to whichever are current. m_mergedMode and m_active decide: input goes to a single
// target through toCurrent, while drawing and actions go to several documents through toShown. The
// merged document is owned here; the channel documents are plain pointers that must outlive their
// stay in the list. Channel managers of the linked kind are told that this object is their holder,
// and m_told remembers them so the destructor can take that back.
IMPLEMENT_DYNCREATE(DOMgrDoc, CDocument)

namespace {

// Null for a missing document, a document without a manager, or a manager of another kind.
DObjMgrXList* linkedChannelManager(const DOMDoc* document)
{
    return document ? dynamic_cast<DObjMgrXList*>(document->getObjectManager()) : nullptr;
}

} // namespace

DOMgrDoc::DOMgrDoc() : m_merged(std::make_unique<DOMDoc>()) { }

DOMgrDoc::DOMgrDoc(std::unique_ptr<DOMDoc> merged, std::unique_ptr<MDrawObjectMgr> manager)
    : m_merged(merged ? std::move(merged) : std::make_unique<DOMDoc>(nullptr, std::move(manager)))
{ }

DOMgrDoc::~DOMgrDoc()
{
    m_active = nullptr;
    // The list is emptied before the walk, so a forgetManager call meanwhile cannot disturb it. A
    // manager that has since been given another holder is left alone.
    for (DObjMgrXList* manager : std::exchange(m_told, {}))
        if (manager->getHolder() == this)
            manager->setHolder(nullptr);
    m_documents.clear();
    m_mergedMode = 0;
}

void DOMgrDoc::SetPathName(const char* path)
{
    if (m_merged)
        m_merged->SetPathName(path);
    CDocument::SetPathName(path);
}

BOOL DOMgrDoc::OnNewDocument()
{
    return CDocument::OnNewDocument() ? 1 : 0;
}

BOOL DOMgrDoc::OnOpenDocument(const char* path)
{
    return drawobj::openDocument(*this, path);
}

BOOL DOMgrDoc::OnSaveDocument(const char* path)
{
    return drawobj::saveDocument(*this, path);
}

// Frees the merged document before closing this one, which is why the other methods test m_merged
// before using it.
BOOL DOMgrDoc::OnCloseDocument()
{
    if (m_merged) {
        m_merged->OnCloseDocument();
        m_merged.reset();
    }
    drawobj::closeDocument(*this);
    return 1;
}

// Returns the position of the new entry. A null document is accepted and takes up an index, so
// loops over m_documents must test each one.
int DOMgrDoc::addDocument(DOMDoc* document)
{
    const int index = getCount();
    m_documents.push_back(document);
    if (DObjMgrXList* manager = linkedChannelManager(document)) {
        manager->setHolder(this);
        // Two documents may share a manager; it is noted once.
        if (std::find(m_told.begin(), m_told.end(), manager) == m_told.end())
            m_told.push_back(manager);
    }
    return index;
}

// Called from the manager's destructor, so that this object's own destructor does not touch a
// manager that is gone.
void DOMgrDoc::forgetManager(DObjMgrXList* manager)
{
    std::erase(m_told, manager);
}

DOMDoc* DOMgrDoc::getDocument(int index) const
{
    if (index < 0 || index > getLastIndex())
        return nullptr;
    return m_documents[static_cast<std::size_t>(index)];
}

// m_told is kept on purpose: managers of removed documents still point here and must be released
// by the destructor.
void DOMgrDoc::removeAll()
{
    m_active = nullptr;
    m_documents.clear();
}

// Falls back to the merged document when no channel is active, and is null once that has been
// closed too.
DOMDoc* DOMgrDoc::getActiveDocument() const
{
    return m_active ? m_active : m_merged.get();
}

// Returns the document that was active before, not the new one. An index out of range gives null
// and changes nothing.
DOMDoc* DOMgrDoc::setActiveDocument(int index)
{
    if (index < 0 || index > getLastIndex())
        return nullptr;
    DOMDoc* previous = getActiveDocument();
    m_mergedMode = 0;
    m_active = m_documents[static_cast<std::size_t>(index)];
    return previous;
}

DOMDoc* DOMgrDoc::setMergedMode()
{
    DOMDoc* previous = getActiveDocument();
    m_active = nullptr;
    m_mergedMode = 1;
    return previous;
}

// The calling manager passes itself and is left out, along with empty entries and documents
// without a manager.
void DOMgrDoc::invalidateOthers(CRect& rect, MDrawObjectMgr* manager)
{
    for (DOMDoc* document : m_documents) {
        MDrawObjectMgr* other = document ? document->getObjectManager() : nullptr;
        if (other && other != manager)
            other->invalidateRect(rect);
    }
}

// Linking is switched on in the merged manager and off in the channels; selectChannel does the
// reverse. The side that stops linking also drops its selection.
void DOMgrDoc::selectAllChannels()
{
    setMergedMode();
    if (m_merged)
        if (auto* merged = dynamic_cast<DObjMgrXMgr*>(m_merged->getObjectManager()))
            merged->setLinking(1);
    for (DOMDoc* document : m_documents)
        if (DObjMgrXList* manager = linkedChannelManager(document)) {
            manager->setLinking(0);
            manager->deselectAll();
        }
}

void DOMgrDoc::selectChannel(int index)
{
    // Cleared here too, because setActiveDocument returns early on a bad index and would leave
    // merged mode on.
    m_mergedMode = 0;
    setActiveDocument(index);
    if (m_merged)
        if (auto* merged = dynamic_cast<DObjMgrXMgr*>(m_merged->getObjectManager())) {
            merged->setLinking(0);
            merged->deselectAll();
        }
    for (DOMDoc* document : m_documents)
        if (DObjMgrXList* manager = linkedChannelManager(document))
            manager->setLinking(1);
}

// Unlike getActiveDocument, this does not fall back to the merged document: outside merged mode
// with no active channel, events reach nobody and toCurrent answers 0.
Notifier* DOMgrDoc::eventTarget() const
{
    return m_mergedMode ? m_merged.get() : m_active;
}

template <class Call>
int DOMgrDoc::toCurrent(Call&& call)
{
    Notifier* target = eventTarget();
    return target ? call(*target) : 0;
}

int DOMgrDoc::mouseMove(unsigned flags, CPoint point)
{
    return toCurrent([&](Notifier& n) { return n.mouseMove(flags, point); });
}

int DOMgrDoc::lButtonDown(unsigned flags, CPoint point)
{
    return toCurrent([&](Notifier& n) { return n.lButtonDown(flags, point); });
}

int DOMgrDoc::lButtonUp(unsigned flags, CPoint point)
{
    return toCurrent([&](Notifier& n) { return n.lButtonUp(flags, point); });
}

int DOMgrDoc::keyChar(unsigned character, unsigned repeat, unsigned flags)
{
    return toCurrent([&](Notifier& n) { return n.keyChar(character, repeat, flags); });
}

int DOMgrDoc::keyDown(unsigned key, unsigned repeat, unsigned flags)
{
    return toCurrent([&](Notifier& n) { return n.keyDown(key, repeat, flags); });
}

int DOMgrDoc::keyUp(unsigned key, unsigned repeat, unsigned flags)
{
    return toCurrent([&](Notifier& n) { return n.keyUp(key, repeat, flags); });
}

// The merged document always comes first. With three channels set, merged mode makes four calls,
// and a single active channel makes two.
template <class Call>
void DOMgrDoc::toShown(Call&& call)
{
    if (m_merged)
        call(*m_merged);
    if (m_mergedMode) {
        for (DOMDoc* document : m_documents)
            if (document)
                call(*document);
    } else if (m_active) {
        call(*m_active);
    }
}

void DOMgrDoc::doAction(unsigned action)
{
    toShown([&](DOMDoc& d) { d.doAction(action); });
}

void DOMgrDoc::draw(CDC* dc)
{
    toShown([&](DOMDoc& d) { d.draw(dc); });
}

// In merged mode the command goes to the channels, not to the merged document. The |= calls each
// one even after a success, so results 0, 1, 0 give 1.
int DOMgrDoc::pasteWithOffset()
{
    if (m_mergedMode) {
        int result = 0;
        for (DOMDoc* document : m_documents)
            if (document)
                result |= document->pasteWithOffset();
        return result;
    }
    if (m_active)
        return m_active->pasteWithOffset();
    return m_merged ? m_merged->pasteWithOffset() : 0;
}

int DOMgrDoc::redo()
{
    if (m_mergedMode) {
        int result = 0;
        for (DOMDoc* document : m_documents)
            if (document)
                result |= document->redo();
        return result;
    }
    // The merged document is used only when merged mode is off and no channel is active.
    if (m_active)
        return m_active->redo();
    return m_merged ? m_merged->redo() : 0;
}
