// quant/VBlobList.h -- result lists of blobs: the plain list that reports export and print, and the
// list of a grid or group that forwards its object's notifications to its members.
#pragma once

#include "quant/CVolumeReportOptions.h"
#include "quant/ReportOutput.h"
#include "quant/VBlob.h"

#include <drawobj/QntResult.h>
#include <ui/LogFont.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

class CDC;

class VBlobList {
public:
    /// Empty; search rectangle 0, 0, 1, 1; default options; the report font.
    VBlobList();
    VBlobList(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b);
    virtual ~VBlobList() = default;
    VBlobList(const VBlobList&) = delete;
    VBlobList& operator=(const VBlobList&) = delete;

    /// Appends a blob (or a nested list), taking a reference; null is ignored.
    void add(QntResult* item);
    /// Drops the list's reference to every entry and empties it.
    void deleteAll();
    std::size_t size() const { return m_items.size(); }
    QntResult* itemAt(std::size_t index) const
    {
        return index < m_items.size() ? m_items[index].get() : nullptr;
    }
    /// Reorders the entries by `less` (on QntResult pointers); equal entries keep their order.
    template <class Less>
    void sortItems(Less less)
    {
        std::stable_sort(
            m_items.begin(), m_items.end(),
            [&](const QntRef<QntResult>& a, const QntRef<QntResult>& b) { return less(a.get(), b.get()); });
    }
    /// The blobs in list order, those of nested lists in their place.
    std::vector<VBlob*> blobs() const;

    /// Each blob's fraction of the total positive volume; -1 for a negative volume; unchanged when
    /// the total is not positive.
    void computePercents();
    /// ScalePixel into `scale` (unchanged on a zero denominator); 1 for square-root data.
    static int readImageScale(Img* image, double& scale);

    /// The header line of the switched-on columns, then one row per blob.
    void exportText(std::FILE* file);
    /// The "Analysis Results" table from device height `y` on the open page of the job; pages
    /// after it through `pages`. Each page of a table wider than the page prints twice: the
    /// columns before the split, then the rest.
    void printReport(CDC* dc, int y, CReportPages& pages);

    QntRect searchRect{0, 0, 1, 1};
    std::int32_t selectedIndex = -1;
    std::int32_t columnCount = 0;
    CVolumeReportOptions options;
    CLogFont reportFont;

protected:
    std::vector<QntRef<QntResult>> m_items;
};

class QntBlobList : public VBlobList, public QntResultList {
public:
    QntBlobList() = default;

    // QntResultList
    void addBlob(QntResult* item) override { add(item); }
    void addBlobs(QntResultList* other) override;
    std::size_t blobCount() const override { return size(); }
    QntResult* blobAt(std::size_t index) const override { return itemAt(index); }
    void removeAll() override { deleteAll(); }
    void setKey(const std::string& key) override { m_key = key; }
    std::string getKey() const override { return m_key; }

    // Notifier
    /// The member under `point` (image pixels; right and bottom exclusive), nested lists asked in
    /// turn; 1 on a hit, 0 (selection kept) otherwise.
    int lButtonDown(unsigned flags, CPoint point) override;
    int onRename(TXSTATE state, Notifier* renamed) override;
    int onSize(TXSTATE state, long cx, long cy) override;
    int onMove(TXSTATE state, long x, long y) override;
    using Notifier::onMove;
    using Notifier::onSize;
    int onDestroy() override { return 1; }

    VBlob* hitBlob = nullptr;

protected:
    ~QntBlobList() override = default;

private:
    std::string m_key;
};
