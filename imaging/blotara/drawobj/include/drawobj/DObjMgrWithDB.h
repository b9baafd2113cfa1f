// drawobj/DObjMgrWithDB.h -- the object manager of one image channel bound to that channel's
// object file: loads the objects once, saves them beside any image path, and, opened as a document
// from an object file, reads it and offers to save it on closing.
#pragma once

#include "drawobj/DBAccess.h"
#include "drawobj/MDrawObjectMgrExt.h"

#include <memory>
#include <string>

class DObjMgrWithDB : public MDrawObjectMgrExt {
    DECLARE_DYNCREATE(DObjMgrWithDB)
public:
    static constexpr const char* kNoStoreReference = "No DB Reference";
    static constexpr const char* kLoadCompleted = "Load Objects Completed";
    static constexpr const char* kSaveCompleted = "Save Completed";
    static constexpr const char* kSaveObjectsCompleted = "Save Objects Completed";
    /// Answered instead of a completion when the object file could not be written.
    static constexpr const char* kSaveFailed = "Save Failed";
    static constexpr const char* kSaveQuestion = "Would you like to save the changes?";

    DObjMgrWithDB();
    ~DObjMgrWithDB() override;

    std::string getFactoryName() const override { return "DObjMgrWithDB"; }
    int getFactoryId() const override { return 702; }

    /// Takes the store over (it must be a DBAccess; null clears the store) and loads its objects.
    int attachStore(Notifier* store) override;
    /// The store the manager owns, set directly by the image document.
    void setStore(std::unique_ptr<DBAccess> store) { m_store = std::move(store); }
    DBAccess* getStore() const { return m_store.get(); }
    int isLoaded() const { return m_loaded; }

    /// Writes every object to the object file of `imagePath`; the store keeps its own path.
    std::string storeSave(const std::string& imagePath) override;
    /// As storeSave: every object is written whatever `objects` holds.
    std::string storeSaveObjects(const Selection& objects, const std::string& imagePath) override;
    /// Loads the objects of `imagePath`'s object file once.
    std::string storeLoad(const std::string& imagePath) override;

    BOOL OnOpenDocument(const char* path) override;
    /// Asks to save a modified document opened from a file; FALSE when the user cancelled or the
    /// objects could not be written.
    BOOL OnCloseDocument() override;

protected:
    /// Told of each object a load added, in list order; the program's manager counts names here.
    virtual void objectLoaded(MDrawObject&) { }

private:
    /// Adds the store's objects unselected; true when the store read an array.
    bool loadFromStore(const std::string& imagePath);
    /// Writes every object through `store`; false when nothing was written.
    bool writeAll(DBAccess& store);

    std::unique_ptr<DBAccess> m_store;
    int m_loaded = 0;
};
