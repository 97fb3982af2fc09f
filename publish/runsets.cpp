#include "publish/runsets.h"

#include "data/dba.h"
#include "publish/flags.h"

#include <QHash>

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

RunIdSet readIds(const QString& sql)
{
    auto found = std::make_shared<QSet<qint32>>();
    if (!dba::DBAConnection)
        return found;
    platform::ResultsNotKept once(dba::DBAConnection.get());
    const dba::RecordsetPtr rs = dba::DBAConnection->OpenRecordset(sql);
    for (; rs && !rs->Eof(); rs->MoveNext())
        found->insert(rs->Value(0).toInt());
    return found;
}

} // namespace

RunIdSet RunIds(const QString& sql)
{
    RunSets* sets = runSets();
    if (!sets)
        return readIds(sql);
    auto it = sets->ids.find(sql);
    if (it == sets->ids.end())
        it = sets->ids.insert(sql, readIds(sql));
    return *it;
}

RunIdSet RunIdsMadeBy(const QString& key, const std::function<QSet<qint32>()>& make)
{
    RunSets* sets = runSets();
    if (!sets)
        return std::make_shared<const QSet<qint32>>(make());
    auto it = sets->ids.find(key);
    if (it == sets->ids.end())
        it = sets->ids.insert(key, std::make_shared<const QSet<qint32>>(make()));
    return *it;
}

QString RunText(const QString& key, const std::function<QString()>& make)
{
    RunSets* sets = runSets();
    if (!sets)
        return make();
    auto it = sets->texts.find(key);
    if (it == sets->texts.end())
        it = sets->texts.insert(key, make());
    return *it;
}

} // namespace publish
