// DObjMgrWithDB.cpp -- loading and saving a channel's objects through its store, and the manager
// as a document of its own object file.
#include "drawobj/DObjMgrWithDB.h"

#include "drawobj/DocumentFile.h"

#include <ui/MessageBox.h>

#include <vector>

// Ties a manager to its object file in two ways: through an attached store kept in m_store, and as
// a document that opens a short-lived DBAccess on its own path. Both ways of saving go through
// writeAll, which writes the manager's full list. m_modified marks unsaved edits; it is cleared
// only after a successful write or a store load, so a failed save still leads to a question on
// closing.
IMPLEMENT_DYNCREATE(DObjMgrWithDB, MDrawObjectMgrExt)

DObjMgrWithDB::DObjMgrWithDB() = default;

DObjMgrWithDB::~DObjMgrWithDB()
{
    Notifier::m_modified = 0;
}

bool DObjMgrWithDB::loadFromStore(const std::string& imagePath)
{
    ObjectList* loaded = m_store->loadObjects(imagePath);
    if (!loaded)
        return false;
    // Noted before addObjects runs, so the later loop does not depend on what that call leaves in
    // the list.
    std::vector<MDrawObject*> added;
    for (const auto& object : *loaded)
        if (object)
            added.push_back(object.get());
    addObjects(*loaded, 0);
    m_loaded = 1;
    Notifier::m_modified = 0;
    // Runs after m_modified is cleared, so a change marked by objectLoaded stays marked. Objects
    // the manager did not keep are skipped.
    for (MDrawObject* object : added)
        if (indexOf(object) >= 0)
            objectLoaded(*object);
    return true;
}

// Takes ownership of the store, deletes the one held before and loads at once. Null just detaches;
// an object of another class changes nothing.
int DObjMgrWithDB::attachStore(Notifier* store)
{
    auto* access = dynamic_cast<DBAccess*>(store);
    if (store && !access)
        return 1; // not a store: nothing the manager could own
    m_store.reset(access);
    if (m_store)
        loadFromStore(m_store->getFileName());
    return 1;
}

bool DObjMgrWithDB::writeAll(DBAccess& store)
{
    std::vector<const MDrawObject*> objects;
    objects.reserve(m_objects.size());
    for (const auto& object : m_objects)
        objects.push_back(object.get());
    return store.save(objects);
}

std::string DObjMgrWithDB::storeSave(const std::string& imagePath)
{
    if (!m_store)
        return kNoStoreReference;
    // The store is pointed at imagePath for this one write and then given its own path back,
    // whether or not the write worked.
    const std::string own = m_store->getFileName();
    m_store->setPath(imagePath);
    const bool written = writeAll(*m_store);
    m_store->setPath(own);
    // A failed write keeps the edits marked, so closing still offers to save them.
    if (!written)
        return kSaveFailed;
    Notifier::m_modified = 0;
    return kSaveCompleted;
}

// The selection is not used: the whole list is written, and only the success text differs.
std::string DObjMgrWithDB::storeSaveObjects(const Selection&, const std::string& imagePath)
{
    const std::string result = storeSave(imagePath);
    return result == kSaveCompleted ? kSaveObjectsCompleted : result;
}

// Does nothing once objects have been loaded. If no list was found, m_loaded stays unset and a
// later call tries again.
std::string DObjMgrWithDB::storeLoad(const std::string& imagePath)
{
    if (!m_store)
        return kNoStoreReference;
    if (m_loaded)
        return "";
    loadFromStore(imagePath);
    return kLoadCompleted;
}

BOOL DObjMgrWithDB::OnOpenDocument(const char* path)
{
    if (!MDrawObjectMgrExt::OnOpenDocument(path))
        return 0;
    DBAccess store(path);
    // A missing object file is no failure; the document opens without added objects.
    if (ObjectList* loaded = store.loadObjects(store.getFileName()))
        insertObjects(*loaded, 1);
    return 1;
}

BOOL DObjMgrWithDB::OnCloseDocument()
{
    if (!GetPathName().empty() && Notifier::m_modified == 1) {
        // Cancel or a failed write returns 0 and keeps the document open; No closes it with the
        // edits unsaved.
        switch (AfxMessageBox(kSaveQuestion, MB_YESNOCANCEL | MB_ICONINFORMATION)) {
        case IDCANCEL:
            return 0;
        case IDYES: {
            DBAccess store(GetPathName());
            // The store told the user why; the document stays open with its edits.
            if (!writeAll(store))
                return 0;
            Notifier::m_modified = 0;
            break;
        }
        default:
            break;
        }
    }
    return MDrawObjectMgrExt::OnCloseDocument();
}
