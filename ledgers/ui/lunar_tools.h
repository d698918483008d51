#pragma once

#include <QObject>

class Ledgers;
class MainWindow;
class QListWidget;

// The two hidden lunar-calendar tools of the sales page, without menu entry or hint: the right
// button going down on 按钮_添加销售单 copies the sales list's records into the side table 1.edb
// in the drive root, re-dated to the lunar calendar (convertSalesListToLunar); on 按钮_添加销售商
// it splits the side table into one account folder per lunar year (startLunarSplit). Both do
// nothing while 1.edb is missing; a 1.edb that is no clear sales table is reported and left alone.
//
// The split lists the year folders in 列表框_调试1 on page 空白 while it runs, shows the side
// table's records in the sales list, writes the folders on the job runner under the busy lock,
// and at its end reloads the four lists from the logged-in account, whose tables stay open.
//
// Thread rules: UI thread only; the table work runs on the window's job runner.
class LunarTools : public QObject {
public:
    LunarTools(MainWindow &window, Ledgers &ledgers);

    void convertSalesListToLunar();
    void startLunarSplit();

    QListWidget *debugList() const { return m_debugList; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void finishSplit(const QString &error, int skipped);

    MainWindow &m_window;
    Ledgers &m_ledgers;
    QListWidget *m_debugList = nullptr;
    QObject *m_convertButton = nullptr;
    QObject *m_splitButton = nullptr;
};
