#include "reports/ui/reports_installer.h"

#include "common/ui/lists/list_view.h"
#include "ledgers/ui/detail_list_page.h"
#include "ledgers/ui/detail_lists.h"
#include "ledgers/ui/directories.h"
#include "ledgers/ui/directory_page.h"
#include "ledgers/ui/ledgers.h"
#include "reports/ui/monthly_statistics_page.h"
#include "reports/ui/printing.h"
#include "reports/ui/reports.h"
#include "reports/ui/sales_rankings.h"
#include "reports/ui/spreadsheet_export.h"
#include "shell/ui/main_window.h"

Reports *installReports(MainWindow &window, MainWindowHooks &hooks, Ledgers &ledgers)
{
    auto *reports = new Reports(&window);

    // Sales rankings (page 8): toolbar button 7 shows or builds the current ranking.
    reports->salesRankings = new SalesRankings(window, ledgers);
    hooks.showSalesRankingPage = [rankings = reports->salesRankings] { rankings->showSalesRankingPage(); };

    // Monthly statistics (page 6): toolbar button 6 fills the year choice while it is empty.
    reports->statistics = new MonthlyStatisticsPage(window);
    hooks.fillStatisticsYears = [statistics = reports->statistics] { statistics->fillStatisticsYears(); };

    // Printing: 打印本页 and the print buttons of the two detail lists.
    reports->printing = new Printing(window.services().prompter, reports);
    if (ledgers.detailLists) {
        for (DetailListPage *page : {&ledgers.detailLists->sales(), &ledgers.detailLists->purchase()}) {
            page->setPrintPage([printing = reports->printing, &window, page] {
                printing->printListView(&window, page->list());
            });
        }
    }

    // Printing: 打印本页 of the two directory menus.
    if (ledgers.directories) {
        for (DirectoryPage *page : {&ledgers.directories->customers(), &ledgers.directories->suppliers()}) {
            page->printPageRequested = [printing = reports->printing, &window, page] {
                printing->printListView(&window, page->list());
            };
        }
    }

    // Spreadsheet export: the export buttons of the two detail lists and 导出到EXCEL of the two
    // directory menus (every record of the side, one sheet per party).
    if (ledgers.detailLists) {
        SpreadsheetExport *exports = new SpreadsheetExport(window, *ledgers.detailLists, reports);
        reports->spreadsheetExport = exports;
        if (ledgers.directories) {
            ledgers.directories->customers().exportRequested = [exports] { exports->exportSalesByCustomerToExcel(); };
            ledgers.directories->suppliers().exportRequested = [exports] {
                exports->exportPurchasesBySupplierToExcel();
            };
        }
    }
    return reports;
}
