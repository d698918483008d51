#include "shell/core/main_window_layout.h"

#include <gtest/gtest.h>

namespace {

const char16_t *const PageContents[] = {u"柱状图控件_金额统计", u"柱状图控件_数量统计", u"图片框_鞋底销量排行榜底板",
                                        u"图片框_鞋底销量排行榜底板1", u"柱状图控件_鞋底数量排行榜", u"柱状图控件_鞋底金额排行榜",
                                        u"超级列表框_鞋底销量排行榜客户分析", u"超级列表框_客户销量排行榜客户分析"};

// Design geometries of a full main window: only the measures that no rule sets matter.
QHash<QString, QRect> designControls()
{
    QHash<QString, QRect> controls;
    for (const QString &name : mainWindowLayoutNames())
        controls.insert(name, QRect(1, 2, 3, 4));
    controls[QStringLiteral("工具条_主操作栏")] = QRect(0, 0, 800, 40);
    controls[QStringLiteral("状态条_提示")] = QRect(0, 500, 800, 22);
    for (const char16_t *side : {u"进货商", u"销售商"}) {
        const QString party = QString::fromUtf16(side);
        controls[QStringLiteral("编辑框_%1_高级搜索").arg(party)] = QRect(8, 24, 300, 24);
        controls[QStringLiteral("图片框_%1_搜索").arg(party)] = QRect(310, 24, 24, 24);
        controls[QStringLiteral("列表框_%1_高级搜索").arg(party)] = QRect(8, 48, 300, 200);
    }
    controls[QStringLiteral("按钮_添加进货商")] = QRect(0, 0, 100, 28);
    controls[QStringLiteral("按钮_添加销售商")] = QRect(0, 0, 90, 28);
    controls[QStringLiteral("外形框_进货")] = QRect(0, 0, 500, 90);
    controls[QStringLiteral("外形框_销售")] = QRect(0, 0, 500, 90);
    controls[QStringLiteral("分隔条1")] = QRect(0, 40, 10, 2);
    controls[QStringLiteral("标签_提示2")] = QRect(0, 0, 200, 20);
    controls[QStringLiteral("标签_提示1")] = QRect(0, 0, 120, 20);
    controls[QStringLiteral("分组框_数据统计_金额统计")] = QRect(8, 12, 300, 100);
    controls[QStringLiteral("选择夹_显示方式")] = QRect(8, 8, 10, 10);
    controls[QStringLiteral("标签_金额统计_选择年份")] = QRect(10, 0, 80, 20);
    controls[QStringLiteral("组合框_数据统计_金额统计_年份")] = QRect(100, 0, 90, 24);
    controls[QStringLiteral("分隔条13")] = QRect(4, 0, 280, 2);
    controls[QStringLiteral("图片框_销量排行榜_搜索")] = QRect(0, 0, 24, 24);
    controls[QStringLiteral("图片框_销量排行榜_搜索1")] = QRect(0, 0, 24, 24);
    controls[QStringLiteral("外形框_解锁程序")] = QRect(0, 0, 360, 176);
    // Controls that fill the pages of tab controls: present, and left to their pages.
    for (const char16_t *name : PageContents)
        controls.insert(QString::fromUtf16(name), QRect(1, 2, 3, 4));
    return controls;
}

class MainWindowLayoutTest : public ::testing::Test {
protected:
    QHash<QString, QRect> placed;

    void layOut(QSize size, const QHash<QString, QRect> &controls = designControls())
    {
        placed = layOutMainWindow(size, controls);
    }

    QRect at(const char16_t *name) const
    {
        const QString key = QString::fromUtf16(name);
        EXPECT_TRUE(placed.contains(key)) << key.toStdString();
        return placed.value(key);
    }
};

TEST_F(MainWindowLayoutTest, DesignSizePlacesEveryPage)
{
    layOut(QSize(1360, 768));

    EXPECT_EQ(at(u"工具条_主操作栏"), QRect(0, 0, 1360, 40));
    EXPECT_EQ(at(u"状态条_提示"), QRect(0, 746, 1360, 22));
    EXPECT_EQ(at(u"进度条_通用进度"), QRect(837, 748, 507, 18));
    EXPECT_EQ(at(u"选择夹_程序目录"), QRect(8, 44, 1328, 658));

    EXPECT_EQ(at(u"分组框_进货商"), QRect(8, 8, 376, 642));
    EXPECT_EQ(at(u"超级列表框_进货目录"), QRect(8, 56, 360, 530));
    EXPECT_EQ(at(u"编辑框_进货商_高级搜索"), QRect(8, 24, 332, 24));
    EXPECT_EQ(at(u"图片框_进货商_搜索"), QRect(344, 24, 24, 24));
    EXPECT_EQ(at(u"按钮_添加进货商"), QRect(24, 598, 100, 28));
    EXPECT_EQ(at(u"按钮_添加进货单").topLeft(), QPoint(264, 598));
    EXPECT_EQ(at(u"标签_进货商_进货总数").topLeft(), QPoint(128, 598));
    EXPECT_EQ(at(u"列表框_进货商_高级搜索"), QRect(8, 48, 360, 200));
    EXPECT_EQ(at(u"分组框_进货管理"), QRect(392, 8, 936, 642));
    EXPECT_EQ(at(u"超级列表框_进货管理"), QRect(16, 20, 904, 506));
    EXPECT_EQ(at(u"外形框_进货"), QRect(16, 538, 904, 90));
    EXPECT_EQ(at(u"分隔条1"), QRect(8, 40, 888, 2));
    EXPECT_EQ(at(u"标签_提示2").topLeft(), QPoint(368, 214));

    // The sales page is the purchase page's twin, with its own design measures.
    EXPECT_EQ(at(u"超级列表框_销售目录"), QRect(8, 56, 360, 530));
    EXPECT_EQ(at(u"超级列表框_销售管理"), QRect(16, 20, 904, 506));
    EXPECT_EQ(at(u"分组框_销售管理"), QRect(392, 8, 936, 642));
    EXPECT_EQ(at(u"标签_销售商_客户总数").topLeft(), QPoint(118, 598));
    EXPECT_EQ(at(u"外形框_销售"), QRect(16, 538, 904, 90));
    EXPECT_EQ(at(u"分隔条2").width(), 888);
    // Centred by the purchase page's group box.
    EXPECT_EQ(at(u"标签_提示1").topLeft(), QPoint(408, 214));

    // Right of the figures' group box, whatever width the figures gave it.
    EXPECT_EQ(at(u"选择夹_显示方式"), QRect(316, 8, 1004, 610));
    EXPECT_EQ(at(u"分组框_数据统计_金额统计"), QRect(8, 12, 300, 610));
    EXPECT_EQ(at(u"标签_金额统计_选择年份").topLeft(), QPoint(10, 562));
    EXPECT_EQ(at(u"组合框_数据统计_金额统计_年份").topLeft(), QPoint(100, 562));
    EXPECT_EQ(at(u"分隔条13").topLeft(), QPoint(4, 546));

    // Three tenths of the 1328 pixels of the main tab.
    EXPECT_EQ(at(u"选择夹_销量排行榜"), QRect(16, 14, 398, 634));
    // The lists keep their height: the ranking page ends them above the date panel.
    EXPECT_EQ(at(u"超级列表框_鞋底销量排行榜"), QRect(0, 56, 382, 4));
    EXPECT_EQ(at(u"超级列表框_客户销量排行榜"), QRect(0, 56, 382, 4));
    EXPECT_EQ(at(u"图片框_销量排行榜时间筛选底板"), QRect(16, 554, 382, 76));
    EXPECT_EQ(at(u"分隔条14"), QRect(0, 75, 382, 1));
    EXPECT_EQ(at(u"编辑框_鞋底销量排行榜_高级搜索"), QRect(0, 24, 350, 24));
    EXPECT_EQ(at(u"编辑框_客户销量排行榜_高级搜索"), QRect(0, 24, 350, 24));
    EXPECT_EQ(at(u"图片框_销量排行榜_搜索"), QRect(358, 24, 24, 24));
    EXPECT_EQ(at(u"图片框_销量排行榜_搜索1"), QRect(358, 24, 24, 24));
    EXPECT_EQ(at(u"列表框_鞋底销量排行榜_高级搜索"), QRect(0, 48, 382, 240));
    EXPECT_EQ(at(u"列表框_客户销量排行榜_高级搜索"), QRect(0, 48, 382, 240));
    EXPECT_EQ(at(u"选择夹_排行榜统计"), QRect(430, 24, 882, 618));

    EXPECT_EQ(at(u"外形框_解锁程序"), QRect(484, 241, 360, 176));

    // What fills the pages of a tab control follows the page, whose height depends on the tab
    // bar's font: no rule sizes it from the tab control's own height.
    for (const char16_t *name : PageContents) {
        EXPECT_FALSE(placed.contains(QString::fromUtf16(name))) << QString::fromUtf16(name).toStdString();
    }
}

TEST_F(MainWindowLayoutTest, LockedSizeCentresTheUnlockPanelAndEmptiesTheWideControls)
{
    layOut(QSize(400, 300));
    EXPECT_EQ(at(u"选择夹_程序目录"), QRect(8, 44, 368, 190));
    EXPECT_EQ(at(u"外形框_解锁程序"), QRect(4, 7, 360, 176));
    EXPECT_EQ(at(u"状态条_提示"), QRect(0, 278, 400, 22));
    // 400 - 853 and 400 - 424 would be negative: nothing of them shows.
    EXPECT_EQ(at(u"进度条_通用进度"), QRect(837, 280, 0, 18));
    EXPECT_EQ(at(u"分组框_进货管理"), QRect(392, 8, 0, 174));
    EXPECT_EQ(at(u"超级列表框_进货管理"), QRect(16, 20, 0, 38));
    EXPECT_EQ(at(u"超级列表框_进货目录"), QRect(8, 56, 360, 62));
    EXPECT_EQ(at(u"标签_提示2").topLeft(), QPoint(-100, 58));
    EXPECT_EQ(at(u"选择夹_排行榜统计"), QRect(352, 24, 0, 150));
    EXPECT_EQ(at(u"选择夹_显示方式"), QRect(316, 8, 44, 142));
}

TEST_F(MainWindowLayoutTest, OddSizeTruncatesHalvesTowardZero)
{
    layOut(QSize(1001, 601));
    EXPECT_EQ(at(u"选择夹_程序目录"), QRect(8, 44, 969, 491));
    EXPECT_EQ(at(u"进度条_通用进度"), QRect(837, 581, 148, 18));
    EXPECT_EQ(at(u"超级列表框_销售目录"), QRect(8, 56, 360, 363));
    EXPECT_EQ(at(u"超级列表框_销售管理"), QRect(16, 20, 545, 339));
    EXPECT_EQ(at(u"外形框_销售").topLeft(), QPoint(16, 371));
    EXPECT_EQ(at(u"标签_提示2").topLeft(), QPoint(188, 158));
    EXPECT_EQ(at(u"外形框_解锁程序"), QRect(304, 157, 360, 176));
}

TEST_F(MainWindowLayoutTest, MissingControlsAndTheRulesThatNeedThemAreSkipped)
{
    QHash<QString, QRect> controls;
    controls[QStringLiteral("选择夹_程序目录")] = QRect(0, 0, 10, 10);
    controls[QStringLiteral("超级列表框_销售管理")] = QRect(0, 0, 10, 10);
    controls[QStringLiteral("图片框_销售商_搜索")] = QRect(310, 24, 24, 24);
    controls[QStringLiteral("列表框_销售商_高级搜索")] = QRect(8, 48, 300, 200);
    controls[QStringLiteral("选择夹_显示方式")] = QRect(8, 8, 10, 10);
    controls[QStringLiteral("图片框_销量排行榜_搜索1")] = QRect(0, 0, 24, 24);
    layOut(QSize(1360, 768), controls);

    EXPECT_EQ(at(u"超级列表框_销售管理"), QRect(16, 20, 904, 506));
    // Without the search edit the picture keeps its place and the search list its width.
    EXPECT_EQ(at(u"图片框_销售商_搜索"), QRect(310, 24, 24, 24));
    EXPECT_FALSE(placed.contains(QStringLiteral("列表框_销售商_高级搜索")));
    // Without the amount group box only the height of the view follows the window.
    EXPECT_EQ(at(u"选择夹_显示方式"), QRect(8, 8, 10, 610));
    // Without the sole page's search picture its twin has no measure to follow.
    EXPECT_FALSE(placed.contains(QStringLiteral("图片框_销量排行榜_搜索1")));
    EXPECT_EQ(placed.size(), 4);
}

} // namespace
