#include "common/ui/date_box.h"

#include <QDateEdit>

QDateEdit *newDateBox(QWidget *parent, const QString &objectName)
{
    auto *box = new QDateEdit(QDate::currentDate(), parent);
    box->setObjectName(objectName);
    box->setCalendarPopup(true);
    box->setDisplayFormat(QStringLiteral("yyyy年M月d日"));
    box->setDateRange(QDate(1000, 1, 1), QDate(9999, 12, 31));
    return box;
}
