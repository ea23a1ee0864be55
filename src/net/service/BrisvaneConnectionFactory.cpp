/*
 * Keeps connection records in insertion order behind one mutex and finds them by a linear search
 * on Info.ID. The lock covers only the lookup or the change of the list, not the later use of a
 * returned pointer.
 */
#include "BrisvaneConnectionFactory.h"

// The entries are swapped out first and destroyed without the lock, so a bound object's destructor
// that calls the factory finds an empty list instead of a deadlock.
TBrisvaneConnectionFactory::~TBrisvaneConnectionFactory() {
    std::vector<std::unique_ptr<TBrisvaneConnectionObject>> items;
    {
        std::lock_guard guard(FLock);
        items.swap(FItems);
    }
    for (auto& item : items) {
        try {
            item.reset();
        } catch (...) {
            // One failing bound object must not keep the others alive.
        }
    }
}

int TBrisvaneConnectionFactory::Append(std::unique_ptr<TBrisvaneConnectionObject> entry) {
    std::lock_guard guard(FLock);
    FItems.push_back(std::move(entry));
    return 1;
}

// The caller must hold FLock. The mutex is not recursive, so the public methods call this one
// rather than IndexOf.
int TBrisvaneConnectionFactory::IndexOfLocked(int id) const {
    for (std::size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i]->Info.ID == id)
            return static_cast<int>(i);
    return -1;
}

int TBrisvaneConnectionFactory::Remove(int id) {
    std::unique_ptr<TBrisvaneConnectionObject> removed;
    {
        std::lock_guard guard(FLock);
        const int index = IndexOfLocked(id);
        if (index < 0)
            return 0;
        removed = std::move(FItems[static_cast<std::size_t>(index)]);
        // Later entries move down by one, so an index obtained before a removal may then name
        // another entry.
        FItems.erase(FItems.begin() + index);
    }
    // Destroyed outside the lock, so that a bound object's destructor may use the factory.
    removed.reset();
    return 1;
}

int TBrisvaneConnectionFactory::IndexOf(int id) {
    std::lock_guard guard(FLock);
    return IndexOfLocked(id);
}

TBrisvaneConnectionObject* TBrisvaneConnectionFactory::Find(int id) {
    std::lock_guard guard(FLock);
    const int index = IndexOfLocked(id);
    return index < 0 ? nullptr : FItems[static_cast<std::size_t>(index)].get();
}

void* TBrisvaneConnectionFactory::GetObject(int id) {
    std::lock_guard guard(FLock);
    const int index = IndexOfLocked(id);
    return index < 0 ? nullptr : FItems[static_cast<std::size_t>(index)]->BoundObject;
}

// An unknown ID overwrites info as well, so nothing of its former content remains.
void TBrisvaneConnectionFactory::GetInfo(int id, TConnectionInfo& info) {
    std::lock_guard guard(FLock);
    const int index = IndexOfLocked(id);
    info = index < 0 ? TConnectionInfo{} : FItems[static_cast<std::size_t>(index)]->Info;
}

int TBrisvaneConnectionFactory::Count() {
    std::lock_guard guard(FLock);
    return static_cast<int>(FItems.size());
}

TBrisvaneConnectionObject* TBrisvaneConnectionFactory::Items(int index) {
    std::lock_guard guard(FLock);
    if (index < 0 || index >= static_cast<int>(FItems.size()))
        return nullptr;
    return FItems[static_cast<std::size_t>(index)].get();
}
