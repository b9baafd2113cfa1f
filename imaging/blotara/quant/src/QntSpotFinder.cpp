// QntSpotFinder.cpp -- one spot-finder request: checks the selection, runs the search on each
// rectangle and hands the spots' region objects to the object manager.
#include "quant/QntSpotFinder.h"

#include "quant/BgSettings.h"
#include "quant/QntCoordinator.h"
#include "quant/QntWorker.h"

#include <drawobj/MDrawObject.h>
#include <drawobj/MDrawObjectMgr.h>
#include <drawobj/MGroup.h>
#include <drawobj/MPolyline.h>
#include <drawobj/QntSemantics.h>
#include <ui/MessageBox.h>

#include <cstdint>
#include <cstdlib>
#include <unordered_map>

void QntSpotFinder::setRegionFromObject(MDrawObject* object)
{
    m_parameters.left = object->getLeft();
    m_parameters.top = object->getTop();
    m_parameters.right = m_parameters.left + object->getWidth();
    m_parameters.bottom = m_parameters.top + object->getHeight();
}

bool QntSpotFinder::checkObjects(const std::vector<std::string>& names, MDrawObjectMgr* manager)
{
    if (!manager)
        return false;
    bool all = true;
    for (const std::string& name : names) {
        MDrawObject* object = manager->getObjectByName(name);
        if (!object || !checkObject(object))
            all = false;
    }
    return all;
}

bool QntSpotFinder::checkObject(MDrawObject* object)
{
    if (!object)
        return false;
    switch (object->getType()) {
    case 1002:
    case 1003:
    case 1005:
    case 1006:
    case 1007:
    case 1012:
        ++m_count;
        return true;
    case 1008:
        m_count += object->getRows() * object->getColumns();
        return true;
    case 1010:
        if (auto* group = dynamic_cast<MGroup*>(object)) {
            bool all = true;
            for (const auto& member : group->members())
                if (!checkObject(member.get()))
                    all = false;
            return all;
        }
        break;
    default:
        break;
    }
    const std::string text = "Sorry, " + object->getName() + " Object Type is Not Supported.";
    AfxMessageBox(text.c_str(), MB_ICONINFORMATION);
    return false;
}

std::unique_ptr<VBlobList> QntSpotFinder::findSpots(MDrawObject* rectangle, int& found)
{
    found = 0;
    Img* image = m_coordinator ? m_coordinator->getImage() : nullptr;
    if (!image || !rectangle)
        return {};
    ImgInfo info;
    image->getImgInfo(info);
    CRect box;
    rectangle->getBoundingRect(box);
    if (box.top < -1 || box.left < -1 || box.right > info.width || box.bottom > info.height ||
        std::abs(static_cast<long long>(box.right) - box.left) < 2 ||
        std::abs(static_cast<long long>(box.bottom) - box.top) < 2)
        return {};
    if (static_cast<long long>(m_parameters.minArea) >
        static_cast<long long>(box.right - box.left) * (box.bottom - box.top)) {
        AfxMessageBox("Min Area must be smaller than object!", MB_ICONEXCLAMATION);
        return {};
    }
    setRegionFromObject(rectangle);
    QntWorker worker;
    std::unique_ptr<VBlobList> spots = worker.findSpots(image, m_background, m_parameters);
    m_aborted = 0;
    if (!spots) {
        if (worker.aborted()) {
            found = 1;
            m_aborted = 1;
        }
        return {};
    }
    found = 1;
    QntWorker::sortSpots(*spots);

    MFactory::ObjectArray regions;
    std::vector<VBlob*> named;
    for (VBlob* blob : spots->blobs()) {
        if (blob->outline.size() < 4)
            continue; // stays in the list, but no region object shows it
        auto region = std::make_unique<MCloseFreehand>();
        for (const QntPoint& p : blob->outline)
            region->addPoint(CPoint(p.x, p.y));
        // The region starts without a result: a spot's blob carries no volume, so the region is
        // quantified in full when it is first reported.
        region->setFlags(kRegionFlags);
        named.push_back(blob);
        regions.push_back(std::move(region));
    }
    MDrawObjectMgr* manager = m_coordinator->getObjectManager();
    if (manager && !regions.empty()) {
        // The manager destroys a region it refuses (one off its image), so the regions are found
        // again among the objects it holds afterwards, never through the pointers handed over.
        std::unordered_map<std::uintptr_t, VBlob*> blobOf;
        for (std::size_t i = 0; i < regions.size(); ++i)
            blobOf.emplace(reinterpret_cast<std::uintptr_t>(regions[i].get()), named[i]);
        SwapInSpotFinderBgSettings(0);
        manager->addObjects(regions, 1);
        SwapInSpotFinderBgSettings(1);
        // Names are given when the manager takes the objects; the blobs take the keys then. The
        // settings the regions' states started with are theirs, not the user's defaults.
        for (const auto& object : manager->getObjectList()) {
            const auto blob = blobOf.find(reinterpret_cast<std::uintptr_t>(object.get()));
            if (blob == blobOf.end())
                continue;
            blob->second->name = MDrawObject::makeObjectKey(object.get());
            if (auto* state = dynamic_cast<QntSemantics*>(object->getOwner()))
                state->markExplicitBackground();
        }
    }
    return spots;
}
