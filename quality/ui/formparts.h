#pragma once
// The controls the editors of this feature are built from, named as their
// handlers and tests find them.
#include <QAbstractItemView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QTreeWidget>

namespace vrn_quality::parts {

// A list view of whole-row items with the given columns and a context menu.
inline QTreeWidget* listView(const char* name, const QStringList& columns, QWidget* parent)
{
    auto* l = new QTreeWidget(parent);
    l->setObjectName(QLatin1String(name));
    l->setHeaderLabels(columns);
    l->setRootIsDecorated(false);
    l->setAllColumnsShowFocus(true);
    l->setSelectionMode(QAbstractItemView::SingleSelection);
    l->setContextMenuPolicy(Qt::CustomContextMenu);
    return l;
}

inline QPushButton* button(const QString& caption, const QString& name, QWidget* parent)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    return b;
}

inline QLabel* label(const QString& caption, const char* name, QWidget* parent)
{
    auto* l = new QLabel(caption, parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

inline QLineEdit* box(const char* name, QWidget* parent, int maxLength = 0)
{
    auto* b = new QLineEdit(parent);
    b->setObjectName(QLatin1String(name));
    if (maxLength > 0)
        b->setMaxLength(maxLength);
    return b;
}

} // namespace vrn_quality::parts
