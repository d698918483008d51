#pragma once

#include "common/ui/lists/row_store_model.h"

#include <QComboBox>
#include <QListWidget>
#include <QStringList>

// The texts that a few kinds of control show, in their order, for comparing them whole.

inline QStringList comboItems(const QComboBox *combo)
{
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items.append(combo->itemText(i));
    return items;
}

inline QStringList listItems(const QListWidget *list)
{
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items.append(list->item(i)->text());
    return items;
}

// Column `c` of every row of a list's model.
inline QStringList columnTexts(const RowStoreModel &model, int c)
{
    QStringList texts;
    for (int r = 0; r < model.rowCount(); ++r)
        texts.append(model.rows().cell(r, c));
    return texts;
}
