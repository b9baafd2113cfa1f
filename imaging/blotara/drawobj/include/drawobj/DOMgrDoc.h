// drawobj/DOMgrDoc.h -- the channel-document holder of an image: it owns the merged object
// document, lists one object document per channel, knows which one is current, switches the
// channel managers' linking between the overlay and side-by-side layouts, and repaints a rectangle
// in the other channels' views.
#pragma once

#include "drawobj/ChannelHolder.h"
#include "drawobj/DOMDoc.h"

#include <ui/Document.h>

#include <memory>
#include <vector>

class DObjMgrXList;

class DOMgrDoc : public CDocument, public ChannelHolder {
    DECLARE_DYNCREATE(DOMgrDoc)
public:
    /// Neither merged document nor manager: a merged document without managers.
    DOMgrDoc();
    /// Owns `merged`; when it is null, a new document on `manager` (without tool manager) becomes
    /// the merged document. `manager` serves only then.
    DOMgrDoc(std::unique_ptr<DOMDoc> merged, std::unique_ptr<MDrawObjectMgr> manager);
    /// The channel documents are neither closed nor destroyed; their managers forget the holder.
    ~DOMgrDoc() override;

    void SetPathName(const char* path) override;
    BOOL OnNewDocument() override;
    virtual BOOL OnOpenDocument(const char* path);
    virtual BOOL OnSaveDocument(const char* path);
    /// Closes and destroys the merged document, then closes the holder.
    virtual BOOL OnCloseDocument();

    /// Appends a channel document (null too) and answers its index; a linked channel manager
    /// learns this holder.
    int addDocument(DOMDoc* document);
    DOMDoc* getDocument(int index) const;
    void removeAll();
    int getCount() const { return static_cast<int>(m_documents.size()); }
    int getLastIndex() const { return getCount() - 1; }
    DOMDoc* getMergedDocument() const { return m_merged.get(); }
    int getMergedMode() const { return m_mergedMode; }
    /// The current channel document, else the merged one.
    DOMDoc* getActiveDocument() const;
    /// Makes the channel at `index` current; answers the document current before, or null (and
    /// changes nothing) for an index outside the list.
    DOMDoc* setActiveDocument(int index);
    DOMDoc* setMergedMode();
    /// Repaints `rect` in every channel whose manager is not `manager`; each receives the
    /// rectangle as the previous one left it.
    void invalidateOthers(CRect& rect, MDrawObjectMgr* manager) override;
    /// The overlay layout: the merged document current, channel managers unlinked and deselected.
    void selectAllChannels();
    /// The side-by-side layout: the channel at `index` current, channel managers linked.
    void selectChannel(int index);

    /// A linked channel manager going away: the holder no longer reaches it.
    void forgetManager(DObjMgrXList* manager) override;

    virtual int mouseMove(unsigned flags, CPoint point);
    virtual int lButtonDown(unsigned flags, CPoint point);
    virtual int lButtonUp(unsigned flags, CPoint point);
    virtual int keyChar(unsigned character, unsigned repeat, unsigned flags);
    virtual int keyDown(unsigned key, unsigned repeat, unsigned flags);
    virtual int keyUp(unsigned key, unsigned repeat, unsigned flags);
    virtual void doAction(unsigned action);
    virtual void draw(CDC* dc);
    virtual int pasteWithOffset();
    virtual int redo();

private:
    /// The document that receives the current layout's events: the merged one in merged mode.
    Notifier* eventTarget() const;
    /// Calls `call` on the merged document and then the channels the current mode reaches.
    template <class Call>
    void toShown(Call&& call);
    template <class Call>
    int toCurrent(Call&& call);

    int m_mergedMode = 1;
    DOMDoc* m_active = nullptr;
    std::unique_ptr<DOMDoc> m_merged;
    std::vector<DOMDoc*> m_documents;
    /// The channel managers that know this holder, told when it goes.
    std::vector<DObjMgrXList*> m_told;
};
