#include "ledgers/ui/directory_search_box.h"

#include "common/ui/lists/list_view.h"
#include "common/ui/lists/row_store_model.h"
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

// The hit's 系统编码 is kept beside its line, so that a line cut wrongly by a "丨" inside a
// name still finds its row.
constexpr int CodeRole = Qt::UserRole;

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
}

void DirectorySearchBox::updateSearch()
{
    m_hits->clear();
    if (m_edit->text().isEmpty()) {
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
    const RowStoreModel *model = m_directory->rowStoreModel();
    if (!model)
        return;
    for (const DirectorySearchHit &hit : searchDirectory(model->rows(), m_edit->text())) {
        auto *item = new QListWidgetItem(hit.line, m_hits);
        item->setData(CodeRole, hit.code);
    }
}

void DirectorySearchBox::handleKey(int key)
{
    const int count = m_hits->count();
    const int current = m_hits->currentRow();
    switch (key) {
    case Qt::Key_Up:
        m_edit->cursorForward(false);
        if (current > 0 && current < count)
            m_hits->setCurrentRow(current - 1);
        break;
    case Qt::Key_Down:
        if (current < 0 && count > 0)
            m_hits->setCurrentRow(0);
        else if (current >= 0 && current < count - 1)
            m_hits->setCurrentRow(current + 1);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (current >= 0)
            pickHit();
        break;
    default:
        break;
    }
}

void DirectorySearchBox::closeHits()
{
    m_hits->hide();
    m_hits->clear();
}

void DirectorySearchBox::pickHit()
{
    const QListWidgetItem *item = m_hits->currentItem();
    if (!item)
        return;
    const QString code = item->data(CodeRole).toString();
    const RowStoreModel *model = m_directory->rowStoreModel();
    const int row = model ? findDirectoryRowByCode(model->rows(), code) : -1;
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
