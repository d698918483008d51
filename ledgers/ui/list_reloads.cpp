#include "ledgers/ui/list_reloads.h"

#include "ledgers/ui/detail_list_page.h"
#include "ledgers/ui/detail_lists.h"
#include "ledgers/ui/directories.h"
#include "ledgers/ui/directory_page.h"

#include <memory>

namespace {

struct Countdown {
    int remaining = 0;
    std::function<void()> then;

    void done()
    {
        if (--remaining == 0 && then)
            std::exchange(then, {})();
    }
};

// A forced load of `page` that counts down once it has ended.
template <typename Page>
void reloadOnce(Page &page, const std::shared_ptr<Countdown> &countdown)
{
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(&page, &Page::loadFinished, &page, [connection, countdown](bool) {
        QObject::disconnect(*connection);
        countdown->done();
    });
    page.load(true);
}

} // namespace

void reloadLists(Directories &directories, DetailLists &detailLists, LedgerSide side, ReloadedLists lists,
                 bool tablesOpen, std::function<void()> then)
{
    if (!tablesOpen) {
        if (then)
            then();
        return;
    }
    auto countdown = std::make_shared<Countdown>();
    countdown->remaining = lists == ReloadedLists::DirectoryAndDetail ? 2 : 1;
    countdown->then = std::move(then);
    reloadOnce(directories.page(side), countdown);
    if (lists == ReloadedLists::DirectoryAndDetail)
        reloadOnce(detailLists.page(side), countdown);
}
