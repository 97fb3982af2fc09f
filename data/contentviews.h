#pragma once
// Saved queries over categories, documents, flow charts and ownership.
#include "data/engine.h"

namespace dba {

// [Cat_OLJ_Item]: every category with each process filed under it. The rows come
// in [Cat ID] order even when no order is asked for: the index by category
// reads them as the tree, every parent before its children.
struct Cat_OLJ_ItemRecord {
    QString CatID;
    QString Description;
    QString ParentKey;
    qint32 ProcedureID = 0;
    QString CategoryID;
};

const Table<Cat_OLJ_ItemRecord>& Cat_OLJ_ItemTable();
DBA_QUERY(Cat_OLJ_Item)

// [Category_IJ_CatItem]: every filing of a process under an existing category.
struct Category_IJ_CatItemRecord {
    qint32 ProcedureID = 0;
    QString CatID;
    QString Description;
};

const Table<Category_IJ_CatItemRecord>& Category_IJ_CatItemTable();
DBA_QUERY(Category_IJ_CatItem)

// [Docs_IJ_Ownership]: every owner of a document, with the document. Without an
// order the rows of one owner come together.
struct Docs_IJ_OwnershipRecord {
    qint32 ID = 0;
    QString Title;
    QString Scope;
    QString User;
    bool Approved = false;
    bool Draft = false;
    bool ChangesApproved = false;
    bool ApprovesChanges = false;
    QString Type;
    qint32 Revision = 0;
    QDateTime DateChanged = ZeroDate();
    QString FileName;
};

const Table<Docs_IJ_OwnershipRecord>& Docs_IJ_OwnershipTable();
DBA_QUERY(Docs_IJ_Ownership)

// [FlowChart_OLJ_Groups]: every flow-chart instruction with its item type, if any;
// Get without criteria reads the instruction of the record's [ID].
struct FlowChart_OLJ_GroupsRecord {
    qint32 ID = 0;
    qint32 ProcedureID = 0;
    QString Text;
    qint32 YesRef = 0;
    qint32 NoRef = 0;
    qint32 NextRef = 0;
    bool Start = false;
    QString Note;
    QString GroupName;
    QString GraphicFile;
};

const Table<FlowChart_OLJ_GroupsRecord>& FlowChart_OLJ_GroupsTable();
DBA_GET(FlowChart_OLJ_Groups) DBA_QUERY(FlowChart_OLJ_Groups)

// [Ownership_IJ_Groups]: owners whose training group is an item of the training list.
struct Ownership_IJ_GroupsRecord {
    qint32 ProcedureID = 0;
    QString Scope;
    QString User;
    bool ApprovesChanges = false;
    bool NotifiedofChanges = false;
    bool ChangesApproved = false;
    QString Type;
    bool NoAuditing = false;
    bool TrainingNeed = false;
    bool Trained = false;
    qint32 TrainingGroup = 0;
    QString GroupName;
    QString GroupType;
    QString GraphicFile;
};

const Table<Ownership_IJ_GroupsRecord>& Ownership_IJ_GroupsTable();
DBA_QUERY(Ownership_IJ_Groups)

} // namespace dba
