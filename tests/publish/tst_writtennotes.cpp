// The record's table of notes, against a plain hash of the same keys: a long
// run of takes, erases and squeezes, so that the table grows, fills with the
// slots of erased notes and is made anew many times over.
#include "publish/writtennotes.h"

#include <QHash>
#include <QObject>
#include <QRandomGenerator>
#include <QSet>
#include <QTest>

using publish::WrittenNotes;

class TestWrittenNotes : public QObject {
    Q_OBJECT
private slots:
    void sameAsAPlainHash_data();
    void sameAsAPlainHash();
};

namespace {

// Every note of the table, by its key, as forEach and key() give them.
QHash<QByteArray, quint64> listed(WrittenNotes& notes)
{
    QHash<QByteArray, quint64> all;
    notes.forEach([&](WrittenNotes::Id id, const WrittenNotes::Note& note) {
        const QByteArray key = notes.key(id).toByteArray();
        if (all.contains(key))
            all.insert(QByteArrayLiteral("<twice> ") + key, 0);
        all.insert(key, note.run);
    });
    return all;
}

} // namespace

void TestWrittenNotes::sameAsAPlainHash_data()
{
    QTest::addColumn<int>("keys");
    QTest::addColumn<int>("erasePercent");
    // Few keys, taken again and again; many keys, most erased (the slots of
    // erased notes fill the table); many keys, the table growing.
    QTest::newRow("few keys") << 40 << 30;
    QTest::newRow("many keys, most erased") << 5000 << 60;
    QTest::newRow("many keys, few erased") << 5000 << 10;
}

void TestWrittenNotes::sameAsAPlainHash()
{
    QFETCH(int, keys);
    QFETCH(int, erasePercent);
    QRandomGenerator random(20261218);
    WrittenNotes notes;
    QHash<QByteArray, quint64> model;
    const auto keyOf = [](quint32 n) {
        return QByteArrayLiteral("process/qp") + QByteArray::number(n) + QByteArrayLiteral(".html");
    };
    for (quint64 step = 1; step <= 40000; ++step) {
        const QByteArray key = keyOf(random.bounded(quint32(keys)));
        if (int(random.bounded(100)) < erasePercent) {
            // Erase the key's note, where there is one (take() finds it).
            if (notes.contains(key)) {
                notes.erase(notes.take(key));
                QVERIFY(!notes.contains(key));
            }
            model.remove(key);
        } else {
            const WrittenNotes::Id id = notes.take(key);
            QVERIFY(notes.live(id));
            QCOMPARE(notes.key(id).toByteArray(), key);
            notes[id].run = step;
            model.insert(key, step);
        }
        QCOMPARE(notes.size(), model.size());
        if (step % 997 == 0) {
            if (notes.mostlyErased() || step % 2 == 0)
                notes.squeeze();
            QCOMPARE(listed(notes), model);
            for (quint32 n = 0; n < quint32(keys); ++n) {
                const WrittenNotes::Note* note = notes.find(keyOf(n));
                const auto expected = model.constFind(keyOf(n));
                QCOMPARE(note != nullptr, expected != model.cend());
                if (note)
                    QCOMPARE(note->run, *expected);
            }
        }
    }
    notes.clear();
    QVERIFY(notes.isEmpty());
    QVERIFY(!notes.contains(keyOf(0)));
    QCOMPARE(notes.key(notes.take(keyOf(0))).toByteArray(), keyOf(0));
}

QTEST_APPLESS_MAIN(TestWrittenNotes)
#include "tst_writtennotes.moc"
