#include "shell/core/main_pages.h"

#include <array>

QString mainPageTitle(int index)
{
    static const std::array<const char16_t *, MainPageCount> titles = {
        u"进货", u"销售", u"收入和支出", u"商品展示", u"模具管理",
        u"程序设置", u"数据统计", u"空白", u"鞋底排行榜", u"锁定程序",
    };
    if (index < 0 || index >= MainPageCount)
        return QString();
    return QString::fromUtf16(titles[std::size_t(index)]);
}
