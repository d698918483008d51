#pragma once

// A data root in a temporary folder with one password-protected account, for the query-server
// tests. Records are written with the ledger's own table code.

#include "../common/stats/detail_records.h"

#include "common/store/account.h"
#include "common/store/paths.h"

#include <QDir>
#include <QTemporaryDir>

#include <stdexcept>

class ServerTestAccount {
public:
    const QString name = QStringLiteral("鞋底厂");
    const QString password = QStringLiteral("密码123");

    ServerTestAccount() { makeAccount(folder(), password); }

    const Paths &paths() const { return m_paths; }

    // The text of a request for this account: `word丨name丨password`, with the account's own
    // password unless another is given.
    QString request(QStringView word, QStringView password = {}) const
    {
        return word.toString() + u'丨' + name + u'丨' + (password.isNull() ? this->password : password.toString());
    }
    QString folder() const { return *m_paths.accountFolder(name); }
    QString rootPath() const { return m_root.path(); }

    // Another account folder with its six tables, anywhere (also outside the data root).
    static void makeAccount(const QString &folder, const QString &password)
    {
        if (!QDir().mkpath(folder))
            throw std::runtime_error("cannot make a test account folder");
        if (createMissingTables(folder, password, KdfCost::minimal()).error != TableError::None)
            throw std::runtime_error("cannot create the test tables");
    }

    void add(TableId id, const std::vector<DetailLine> &lines) const
    {
        auto opened = RecordTable::open(Paths::tablePath(folder(), id), password);
        if (!opened.table)
            throw std::runtime_error("cannot open a test table");
        appendDetails(*opened.table, lines);
    }

private:
    QTemporaryDir m_root;
    Paths m_paths{m_root.path()};
};
