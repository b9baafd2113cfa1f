// VBlobList.cpp -- result lists: entries by counted reference, fractions, hits and notifications.
#include "quant/VBlobList.h"

#include <ui/Types.h>

// Keeps quantified results by counted reference, where an entry may be a blob or another list.
// Flattening the nested lists with blobs() gives computePercents one common total across all
// levels. A mouse press is passed down through nested lists until a blob's rectangle contains it,
// and the hit is then copied up level by level. Rename, size and move notifications are passed to
// each entry, the latter two clearing the selection.
VBlobList::VBlobList() : reportFont(loadReportFont()) { }

VBlobList::VBlobList(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b) : VBlobList()
{
    searchRect = {l, t, r, b};
}

void VBlobList::add(QntResult* item)
{
    if (item)
        m_items.emplace_back(item);
}

void VBlobList::deleteAll()
{
    // The outline is freed before the reference is dropped, because a blob held elsewhere outlives
    // this list and would keep its outline.
    while (!m_items.empty()) {
        if (auto* blob = dynamic_cast<VBlob*>(m_items.back().get()))
            blob->freeOutline();
        m_items.pop_back();
    }
}

std::vector<VBlob*> VBlobList::blobs() const
{
    std::vector<VBlob*> out;
    for (const QntRef<QntResult>& item : m_items) {
        if (auto* blob = dynamic_cast<VBlob*>(item.get()))
            out.push_back(blob);
        else if (auto* list = dynamic_cast<VBlobList*>(item.get())) {
            const std::vector<VBlob*> inner = list->blobs();
            out.insert(out.end(), inner.begin(), inner.end());
        }
    }
    return out;
}

void VBlobList::computePercents()
{
    // Volumes 30, 10 and -5 total 40, since negative ones are not counted, and give fractions
    // 0.75, 0.25 and -1. Without a positive total the old fractions stay.
    const std::vector<VBlob*> all = blobs();
    double total = 0;
    for (const VBlob* b : all)
        if (b->volume > 0)
            total += b->volume;
    if (total <= 0)
        return;
    for (VBlob* b : all)
        b->fraction = b->volume < 0 ? -1.0 : b->volume / total;
}

// Returns 1 for data type 2, otherwise 0. The scale is written only when the ratio is present with
// a nonzero denominator, so the caller must preset it.
int VBlobList::readImageScale(Img* image, double& scale)
{
    if (!image)
        return 0;
    ImgInfo info;
    image->getImgInfo(info);
    const Rational& r = info.scalePixel;
    if (r.present() && r.denominator != 0)
        scale = static_cast<double>(r.numerator) / r.denominator;
    return info.dataType == 2 ? 1 : 0;
}

void QntBlobList::addBlobs(QntResultList* other)
{
    if (!other)
        return;
    for (std::size_t i = 0; i < other->blobCount(); ++i)
        add(other->blobAt(i));
}

int QntBlobList::lButtonDown(unsigned flags, CPoint point)
{
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        QntResult* item = m_items[i].get();
        if (auto* list = dynamic_cast<QntBlobList*>(item)) {
            if (list->lButtonDown(flags, point)) {
                selectedIndex = static_cast<std::int32_t>(i);
                hitBlob = list->hitBlob;
                return 1;
            }
        } else if (auto* blob = dynamic_cast<VBlob*>(item)) {
            // Right and bottom edges are exclusive, so of two adjoining blobs only one claims a
            // press on the shared edge.
            if (point.x >= blob->left && point.x < blob->right && point.y >= blob->top &&
                point.y < blob->bottom) {
                selectedIndex = static_cast<std::int32_t>(i);
                hitBlob = blob;
                return 1;
            }
        }
    }
    return 0;
}

int QntBlobList::onRename(TXSTATE state, Notifier* renamed)
{
    for (const QntRef<QntResult>& item : m_items)
        item->onRename(state, renamed);
    return 1;
}

int QntBlobList::onSize(TXSTATE state, long cx, long cy)
{
    selectedIndex = -1;
    for (const QntRef<QntResult>& item : m_items)
        item->onSize(state, cx, cy);
    return 1;
}

int QntBlobList::onMove(TXSTATE state, long x, long y)
{
    selectedIndex = -1;
    for (const QntRef<QntResult>& item : m_items)
        item->onMove(state, x, y);
    return 1;
}
