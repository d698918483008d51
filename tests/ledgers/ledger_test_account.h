#pragma once

#include "common/store/account.h"
#include "common/store/table_catalog.h"

#include <QDate>
#include <QDir>
#include <QHash>
#include <QTemporaryDir>

#include <map>
#include <memory>

// A temporary account folder with its six tables (cheapest key derivation) opened, and helpers
// that append detail records by field name. Used by the core tests and the widget tests.
class LedgerTestAccount {
public:
    LedgerTestAccount()
    {
        const bool made = m_root.isValid() && QDir().mkpath(m_folder);
        const bool created = made && createMissingTables(m_folder, password(), KdfCost::minimal()).error == TableError::None;
        if (created)
            m_account = std::move(Account::open(m_folder, password()).account);
    }

    bool isReady() const { return m_account != nullptr; }
    static QString password() { return QStringLiteral("测试密码"); }
    const QString &folder() const { return m_folder; }
    Account &account() { return *m_account; }
    std::unique_ptr<Account> takeAccount() { return std::move(m_account); }
    RecordTable &table(TableId id) { return m_account->table(id); }

    // Appends a record of `id`: the date-time field gets `date` at midnight, the text fields
    // the texts given by field name, every other field an empty text.
    static bool append(RecordTable &table, QDate date, const QHash<QString, QString> &texts)
    {
        std::vector<FieldValue> values;
        for (const FieldDef &field : table.layout().fields) {
            if (field.type == FieldType::DateTime)
                values.emplace_back(QDateTime(date, QTime(0, 0), Qt::UTC));
            else
                values.emplace_back(texts.value(field.name));
        }
        return table.append(values) == TableError::None;
    }

    // A sales record: sizes maps a shoe size (12..48) to its quantity text.
    bool addSale(QDate date, const QString &party, const QString &quantity, const QString &amount,
                 const QString &code, const std::map<int, QString> &sizes = {}, QHash<QString, QString> more = {})
    {
        more.insert(fields::Party.toString(), party);
        more.insert(fields::Quantity.toString(), quantity);
        more.insert(fields::Amount.toString(), amount);
        more.insert(fields::SystemCode.toString(), code);
        more.insert(fields::RecordKind.toString(), record_kinds::Sales.toString());
        for (const auto &[size, text] : sizes)
            more.insert(sizeFieldName(size), text);
        return append(table(TableId::SalesDetail), date, more);
    }

    bool addPurchase(QDate date, const QString &party, const QString &quantity, const QString &amount,
                     const QString &code, QHash<QString, QString> more = {})
    {
        more.insert(fields::Party.toString(), party);
        more.insert(fields::Quantity.toString(), quantity);
        more.insert(fields::Amount.toString(), amount);
        more.insert(fields::SystemCode.toString(), code);
        more.insert(fields::RecordKind.toString(), record_kinds::Purchase.toString());
        return append(table(TableId::PurchaseDetail), date, more);
    }

private:
    QTemporaryDir m_root;
    QString m_folder = m_root.path() + QStringLiteral("/测试帐号/");
    std::unique_ptr<Account> m_account;
};
