// ZQHumpList.cpp -- the owned, linked humps of an event: appending, ordering and their valleys.
#include <traceanl/ZQEvent.h>

namespace traceanl {

// Keeps an event's humps as a singly linked list that owns its nodes, with a tail pointer for
// appending. Apexes go in as trace scans; finishUp puts them in rising order, finds each valley
// and rewrites the apex as a sample index, so a second run would subtract the offset again.
ZQHumpList::ZQHumpList(const ZQHumpList& other)
{
    *this = other;
}

ZQHumpList& ZQHumpList::operator=(const ZQHumpList& other)
{
    if (this == &other)
        return *this;
    release();
    for (const ZQHump* h = other.first; h; h = h->getNext()) {
        addApexGlobalLocatn(h->getApex());
        last->setValley(h->getValley());
    }
    numHumps = other.numHumps;
    return *this;
}

ZQHumpList::~ZQHumpList()
{
    release();
}

void ZQHumpList::release()
{
    while (first) {
        ZQHump* next = first->getNext();
        delete first;
        first = next;
    }
    last = nullptr;
    numHumps = 0;
}

void ZQHumpList::addApexGlobalLocatn(int scan)
{
    auto* h = new ZQHump;
    h->setApex(scan);
    if (last)
        last->setNext(h);
    else
        first = h;
    last = h;
    ++numHumps;
}

void ZQHumpList::putItInOrder()
{
    // The first two apexes decide for the whole list, so humps must be added in steadily rising or
    // steadily falling order.
    if (numHumps < 2 || first->getNext()->getApex() > first->getApex())
        return;
    ZQHump* reversed = nullptr;
    last = first;
    while (first) {
        ZQHump* next = first->getNext();
        first->setNext(reversed);
        reversed = first;
        first = next;
    }
    first = reversed;
}

void ZQHumpList::finishUp(int offset, double* samples, int count)
{
    putItInOrder();
    int prev = 0;
    for (ZQHump* h = first; h; h = h->getNext()) {
        const int a = h->getApex() - offset;
        int valley = prev;
        // An apex outside the samples has no valley to look for.
        if (samples && a >= 0 && a < count) {
            double low = samples[a];
            // With offset 100 and apexes at 103 and 108, the second search covers indexes 3 to 7.
            // If nothing there is lower than the apex, the valley stays at the previous apex.
            for (int j = prev; j <= a - 1; ++j)
                if (j >= 0 && samples[j] < low) {
                    low = samples[j];
                    valley = j;
                }
        }
        h->setValley(valley);
        h->setApex(a);
        prev = a;
    }
}

} // namespace traceanl
