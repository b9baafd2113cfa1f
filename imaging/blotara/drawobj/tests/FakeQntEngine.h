// FakeQntEngine.h -- a quantitation engine for tests: its results record the outline they were
// made from and count themselves, so a test sees each one freed exactly once.
#pragma once

#include "drawobj/MDrawObject.h"
#include "drawobj/QntEngine.h"
#include "drawobj/QntSemantics.h"

#include <string>
#include <utility>
#include <vector>

namespace fakeqnt {

/// Results alive now; every fake result counts itself.
inline int g_live = 0;

// Construction and destruction move g_live by one each way. The destructor is protected, so a test
// cannot put a blob on the stack or delete it directly; it has to be held through a QntRef.
class FakeBlob : public QntResult {
public:
    explicit FakeBlob(std::vector<CPoint> outline) : outline(std::move(outline)) { ++g_live; }
    void setKey(const std::string& k) override { key = k; }
    std::string getKey() const override { return key; }
    // A test sets agrees to 0 to make the result answer no when asked about its destruction.
    int onDestroy() override { return agrees; }

    std::vector<CPoint> outline;
    std::string key;
    int agrees = 1;

protected:
    ~FakeBlob() override { --g_live; }
};

class FakeList : public QntResultList {
public:
    FakeList() { ++g_live; }
    void setKey(const std::string& k) override { key = k; }
    std::string getKey() const override { return key; }
    void addBlob(QntResult* blob) override
    {
        // Null is dropped here, so entries holds no empty references and blobAt returns null just
        // for an index past the end.
        if (blob)
            entries.emplace_back(blob);
    }
    void addBlobs(QntResultList* other) override
    {
        // The other list keeps its entries, so afterwards both lists refer to the same blobs. A
        // null list adds nothing.
        for (std::size_t i = 0; other && i < other->blobCount(); ++i)
            addBlob(other->blobAt(i));
    }
    std::size_t blobCount() const override { return entries.size(); }
    QntResult* blobAt(std::size_t i) const override
    {
        return i < entries.size() ? entries[i].get() : nullptr;
    }
    void removeAll() override { entries.clear(); }
    int onDestroy() override { return 1; }

    std::vector<QntRef<QntResult>> entries;
    std::string key;
    int hasOptions = 0;

protected:
    ~FakeList() override { --g_live; }
};

class FakeCoordinator : public QntEngine {
public:
    QntRef<QntResult> quantifyObject(MDrawObject& object, const CBgCorrectionSettings& settings) override
    {
        // The call is counted and its settings are kept before the failing check, so a test can
        // also see attempts that gave no result.
        ++calls;
        lastSettings = settings;
        if (failing)
            return {};
        std::vector<CPoint> outline;
        // The outline is stored in image coordinates as the object is placed now; moving the
        // object later does not change a blob already made.
        for (const CPoint* p : object.getPoints())
            outline.push_back(object.localToImage(*p));
        return QntRef<QntResult>(new FakeBlob(outline));
    }
    QntRef<QntResultList> makeResultList() override { return QntRef<QntResultList>(new FakeList); }
    void copyVolumeReportOptions(QntResultList& list) override
    {
        // The cast is unchecked, so the list must be a FakeList, such as makeResultList hands out.
        static_cast<FakeList&>(list).hasOptions = 1;
    }
    int useGridColumn() override { return byColumn; }
    int getImageSize(int& w, int& h) override
    {
        w = width;
        h = height;
        return 1;
    }
    // The result refers to the public member, so a test that changes user changes what callers
    // read next.
    const CBgCorrectionSettings& userBgCorrectionSettings() override { return user; }

    int calls = 0;
    int failing = 0;
    int byColumn = 0;
    int width = 1000;
    int height = 1000;
    CBgCorrectionSettings user;
    CBgCorrectionSettings lastSettings;
};

/// Attaches a state to `object` as the program's manager does; the object ends it on removal.
inline QntSemantics* attach(MDrawObject& object, FakeCoordinator& coordinator)
{
    // The object takes over the state through setOwner. The returned pointer is for looking at the
    // state, and the caller must not delete it.
    auto* state = new QntSemantics(&object, &coordinator);
    object.setOwner(state);
    return state;
}

} // namespace fakeqnt
