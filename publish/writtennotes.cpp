/*
 * Notes live in a list that only grows until squeeze() or clear(), and an open-addressed table
 * with linear probing leads from a path's hash to its place there. Lookups, take() and erase()
 * share slotOf(), which needs a non-empty table with a free slot; take() sees to that by rehashing
 * before it probes. Erasing only marks the slot and the entry, so numbers stay good until
 * squeeze() packs the live notes together.
 */
#include "publish/writtennotes.h"

#include <QHashFunctions>

#include <algorithm>
#include <bit>
#include <utility>

namespace publish {

namespace {

// The probing masks need a power of two: 100 notes ask for 200 slots and get 256, and 64 is the
// least.
std::size_t slotsFor(std::size_t notes)
{
    return std::bit_ceil(std::max<std::size_t>(64, notes * 2));
}

} // namespace

std::size_t WrittenNotes::slotOf(QByteArrayView key, bool* found) const
{
    const std::size_t mask = slots_.size() - 1;
    std::size_t at = qHash(key) & mask;
    std::size_t firstErased = slots_.size();
    while (true) {
        const quint32 slot = slots_[at];
        // The search goes past erased slots up to a free one, since the key may lie beyond them;
        // only then is the first erased slot offered for reuse.
        if (slot == 0) {
            *found = false;
            return firstErased < slots_.size() ? firstErased : at;
        }
        if (slot == Erased) {
            if (firstErased == slots_.size())
                firstErased = at;
        } else {
            const Entry& e = entries_[slot - 1];
            if (e.length == std::size_t(key.size()) && bytes_.compare(e.from, e.length, key.data(), e.length) == 0) {
                *found = true;
                return at;
            }
        }
        at = (at + 1) & mask;
    }
}

void WrittenNotes::rehash(std::size_t size)
{
    slots_.assign(size, 0);
    erased_ = 0;
    const std::size_t mask = size - 1;
    for (Id id = 0; id < entries_.size(); ++id) {
        const Entry& e = entries_[id];
        if (!e.live)
            continue;
        // Live keys are distinct and no Erased marks are left now, so the first free slot will do
        // without comparing bytes.
        std::size_t at = qHash(QByteArrayView(bytes_.data() + e.from, e.length)) & mask;
        while (slots_[at] != 0)
            at = (at + 1) & mask;
        slots_[at] = id + 1;
    }
}

const WrittenNotes::Note* WrittenNotes::find(QByteArrayView key) const
{
    if (live_ == 0)
        return nullptr;
    bool found = false;
    const std::size_t at = slotOf(key, &found);
    return found ? &entries_[slots_[at] - 1].note : nullptr;
}

WrittenNotes::Note* WrittenNotes::find(QByteArrayView key)
{
    return const_cast<Note*>(std::as_const(*this).find(key));
}

// With 64 slots, 44 live notes make the next take() rehash (450 > 448) to 128 slots; 10 live and
// 34 erased stay at 64, with the marks gone.
WrittenNotes::Id WrittenNotes::take(QByteArrayView key)
{
    // At most 70% of the slots taken, counting those of erased notes; half
    // of them at most once made anew.
    if (std::size_t(live_ + erased_ + 1) * 10 > slots_.size() * 7)
        rehash(slotsFor(std::size_t(live_ + 1)));
    bool found = false;
    const std::size_t at = slotOf(key, &found);
    if (found)
        return slots_[at] - 1;
    if (slots_[at] == Erased)
        --erased_;
    const Id id = Id(entries_.size());
    entries_.push_back(Entry{Note{}, quint32(bytes_.size()), quint32(key.size()), true});
    bytes_.append(key.data(), std::size_t(key.size()));
    slots_[at] = id + 1;
    ++live_;
    return id;
}

QByteArrayView WrittenNotes::key(Id id) const
{
    const Entry& e = entries_[id];
    return QByteArrayView(bytes_.data() + e.from, e.length);
}

void WrittenNotes::erase(Id id)
{
    if (!live(id))
        return;
    bool found = false;
    const std::size_t at = slotOf(key(id), &found);
    if (found) {
        // A zero here would end the search too early for keys that were placed further along the
        // same run of slots.
        slots_[at] = Erased;
        ++erased_;
    }
    entries_[id].live = false;
    --live_;
}

void WrittenNotes::squeeze()
{
    std::string bytes;
    std::vector<Entry> entries;
    if (live_ > 0) {
        std::size_t size = 0;
        for (const Entry& e : entries_)
            size += e.live ? e.length : 0;
        bytes.reserve(size);
        entries.reserve(std::size_t(live_));
        for (const Entry& e : entries_) {
            if (!e.live)
                continue;
            // The order is kept, so live notes 0, 2 and 5 become 0, 1 and 2.
            entries.push_back(Entry{e.note, quint32(bytes.size()), e.length, true});
            bytes.append(bytes_, e.from, e.length);
        }
    }
    bytes_ = std::move(bytes);
    entries_ = std::move(entries);
    if (live_ == 0) {
        slots_ = {};
        erased_ = 0;
    } else {
        rehash(slotsFor(std::size_t(live_)));
    }
}

void WrittenNotes::clear()
{
    bytes_ = {};
    entries_ = {};
    slots_ = {};
    live_ = 0;
    erased_ = 0;
}

} // namespace publish
