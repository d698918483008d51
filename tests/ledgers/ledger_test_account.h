#pragma once

#include "common/store/account.h"
#include "common/store/table_catalog.h"
#include "ledgers/core/directory_entry_key.h"

#include <QDate>
#include <QDir>
#include <QHash>
#include <QTemporaryDir>

#include <array>
#include <map>
#include <memory>
#include <vector>

// One directory entry as its list shows it: 厂商地址, 配送物品, 物品单价, 物品单位, 联系方式 and
// 系统编码.
using DirectoryEntryRow = std::array<QString, 6>;

// A temporary account folder with its six tables (cheapest key derivation) opened, and helpers
// that append detail records and directory entries by field name. Used by the core tests and the
// widget tests.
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
    // Closes the tables, so that a test may rewrite their files, and opens them again.
    void close() { m_account.reset(); }
    // `early` runs as Account::open runs early work.
    bool reopen(const EarlyTableWork &early = {})
    {
        m_account = std::move(Account::open(m_folder, password(), RecordTable::Access::ReadWrite, AllTables, early).account);
        return m_account != nullptr;
    }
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

    // The five key texts of `key` by field name: with them a detail record belongs to its entry.
    static QHash<QString, QString> keyTexts(const DirectoryEntryKey &key)
    {
        return {{fields::Party.toString(), key.party},
                {fields::Item.toString(), key.item},
                {fields::UnitPrice.toString(), key.price},
                {fields::Unit.toString(), key.unit},
                {fields::Contact.toString(), key.contact}};
    }

    // Appends the directory entry `key` with the record key `code` to a directory table.
    static bool appendDirectoryEntry(RecordTable &table, const DirectoryEntryKey &key, const QString &code)
    {
        QHash<QString, QString> texts = keyTexts(key);
        texts.insert(fields::SystemCode.toString(), code);
        return append(table, QDate(), texts);
    }
    static bool appendDirectoryEntry(RecordTable &table, const DirectoryEntryRow &entry)
    {
        return appendDirectoryEntry(table, {entry[0], entry[1], entry[2], entry[3], entry[4]}, entry[5]);
    }
    // Appends `entries` in order to the directory table `id`; stops at the first that fails.
    bool appendDirectoryEntries(TableId id, const std::vector<DirectoryEntryRow> &entries)
    {
        for (const DirectoryEntryRow &entry : entries) {
            if (!appendDirectoryEntry(table(id), entry))
                return false;
        }
        return true;
    }

    // A sales record: sizes maps a shoe size (12..48) to its quantity text.
    bool addSale(QDate date, const QString &party, const QString &quantity, const QString &amount,
                 const QString &code, const std::map<int, QString> &sizes = {}, QHash<QString, QString> more = {})
    {
        for (const auto &[size, text] : sizes)
            more.insert(sizeFieldName(size), text);
        return addDetail(TableId::SalesDetail, record_kinds::Sales, date, party, quantity, amount, code, std::move(more));
    }

    bool addPurchase(QDate date, const QString &party, const QString &quantity, const QString &amount,
                     const QString &code, QHash<QString, QString> more = {})
    {
        return addDetail(TableId::PurchaseDetail, record_kinds::Purchase, date, party, quantity, amount, code,
                         std::move(more));
    }

private:
    bool addDetail(TableId id, QStringView kind, QDate date, const QString &party, const QString &quantity,
                   const QString &amount, const QString &code, QHash<QString, QString> more)
    {
        more.insert(fields::Party.toString(), party);
        more.insert(fields::Quantity.toString(), quantity);
        more.insert(fields::Amount.toString(), amount);
        more.insert(fields::SystemCode.toString(), code);
        more.insert(fields::RecordKind.toString(), kind.toString());
        return append(table(id), date, more);
    }

    QTemporaryDir m_root;
    QString m_folder = m_root.path() + QStringLiteral("/测试帐号/");
    std::unique_ptr<Account> m_account;
};
