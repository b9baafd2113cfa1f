// MagicWandTool.cpp -- the magic-wand click: a seed object that lives for one click.
#include "tools/MagicWandTool.h"

#include "Inverting.h"
#include "ToolPoints.h"

#include <drawobj/ClipBoard.h>
#include <drawobj/MDrawObjectMgr.h>
#include <quant/QntCoordinator.h>
#include <ui/WaitCursor.h>

#include <memory>

IMPLEMENT_DYNAMIC(MagicWandTool, Tool)

MagicWandTool::MagicWandTool() : Tool("imagePlineU", "imagePlineD", "imagePlineF") { }

int MagicWandTool::lButtonDown(unsigned, CPoint point)
{
    if (!m_manager || m_state)
        return 0;
    m_state = 1;
    m_seed = tools::onPixel(m_manager, point);
    return 1;
}

int MagicWandTool::lButtonUp(unsigned flags, CPoint)
{
    if (!m_manager || !m_state)
        return 0;
    m_shiftAtRelease = (flags & MK_SHIFT) ? 1 : 0;
    // The coordinator adds the traced region to the manager whose tool made the seed. Its
    // manager is bound together with its image; without an image it traces nothing anyway.
    if (auto* coordinator = dynamic_cast<QntCoordinator*>(m_owner))
        if (coordinator->getImage() && coordinator->getObjectManager() != m_manager)
            coordinator->setImage(coordinator->getImageName(), coordinator->getImage(), m_manager);
    std::unique_ptr<MDrawObject> seed(createObject());
    MDrawObject* made = seed.get();
    // A manager that refuses an object ends it, so only an accepted seed is reported.
    if (m_manager->addObject(std::move(seed), 0) && m_owner)
        m_owner->doAction(1, made);
    m_state = 0;
    return 1;
}

void MagicWandTool::drawTracking(CDC* dc)
{
    if (!m_state) {
        m_seed = CPoint();
        return;
    }
    tools::InvertingScope invert(dc);
    dc->Ellipse(m_seed.x - 1, m_seed.y - 1, m_seed.x + 1, m_seed.y + 1);
}

MDrawObject* MagicWandTool::createObject()
{
    ui::CWaitCursor wait;
    auto* seed = new DOMagicWand(m_seed, m_shiftAtRelease);
    if (m_owner)
        m_owner->doAction(0, seed);
    return seed;
}
