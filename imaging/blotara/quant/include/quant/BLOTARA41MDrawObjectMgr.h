// quant/BLOTARA41MDrawObjectMgr.h -- the program's object manager of one image or image channel:
// every object it takes in lies inside the image, carries a name unique in the manager (written
// by the channel's convention) and a quantitation state bound to the manager's own coordinator.
#pragma once

#include "quant/QntCoordinator.h"

#include <drawobj/DObjMgrXList.h>

#include <memory>
#include <string>

class DOMDoc;
class MGroup;

/// The automatic-name generator: the object base numbers unnamed objects from its counter.
class CNameCounter {
public:
    CNameCounter(std::string baseName, int start) : m_counter(start), m_baseName(std::move(baseName)) { }
    virtual ~CNameCounter() { m_counter = 0; }

    int m_counter;
    std::string m_baseName;
};

class BLOTARA41MDrawObjectMgr : public DObjMgrXList {
    DECLARE_DYNCREATE(BLOTARA41MDrawObjectMgr)
public:
    /// Naming conventions of the channel roles.
    static constexpr int kSingleImage = 0;
    static constexpr int kMerged = 1;
    static constexpr int kFirstChannel = 2;
    static constexpr const char* kAllOutside = "All objects are out of boundary and are not added!";
    static constexpr const char* kSomeOutside = "object(s) out of boundary and are not added!";

    BLOTARA41MDrawObjectMgr();
    ~BLOTARA41MDrawObjectMgr() override;

    std::string getFactoryName() const override { return "BLOTARA41MDrawObjectMgr"; }
    int getFactoryId() const override { return 100; }

    /// Adds what lies inside the image (the rest is deleted), names clashing objects anew and
    /// gives every added object, group members included, a quantitation state.
    int addObjects(ObjectArray& objects, int select) override;
    /// As addObjects, but objects outside the image stay in `objects`.
    int insertObjects(ObjectArray& objects, int select) override;
    int addGroup(std::unique_ptr<MDrawObject> group, int select) override;
    /// The add the drawing tools use: always a generated name, no boundary test.
    int addSingleObject(std::unique_ptr<MDrawObject> object, int select) override;
    int pasteInPlace() override;
    int pasteAtCursor() override;
    /// Brings the name map up to date with the objects' present names (they are renamed
    /// elsewhere); 0.
    int renameObjects() override;
    /// Loads the object file through the store-bound manager, names the objects by the channel's
    /// convention and gives each a quantitation state.
    int attachStore(Notifier* store) override;
    /// The store's objects, added as attachStore adds them.
    std::string storeLoad(const std::string& imagePath) override;

    int mouseMove(unsigned flags, CPoint point) override;
    int lButtonDown(unsigned flags, CPoint point) override;
    int lButtonUp(unsigned flags, CPoint point) override;

    /// A name for `object` that the name map does not hold (a magic-wand seed keeps its own); the
    /// object is left with the name's stem.
    std::string generateName(MDrawObject* object);
    /// Rewrites the name to the channel's convention; 1 when it did.
    int applyChannelNaming(MDrawObject* object) const;
    /// Gives the object, and each member of a group, a new quantitation state.
    void attachQuantitation(MDrawObject* object);
    /// Makes the names of a group's members (nested members included) unique and enters them.
    void registerGroupMemberNames(MDrawObject& group);

    int getChannelRole() const override { return m_channelRole; }
    void setChannelRole(int role) { m_channelRole = role; }
    QntCoordinator* getCoordinator() const { return m_coordinator.get(); }
    CPoint getLastButtonDown() const override { return m_pressPoint; }
    int isDragPending() const { return m_dragPending; }
    void setObjectDocument(DOMDoc* document) { m_objectDocument = document; }
    DOMDoc* getObjectDocument() const { return m_objectDocument; }
    void setDocuments(CDocument* owner, CDocument* channel)
    {
        m_ownerDocument = owner;
        m_channelDocument = channel;
    }
    CDocument* getOwnerDocument() const { return m_ownerDocument; }
    CDocument* getChannelDocument() const { return m_channelDocument; }

    // The object base numbers unnamed objects from the name generator's counter.
    int getNameCounter() const override { return m_nameGenerator ? m_nameGenerator->m_counter : 0; }
    void setNameCounter(int counter) override
    {
        if (m_nameGenerator)
            m_nameGenerator->m_counter = counter;
    }
    bool isProgramManager() const override { return true; }

protected:
    void objectLoaded(MDrawObject& object) override;

private:
    /// The name loop of the adds: from `name`, a generated name while the map holds it.
    void settleName(MDrawObject& object, std::string name);
    /// The object joins the name map, the list and the view, and gets a quantitation state.
    MDrawObject* enter(std::unique_ptr<MDrawObject> object);
    /// Group members the list holds leave it; the others get generated names and states.
    void takeInMembers(MGroup& group);
    /// The shared steps of addObjects and insertObjects; an insert leaves refused objects with
    /// the caller instead of deleting them.
    int addInside(ObjectArray& objects, int select, bool insert);
    /// Clones of the clipboard's objects, each placed by `place`, named and entered.
    template <class Place>
    int pasteClones(Place&& place, bool atCursor);
    /// Paints the added objects, refreshes the views and tells how many were refused.
    void finishAdd(const Selection& added, std::size_t refused, bool refresh);
    void selectAdded(const Selection& added);

    std::unique_ptr<QntCoordinator> m_coordinator;
    CPoint m_pressPoint;
    int m_dragPending = 0;
    std::unique_ptr<CNameCounter> m_nameGenerator;
    CDocument* m_ownerDocument = nullptr;
    CDocument* m_channelDocument = nullptr;
    DOMDoc* m_objectDocument = nullptr;
    int m_channelRole = kSingleImage;
    /// Set while a store's objects are added: they take the generic add.
    bool m_loading = false;
};
