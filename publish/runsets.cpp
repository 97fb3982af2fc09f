#include "publish/runsets.h"

#include "data/dba.h"
#include "publish/flags.h"

#include <QHash>
#include <functional>

namespace publish {

namespace {

struct RunSets {
    quint64 run = 0;
    QHash<QString, RunIdSet> ids;
    QHash<QString, QString> texts;
};

// The sets of the run in progress; those of an earlier run are let go.
RunSets* runSets()
{
    static RunSets sets;
    if (!PublishRun.PublishInProgress)
        return nullptr;
    if (sets.run != PublishRun.RunNumber)
        sets = RunSets{PublishRun.RunNumber, {}, {}};
    return &sets;
}

// The value kept under `key` in the run's `kept`, made by `make` the first
// time it is asked for in the run; outside a run, made anew each time.
template <class T>
T keptForRun(QHash<QString, T> RunSets::*kept, const QString& key, const std::function<T()>& make)
{
    RunSets* sets = runSets();
    if (!sets)
        return make();
    QHash<QString, T>& values = sets->*kept;
    auto it = values.find(key);
    if (it == values.end())
        it = values.insert(key, make());
    return *it;
}

QSet<qint32> readIds(const QString& sql)
{
    QSet<qint32> found;
    if (!dba::DBAConnection)
        return found;
    platform::ResultsNotKept once(dba::DBAConnection.get());
    const dba::RecordsetPtr rs = dba::DBAConnection->OpenRecordset(sql);
    for (; rs && !rs->Eof(); rs->MoveNext())
        found.insert(dba::ToKey(rs->Value(0), rs->FieldName(0)));
    return found;
}

} // namespace

RunIdSet RunIds(const QString& sql)
{
    return RunIdsMadeBy(sql, [&sql] { return readIds(sql); });
}

RunIdSet RunIdsMadeBy(const QString& key, const std::function<QSet<qint32>()>& make)
{
    return keptForRun<RunIdSet>(&RunSets::ids, key,
                                [&make] { return std::make_shared<const QSet<qint32>>(make()); });
}

QString RunText(const QString& key, const std::function<QString()>& make)
{
    return keptForRun(&RunSets::texts, key, make);
}

} // namespace publish
