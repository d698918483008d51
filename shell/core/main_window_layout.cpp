#include "shell/core/main_window_layout.h"

#include <algorithm>
#include <optional>

namespace {

using Value = std::optional<int>;

// One placement: components left unset keep the control's present value.
struct Place {
    Value left, top, width, height;
};

// Collects the placements of one layout pass.
class Layout {
public:
    explicit Layout(const QHash<QString, QRect> &controls)
        : m_controls(controls)
    {
    }

    // The present geometry of a control, when it exists.
    std::optional<QRect> present(const QString &name) const
    {
        const auto found = m_controls.constFind(name);
        if (found == m_controls.constEnd())
            return std::nullopt;
        return *found;
    }

    void place(const QString &name, Place place)
    {
        const auto current = present(name);
        if (!current)
            return;
        const auto size = [](Value v, int keep) { return std::max(v.value_or(keep), 0); };
        m_result.insert(name, QRect(place.left.value_or(current->x()), place.top.value_or(current->y()),
                                    size(place.width, current->width()), size(place.height, current->height())));
    }

    QHash<QString, QRect> result() const { return m_result; }

private:
    const QHash<QString, QRect> &m_controls;
    QHash<QString, QRect> m_result;
};

int nonNegative(int value)
{
    return std::max(value, 0);
}

// Either operand missing gives nothing.
Value plus(Value a, Value b)
{
    if (!a || !b)
        return std::nullopt;
    return *a + *b;
}

Value widthOf(const std::optional<QRect> &rect)
{
    return rect ? Value(rect->width()) : std::nullopt;
}

Value heightOf(const std::optional<QRect> &rect)
{
    return rect ? Value(rect->height()) : std::nullopt;
}

Value leftOf(const std::optional<QRect> &rect)
{
    return rect ? Value(rect->x()) : std::nullopt;
}

struct LedgerPageNames {
    QString partyGroup, directoryList, searchEdit, searchPicture, addPartyButton, addOrderButton, partyTotalLabel,
        searchList, detailGroup, detailList, summaryPanel, separator, loadingLabel;
};

const LedgerPageNames &purchasePage()
{
    static const LedgerPageNames names{
        QStringLiteral("分组框_进货商"),          QStringLiteral("超级列表框_进货目录"),
        QStringLiteral("编辑框_进货商_高级搜索"), QStringLiteral("图片框_进货商_搜索"),
        QStringLiteral("按钮_添加进货商"),        QStringLiteral("按钮_添加进货单"),
        QStringLiteral("标签_进货商_进货总数"),   QStringLiteral("列表框_进货商_高级搜索"),
        QStringLiteral("分组框_进货管理"),        QStringLiteral("超级列表框_进货管理"),
        QStringLiteral("外形框_进货"),            QStringLiteral("分隔条1"),
        QStringLiteral("标签_提示2"),
    };
    return names;
}

const LedgerPageNames &salesPage()
{
    static const LedgerPageNames names{
        QStringLiteral("分组框_销售商"),          QStringLiteral("超级列表框_销售目录"),
        QStringLiteral("编辑框_销售商_高级搜索"), QStringLiteral("图片框_销售商_搜索"),
        QStringLiteral("按钮_添加销售商"),        QStringLiteral("按钮_添加销售单"),
        QStringLiteral("标签_销售商_客户总数"),   QStringLiteral("列表框_销售商_高级搜索"),
        QStringLiteral("分组框_销售管理"),        QStringLiteral("超级列表框_销售管理"),
        QStringLiteral("外形框_销售"),            QStringLiteral("分隔条2"),
        QStringLiteral("标签_提示1"),
    };
    return names;
}

// Pages 0 and 1 are twins. Their geometry depends only on the window, the main tab's height
// and the design measures of their own controls.
void layOutLedgerPage(Layout &layout, const LedgerPageNames &n, int windowWidth, int tabHeight)
{
    const int partyGroupWidth = 376;
    const int partyGroupHeight = nonNegative(tabHeight - 16);
    layout.place(n.partyGroup, {8, 8, partyGroupWidth, partyGroupHeight});

    const int directoryTop = 56;
    const int directoryWidth = nonNegative(partyGroupWidth - 16);
    const int directoryHeight = nonNegative(partyGroupHeight - 112);
    layout.place(n.directoryList, {8, directoryTop, directoryWidth, directoryHeight});

    const auto searchEdit = layout.present(n.searchEdit);
    const int searchEditWidth = nonNegative(directoryWidth - 28);
    layout.place(n.searchEdit, {std::nullopt, std::nullopt, searchEditWidth, std::nullopt});

    const auto searchPicture = layout.present(n.searchPicture);
    layout.place(n.searchPicture, {plus(leftOf(searchEdit), searchEditWidth + 4), std::nullopt, std::nullopt,
                                   std::nullopt});

    const int buttonRowTop = directoryTop + directoryHeight + 12;
    const auto addPartyButton = layout.present(n.addPartyButton);
    const int addPartyLeft = 24;
    layout.place(n.addPartyButton, {addPartyLeft, buttonRowTop, std::nullopt, std::nullopt});
    layout.place(n.addOrderButton, {264, buttonRowTop, std::nullopt, std::nullopt});
    if (addPartyButton)
        layout.place(n.partyTotalLabel, {addPartyLeft + addPartyButton->width() + 4, buttonRowTop, std::nullopt,
                                         std::nullopt});

    if (searchEdit && searchPicture)
        layout.place(n.searchList, {std::nullopt, std::nullopt, searchEditWidth + searchPicture->width() + 4,
                                    std::nullopt});

    const int detailGroupWidth = nonNegative(windowWidth - 424);
    layout.place(n.detailGroup, {392, 8, detailGroupWidth, partyGroupHeight});

    const int detailTop = 20;
    const int detailWidth = nonNegative(windowWidth - 456);
    const int detailHeight = nonNegative(partyGroupHeight - 136);
    layout.place(n.detailList, {16, detailTop, detailWidth, detailHeight});

    layout.place(n.summaryPanel, {16, detailHeight + detailTop + 12, detailWidth, std::nullopt});
    layout.place(n.separator, {8, std::nullopt, nonNegative(detailWidth - 16), std::nullopt});

    // Both loading notices are centred by the purchase page's detail group box, whose size is
    // the sales page's too.
    if (const auto label = layout.present(n.loadingLabel))
        layout.place(n.loadingLabel, {(detailGroupWidth - label->width()) / 2, partyGroupHeight / 3, std::nullopt,
                                      std::nullopt});
}

void layOutStatisticsPage(Layout &layout, int tabWidth, int tabHeight)
{
    // The group box of the figures widens for long figures (the statistics page sets its width):
    // the display starts right of it and takes the rest of the page.
    const auto amountGroup = layout.present(QStringLiteral("分组框_数据统计_金额统计"));
    const Value viewLeft = amountGroup ? Value(amountGroup->x() + amountGroup->width() + 8) : std::nullopt;
    const Value viewWidth = amountGroup ? Value(nonNegative(tabWidth - amountGroup->width() - 24)) : std::nullopt;
    const int viewHeight = nonNegative(tabHeight - 48);
    // The two charts fill the display's pages, whatever height its tab bar takes.
    layout.place(QStringLiteral("选择夹_显示方式"), {viewLeft, std::nullopt, viewWidth, viewHeight});

    layout.place(QStringLiteral("分组框_数据统计_金额统计"), {std::nullopt, std::nullopt, std::nullopt, viewHeight});
    const int yearTop = viewHeight - 48;
    layout.place(QStringLiteral("标签_金额统计_选择年份"), {std::nullopt, yearTop, std::nullopt, std::nullopt});
    layout.place(QStringLiteral("组合框_数据统计_金额统计_年份"), {std::nullopt, yearTop, std::nullopt, std::nullopt});
    layout.place(QStringLiteral("分隔条13"), {std::nullopt, yearTop - 16, std::nullopt, std::nullopt});
}

void layOutRankingPage(Layout &layout, int tabWidth, int tabHeight)
{
    const int rankingLeft = 16;
    // Three tenths of the page, never less than 320: a ranking row shows a customer's name and
    // both figures side by side; the analysis tab takes the rest.
    const int rankingWidth = std::max(320, tabWidth * 3 / 10);
    const int rankingHeight = nonNegative(tabHeight - 24);
    layout.place(QStringLiteral("选择夹_销量排行榜"), {rankingLeft, 14, rankingWidth, rankingHeight});

    // The boards fill the ranking tab's pages; each list ends above the date panel, which lies
    // over the foot of the pages (both follow the page's real height, set by the ranking page).
    const int listWidth = rankingWidth - 16;
    for (const QString &list : {QStringLiteral("超级列表框_鞋底销量排行榜"), QStringLiteral("超级列表框_客户销量排行榜")})
        layout.place(list, {0, 56, listWidth, std::nullopt});

    const int datePanelHeight = 76;
    layout.place(QStringLiteral("图片框_销量排行榜时间筛选底板"),
                 {rankingLeft, rankingHeight - datePanelHeight - 4, listWidth, datePanelHeight});
    layout.place(QStringLiteral("分隔条14"), {0, datePanelHeight - 1, listWidth, 1});

    // Both ranking pages share the sole ranking page's search measures.
    const Value pictureWidth = widthOf(layout.present(QStringLiteral("图片框_销量排行榜_搜索")));
    const int searchLeft = 0;
    const int searchTop = 24;
    const int searchHeight = 24;
    const Value searchWidth = pictureWidth ? Value(nonNegative(listWidth - 8 - *pictureWidth)) : std::nullopt;
    for (const QString &edit : {QStringLiteral("编辑框_鞋底销量排行榜_高级搜索"), QStringLiteral("编辑框_客户销量排行榜_高级搜索")})
        layout.place(edit, {searchLeft, searchTop, searchWidth, searchHeight});

    if (searchWidth) {
        for (const QString &picture : {QStringLiteral("图片框_销量排行榜_搜索"), QStringLiteral("图片框_销量排行榜_搜索1")})
            layout.place(picture, {searchLeft + *searchWidth + 8, searchTop, std::nullopt, std::nullopt});
        for (const QString &list : {QStringLiteral("列表框_鞋底销量排行榜_高级搜索"), QStringLiteral("列表框_客户销量排行榜_高级搜索")})
            layout.place(list, {searchLeft, searchTop + searchHeight, *searchWidth + *pictureWidth + 8, 240});
    }

    const int analysisLeft = rankingLeft + rankingWidth + 16;
    const int analysisWidth = nonNegative(tabWidth - analysisLeft - 16);
    const int analysisHeight = nonNegative(tabHeight - 40);
    // Its charts and breakdown lists fill its pages.
    layout.place(QStringLiteral("选择夹_排行榜统计"), {analysisLeft, 24, analysisWidth, analysisHeight});
}

void layOutUnlockPage(Layout &layout, int tabWidth, int tabHeight)
{
    const QString panel = QStringLiteral("外形框_解锁程序");
    if (const auto rect = layout.present(panel))
        layout.place(panel, {(tabWidth - rect->width()) / 2, (tabHeight - rect->height()) / 2, std::nullopt,
                             std::nullopt});
}

} // namespace

QHash<QString, QRect> layOutMainWindow(QSize window, const QHash<QString, QRect> &controls)
{
    Layout layout(controls);
    const int w = window.width();
    const int h = window.height();

    const auto toolbar = layout.present(QStringLiteral("工具条_主操作栏"));
    layout.place(QStringLiteral("工具条_主操作栏"), {0, 0, w, heightOf(toolbar)});

    const auto statusBar = layout.present(QStringLiteral("状态条_提示"));
    const Value statusTop = statusBar ? Value(h - statusBar->height()) : std::nullopt;
    layout.place(QStringLiteral("状态条_提示"), {0, statusTop, w, heightOf(statusBar)});
    // Just right of the status bar's first four parts (76 + 200 + 80 + 480 pixels).
    layout.place(QStringLiteral("进度条_通用进度"), {837, plus(statusTop, 2), nonNegative(w - 987 + 134), 18});

    const int tabWidth = nonNegative(w - 32);
    const int tabHeight = nonNegative(h - 110);
    layout.place(QStringLiteral("选择夹_程序目录"), {8, 44, tabWidth, tabHeight});

    layOutLedgerPage(layout, purchasePage(), w, tabHeight);
    layOutLedgerPage(layout, salesPage(), w, tabHeight);
    layOutStatisticsPage(layout, tabWidth, tabHeight);
    layOutRankingPage(layout, tabWidth, tabHeight);
    layOutUnlockPage(layout, tabWidth, tabHeight);
    return layout.result();
}

const QStringList &mainWindowLayoutNames()
{
    static const QStringList names = [] {
        QStringList all{
            QStringLiteral("工具条_主操作栏"), QStringLiteral("状态条_提示"), QStringLiteral("进度条_通用进度"),
            QStringLiteral("选择夹_程序目录"),
        };
        for (const LedgerPageNames *page : {&purchasePage(), &salesPage()}) {
            all << page->partyGroup << page->directoryList << page->searchEdit << page->searchPicture
                << page->addPartyButton << page->addOrderButton << page->partyTotalLabel << page->searchList
                << page->detailGroup << page->detailList << page->summaryPanel << page->separator
                << page->loadingLabel;
        }
        all << QStringLiteral("选择夹_显示方式") << QStringLiteral("分组框_数据统计_金额统计")
            << QStringLiteral("标签_金额统计_选择年份") << QStringLiteral("组合框_数据统计_金额统计_年份")
            << QStringLiteral("分隔条13");
        all << QStringLiteral("选择夹_销量排行榜") << QStringLiteral("超级列表框_鞋底销量排行榜")
            << QStringLiteral("超级列表框_客户销量排行榜") << QStringLiteral("图片框_销量排行榜时间筛选底板")
            << QStringLiteral("分隔条14") << QStringLiteral("编辑框_鞋底销量排行榜_高级搜索")
            << QStringLiteral("编辑框_客户销量排行榜_高级搜索") << QStringLiteral("图片框_销量排行榜_搜索")
            << QStringLiteral("图片框_销量排行榜_搜索1") << QStringLiteral("列表框_鞋底销量排行榜_高级搜索")
            << QStringLiteral("列表框_客户销量排行榜_高级搜索") << QStringLiteral("选择夹_排行榜统计");
        all << QStringLiteral("外形框_解锁程序");
        return all;
    }();
    return names;
}
