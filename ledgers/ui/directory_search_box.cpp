#include "ledgers/ui/directory_search_box.h"

#include "common/ui/job_runner.h"
#include "common/ui/lists/list_view.h"
#include "common/ui/lists/row_store_model.h"
#include "common/ui/suggestion_keys.h"
#include "ledgers/core/directory_search.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QStyle>

namespace {

// Design geometry in the directory's group box; the frame's layout sets the widths on resize.
constexpr QRect EditGeometry(8, 24, 332, 24);
constexpr QRect PictureGeometry(344, 24, 24, 24);
constexpr QRect HitListGeometry(8, 48, 360, 200);

// The hit's row is kept beside its line: the row is taken while it still shows the line (codes
// can repeat, so the line's code alone may name another row).
constexpr int RowRole = Qt::UserRole;

QString partyWord(LedgerSide side)
{
    return side == LedgerSide::Sales ? QStringLiteral("销售商") : QStringLiteral("进货商");
}

} // namespace

DirectorySearchBox::DirectorySearchBox(LedgerSide side, ListView *directory, QWidget *group)
    : QObject(group), m_directory(directory)
{
    const QString word = partyWord(side);
    m_edit = new QLineEdit(group);
    m_edit->setObjectName(QStringLiteral("编辑框_%1_高级搜索").arg(word));
    m_edit->setGeometry(EditGeometry);
    m_edit->installEventFilter(this);
    connect(m_edit, &QLineEdit::textChanged, this, &DirectorySearchBox::updateSearch);

    m_picture = new QLabel(group);
    m_picture->setObjectName(QStringLiteral("图片框_%1_搜索").arg(word));
    m_picture->setGeometry(PictureGeometry);
    m_picture->setAlignment(Qt::AlignCenter);
    m_picture->setPixmap(QApplication::style()->standardIcon(QStyle::SP_FileDialogContentsView).pixmap(16, 16));

    m_hits = new QListWidget(group);
    m_hits->setObjectName(QStringLiteral("列表框_%1_高级搜索").arg(word));
    m_hits->setGeometry(HitListGeometry);
    m_hits->setSelectionMode(QAbstractItemView::SingleSelection);
    m_hits->hide();
    connect(m_hits, &QListWidget::itemClicked, this, &DirectorySearchBox::pickHit);
    connect(m_hits, &QListWidget::itemActivated, this, &DirectorySearchBox::pickHit);

    m_searches = new JobRunner(nullptr, this);
}

DirectorySearchBox::~DirectorySearchBox()
{
    // The runner, a child, waits for the search in progress when it goes: let it end at once.
    cancelRunningSearch();
}

void DirectorySearchBox::updateSearch()
{
    m_hits->clear();
    if (m_edit->text().isEmpty()) {
        cancelRunningSearch();
        m_hits->hide();
        return;
    }
    m_hits->show();
    m_hits->raise();
    search();
}

void DirectorySearchBox::search()
{
    m_hits->clear();
    cancelRunningSearch();
    std::shared_ptr<const std::vector<DirectorySearchRow>> rows = searchRows();
    if (!rows)
        return;
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    m_cancelRunning = cancel;
    const quint64 number = m_searchNumber;
    m_searches->run(
        [rows, cancel, typed = m_edit->text()](JobContext &) { return searchDirectory(*rows, typed, cancel.get()); },
        [this, number](std::vector<DirectorySearchHit> hits) {
            // A search that a newer one replaced shows nothing.
            if (number == m_searchNumber)
                showHits(hits);
        });
}

bool DirectorySearchBox::waitForSearch(int timeoutMs)
{
    return m_searches->waitForIdle(timeoutMs);
}

void DirectorySearchBox::cancelRunningSearch()
{
    if (m_cancelRunning)
        m_cancelRunning->store(true, std::memory_order_relaxed);
    m_cancelRunning.reset();
    // A delivery still on its way belongs to an older number and shows nothing.
    ++m_searchNumber;
}

void DirectorySearchBox::showHits(const std::vector<DirectorySearchHit> &hits)
{
    m_hits->clear();
    for (const DirectorySearchHit &hit : hits) {
        auto *item = new QListWidgetItem(hit.line, m_hits);
        item->setData(RowRole, hit.row);
    }
}

std::shared_ptr<const std::vector<DirectorySearchRow>> DirectorySearchBox::searchRows()
{
    const RowStoreModel *model = m_directory->rowStoreModel();
    if (!model) {
        forgetSearchRows();
        return nullptr;
    }
    if (m_rows && m_rowsModel.data() == static_cast<const QAbstractItemModel *>(model))
        return m_rows;
    forgetSearchRows();
    m_rowsModel = const_cast<RowStoreModel *>(model);
    // Any change of the rows makes the copy stale; the next search copies them again.
    const auto stale = [this] { m_rows.reset(); };
    m_rowsWatch = {connect(model, &QAbstractItemModel::modelReset, this, stale),
                   connect(model, &QAbstractItemModel::rowsInserted, this, stale),
                   connect(model, &QAbstractItemModel::rowsRemoved, this, stale),
                   connect(model, &QAbstractItemModel::rowsMoved, this, stale),
                   connect(model, &QAbstractItemModel::dataChanged, this, stale),
                   connect(model, &QAbstractItemModel::layoutChanged, this, stale)};
    m_rows = std::make_shared<const std::vector<DirectorySearchRow>>(directorySearchRows(model->rows()));
    return m_rows;
}

void DirectorySearchBox::forgetSearchRows()
{
    for (const QMetaObject::Connection &connection : m_rowsWatch)
        disconnect(connection);
    m_rowsWatch.clear();
    m_rows.reset();
    m_rowsModel = nullptr;
}

void DirectorySearchBox::handleKey(int key)
{
    // Escape puts the hits away and leaves the typed text to be changed; the next change
    // searches again.
    if (key == Qt::Key_Escape) {
        closeHits();
        return;
    }
    if (navigateSuggestions(m_edit, m_hits, key))
        pickHit();
}

void DirectorySearchBox::closeHits()
{
    cancelRunningSearch();
    m_hits->hide();
    m_hits->clear();
}

void DirectorySearchBox::pickHit()
{
    const QListWidgetItem *item = m_hits->currentItem();
    if (!item)
        return;
    const RowStoreModel *model = m_directory->rowStoreModel();
    const int row = model ? findDirectoryRowOfHit(model->rows(), {item->data(RowRole).toInt(), item->text()}) : -1;
    if (row >= 0) {
        closeHits();
        const QModelIndex index = model->index(row, 0);
        m_directory->selectionModel()->setCurrentIndex(
            index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        m_directory->scrollTo(index);
    }
    m_edit->clear();
    m_directory->setFocus(Qt::OtherFocusReason);
}

bool DirectorySearchBox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_edit && event->type() == QEvent::KeyPress)
        handleKey(static_cast<QKeyEvent *>(event)->key());
    return QObject::eventFilter(watched, event);
}
