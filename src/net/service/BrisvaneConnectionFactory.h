#pragma once

#include "BrisvaneConnectionObject.h"

#include <memory>
#include <mutex>
#include <vector>

// A locked list of connection records, looked up by connection ID; the first entry with
// an ID wins. The factory owns its entries: removing one destroys it, and with it the
// bound object when the entry owns that.
//
// Entries are added from any thread; they are removed only on the main thread, so an
// entry or bound object handed out by Find, Items or GetObject stays valid on the main
// thread until the main thread removes it.
class TBrisvaneConnectionFactory {
public:
    TBrisvaneConnectionFactory() = default;
    ~TBrisvaneConnectionFactory();
    TBrisvaneConnectionFactory(const TBrisvaneConnectionFactory&) = delete;
    TBrisvaneConnectionFactory& operator=(const TBrisvaneConnectionFactory&) = delete;

    // Appends an entry; answers 1.
    template <typename T>
    int Add(const TConnectionInfo& info, T* object, std::uint8_t origin, const std::string& text,
            bool ownsObject) {
        auto entry = std::make_unique<TBrisvaneConnectionObject>(ownsObject);
        entry->SetInfo(info);
        entry->Bind(object);
        entry->Origin = origin;
        entry->Buffer = text;
        return Append(std::move(entry));
    }
    template <typename T> int AddPlayer(const TConnectionInfo& info, T* player, bool ownsObject) {
        return Add(info, player, TConnectionInfo::OriginAccepted, {}, ownsObject);
    }

    // Destroys the first entry with the ID; answers 1, or 0 when there is none.
    int Remove(int id);
    int IndexOf(int id);
    TBrisvaneConnectionObject* Find(int id);
    void* GetObject(int id);
    template <typename T> T* GetObjectAs(int id) { return static_cast<T*>(GetObject(id)); }
    // The entry's info, or a record with every field zero or empty.
    void GetInfo(int id, TConnectionInfo& info);
    int Count();
    // The entry at index, or none outside 0 .. Count() - 1.
    TBrisvaneConnectionObject* Items(int index);

private:
    int Append(std::unique_ptr<TBrisvaneConnectionObject> entry);
    int IndexOfLocked(int id) const;

    std::mutex FLock;
    std::vector<std::unique_ptr<TBrisvaneConnectionObject>> FItems;
};
