#include "ledgers/ui/lunar_tools.h"

#include "common/store/account.h"
#include "common/store/account_settings.h"
#include "common/ui/busy_lock.h"
#include "common/ui/job_runner.h"
#include "common/ui/lists/row_store_model.h"
#include "common/ui/status_reporter.h"
#include "ledgers/core/detail_list_layout.h"
#include "ledgers/core/row_records.h"
#include "ledgers/ui/detail_list_page.h"
#include "ledgers/ui/detail_lists.h"
#include "ledgers/ui/directories.h"
#include "ledgers/ui/directory_page.h"
#include "ledgers/ui/ledgers.h"
#include "ledgers/ui/list_reloads.h"
#include "shell/core/lunar_tools.h"
#include "shell/ui/main_window.h"

#include <QFileInfo>
#include <QListWidget>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>

#include <memory>

namespace {

// Where 列表框_调试1 stands on page 空白.
constexpr QRect DebugListGeometry(16, 16, 240, 320);

QString sorryTitle() { return QStringLiteral("抱歉"); }

QString withSkipped(const QString &text, int skipped)
{
    return skipped > 0 ? text + QLatin1Char('\n') + lunar_texts::rowsSkipped(skipped) : text;
}

} // namespace

LunarTools::LunarTools(MainWindow &window, Ledgers &ledgers)
    : QObject(&window), m_window(window), m_ledgers(ledgers)
{
    Q_ASSERT(ledgers.detailLists && ledgers.directories);
    m_debugList = new QListWidget(window.page(MainPage::Blank));
    m_debugList->setObjectName(QStringLiteral("列表框_调试1"));
    m_debugList->setGeometry(DebugListGeometry);

    DirectoryPage &customers = ledgers.directories->customers();
    m_convertButton = customers.addOrderButton();
    m_splitButton = customers.addPartyButton();
    m_convertButton->installEventFilter(this);
    m_splitButton->installEventFilter(this);
}

bool LunarTools::eventFilter(QObject *watched, QEvent *event)
{
    // The buttons still see the press; their left clicks do what they always do.
    if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent *>(event)->button() == Qt::RightButton) {
        if (watched == m_convertButton)
            convertSalesListToLunar();
        else if (watched == m_splitButton)
            startLunarSplit();
    }
    return QObject::eventFilter(watched, event);
}

void LunarTools::convertSalesListToLunar()
{
    const QString sidePath = m_window.services().paths.lunarSideTablePath();
    Account *account = m_window.account();
    if (!QFileInfo(sidePath).isFile() || !account || !account->has(TableId::SalesDetail)
        || m_window.busyLock().isBusy())
        return;

    // The records behind the rows, in list order, are copied: a row's cells may be incomplete
    // (the fast load leaves sizes out), the record never is. The rows are copied as they are now.
    DetailListPage &sales = m_ledgers.detailLists->sales();
    auto rows = std::make_shared<const RowStore>(sales.model()->rows().copy());
    StatusReporter &status = m_window.status();
    status.setProgressMaximum(rows->rowCount());
    const RecordTable *salesTable = &account->table(TableId::SalesDetail);
    m_window.jobs().run(
        [sidePath, salesTable, rows](JobContext &job) -> std::optional<LunarToolResult> {
            if (!QFileInfo(sidePath).isFile()) // gone since the check: nothing done, nothing to say
                return std::nullopt;
            return convertSalesToLunar(sidePath, *salesTable,
                                       recordsBehindRows(*salesTable, *rows, detailListLayout(LedgerSide::Sales)),
                                       [&job](int step, int total) { job.progress(step, total); });
        },
        [window = QPointer<MainWindow>(&m_window)](const std::optional<LunarToolResult> &outcome) {
            if (!window || !outcome)
                return;
            const LunarToolResult &result = *outcome;
            Prompter &prompter = window->services().prompter;
            if (!result.error.isEmpty())
                prompter.message(sorryTitle(), result.error);
            else
                prompter.message(QString(), withSkipped(lunar_texts::conversionDone(), result.skipped));
        });
}

void LunarTools::startLunarSplit()
{
    const QString sidePath = m_window.services().paths.lunarSideTablePath();
    Account *account = m_window.account();
    if (!QFileInfo(sidePath).isFile() || !account || m_window.busyLock().isBusy())
        return;

    auto hold = std::make_shared<BusyLock::Holder>(m_window.busyLock().hold());
    m_debugList->clear();
    struct Opened {
        std::shared_ptr<const RecordTable> table;
        QStringList names;
        QString error;
    };
    m_window.jobs().run(
        [sidePath](JobContext &job) {
            Opened opened;
            std::optional<LunarSideTable> side = openLunarSideTable(sidePath, RecordTable::Access::ReadOnly);
            if (!side) // gone since the check
                return opened;
            if (!side->table) {
                opened.error = side->error;
                return opened;
            }
            opened.names = lunarYearFolderNames(*side->table, [&job](int step, int total) { job.progress(step, total); });
            opened.table = std::move(side->table);
            return opened;
        },
        [tools = QPointer<LunarTools>(this), hold](Opened opened) {
            if (!tools)
                return;
            if (!opened.table) {
                hold->release();
                if (!opened.error.isEmpty())
                    tools->m_window.services().prompter.message(sorryTitle(), opened.error);
                return;
            }
            tools->m_debugList->addItems(opened.names);
            tools->m_window.status().setProgressValue(0);
            for (DirectoryPage *page : {&tools->m_ledgers.directories->suppliers(), &tools->m_ledgers.directories->customers()})
                page->model()->clear();
            tools->m_ledgers.detailLists->purchase().model()->clear();

            // The sales list shows the side table's records (as the split will copy them), then
            // the year folders are written from the same table.
            const std::shared_ptr<const RecordTable> side = opened.table;
            tools->m_ledgers.detailLists->sales().loadTableIntoList(side, [tools, hold, side] {
                if (!tools)
                    return;
                Account *account = tools->m_window.account();
                const ListSortOrder order = account ? AccountSettings(account->folder()).sortOrder(LedgerSide::Sales)
                                                    : ListSortOrder::None;
                const QString dataRoot = tools->m_window.services().paths.dataRoot();
                tools->m_window.jobs().run(
                    [side, dataRoot, order](JobContext &job) {
                        return splitLunarSideTable(*side, dataRoot, order,
                                                   [&job](int step, int total) { job.progress(step, total); });
                    },
                    [tools, hold](const LunarToolResult &result) {
                        hold->release();
                        if (tools)
                            tools->finishSplit(result.error, result.skipped);
                    });
            });
        });
}

void LunarTools::finishSplit(const QString &error, int skipped)
{
    m_window.status().setProgressValue(0);
    m_debugList->clear();
    Prompter &prompter = m_window.services().prompter;
    if (!error.isEmpty())
        prompter.message(sorryTitle(), error);
    else
        prompter.message(QString(), withSkipped(lunar_texts::splitDone(), skipped));

    // The lists belong to the logged-in account again, so that no edit lands on a row that shows
    // a record of another file.
    const bool open = m_window.account() != nullptr;
    for (const LedgerSide side : {LedgerSide::Purchase, LedgerSide::Sales})
        reloadLists(*m_ledgers.directories, *m_ledgers.detailLists, side, ReloadedLists::DirectoryAndDetail, open, {});
}
