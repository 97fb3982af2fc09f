#pragma once
// The notes of the output folder's record: for each file noted since the
// record was read, its path below the output folder in UTF-8 and what is
// known of it. A full publish notes every file of the site, a hundred
// thousand of them: their paths are kept end to end in one block of bytes
// and found through one table of numbers, not as a text and a hash node each.
#include <QByteArrayView>
#include <QtGlobal>

#include <string>
#include <vector>

namespace publish {

class WrittenNotes {
public:
    struct Note {
        quint64 run = 0;     // the run that wrote the file (0 outside a run)
        bool unsaved = true; // the record on disk may still lack it
        bool ahead = false;  // listed ahead of writing it, and not written yet
    };
    // A note's number: it stays the note's until squeeze().
    using Id = quint32;

    // The note of `key`; null where there is none.
    Note* find(QByteArrayView key);
    const Note* find(QByteArrayView key) const;
    bool contains(QByteArrayView key) const { return find(key) != nullptr; }
    // The number of the note of `key`, made as a new note where there is none.
    Id take(QByteArrayView key);

    // Whether the note `id` is still there (not erased since).
    bool live(Id id) const { return id < entries_.size() && entries_[id].live; }
    Note& operator[](Id id) { return entries_[id].note; }
    const Note& operator[](Id id) const { return entries_[id].note; }
    // The path of the note `id`, valid until the next take() or squeeze().
    QByteArrayView key(Id id) const;
    void erase(Id id);

    qsizetype size() const { return live_; }
    bool isEmpty() const { return live_ == 0; }
    // Calls each(id, note) for every note, in the order they were first made;
    // `each` may erase the note it is given.
    template <class Each>
    void forEach(Each each)
    {
        for (Id id = 0; id < entries_.size(); ++id)
            if (entries_[id].live)
                each(id, entries_[id].note);
    }
    // Whether most notes made were erased since the last squeeze().
    bool mostlyErased() const { return std::size_t(live_) * 2 < entries_.size(); }
    // Lets go of the room of the notes erased; every number changes.
    void squeeze();
    void clear();

private:
    struct Entry {
        Note note;
        quint32 from = 0;
        quint32 length = 0;
        bool live = true;
    };
    // Where `key` is, or would go, in the table; `found` tells which.
    std::size_t slotOf(QByteArrayView key, bool* found) const;
    void rehash(std::size_t size);

    std::string bytes_;
    std::vector<Entry> entries_;
    // Open addressing: 0 is a free slot, Erased one whose note went, any
    // other the note's number plus one.
    std::vector<quint32> slots_;
    static constexpr quint32 Erased = ~quint32(0);
    qsizetype live_ = 0;
    qsizetype erased_ = 0;
};

} // namespace publish
