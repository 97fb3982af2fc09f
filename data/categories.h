#pragma once
// The category tree and the filing of processes under it.
#include "data/engine.h"

namespace dba {

// [Categories]: keyed by the text code [Cat ID] (parent's code + two characters).
// Update writes the key too; Insert writes every column and returns True.
struct CategoriesRecord {
    QString CatID;
    QString Description;
    QString ParentKey;
    qint32 ID = 0;
};

const Table<CategoriesRecord>& CategoriesTable();
DBA_GET(Categories) DBA_OPEN(Categories) DBA_UPDATE(Categories)
DBA_DELETE(Categories, QString) DBA_INSERT_PLAIN(Categories)

// [Category Item]: one row per process and category; Get and Delete without
// criteria go by [Procedure ID]. Rows are added and removed, never changed.
struct CategoryItemRecord {
    qint32 ProcedureID = 0;
    QString CategoryID;
    qint32 ID = 0;
};

const Table<CategoryItemRecord>& CategoryItemTable();
DBA_GET(CategoryItem) DBA_OPEN(CategoryItem) DBA_DELETE(CategoryItem, qint32)
DBA_INSERT_PLAIN(CategoryItem)

} // namespace dba
