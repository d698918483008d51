#include "reports/ui/ranking_search_box.h"

#include "common/ui/lists/list_view.h"
#include "common/ui/lists/row_store_model.h"
#include "common/ui/suggestion_keys.h"
#include "reports/core/ranking_search.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QStyle>

namespace {

// Design geometry on the ranking page's board; the frame's layout sets it again on resize.
constexpr QRect EditGeometry(0, 24, 272, 24);
constexpr QRect PictureGeometry(280, 24, 24, 24);
constexpr QRect SuggestionGeometry(0, 48, 304, 240);

} // namespace

RankingSearchBox::RankingSearchBox(const RankingSearchNames &names, ListView *ranking, QWidget *board)
    : QObject(board), m_ranking(ranking)
{
    m_edit = new QLineEdit(board);
    m_edit->setObjectName(names.edit);
    m_edit->setGeometry(EditGeometry);
    m_edit->installEventFilter(this);
    connect(m_edit, &QLineEdit::textChanged, this, &RankingSearchBox::searchRanking);

    m_picture = new QLabel(board);
    m_picture->setObjectName(names.picture);
    m_picture->setGeometry(PictureGeometry);
    m_picture->setAlignment(Qt::AlignCenter);
    m_picture->setPixmap(QApplication::style()->standardIcon(QStyle::SP_FileDialogContentsView).pixmap(16, 16));

    m_suggestions = new QListWidget(board);
    m_suggestions->setObjectName(names.suggestions);
    m_suggestions->setGeometry(SuggestionGeometry);
    m_suggestions->setSelectionMode(QAbstractItemView::SingleSelection);
    m_suggestions->hide();
    connect(m_suggestions, &QListWidget::itemClicked, this, &RankingSearchBox::goToRow);
    connect(m_suggestions, &QListWidget::itemActivated, this, &RankingSearchBox::goToRow);
}

void RankingSearchBox::searchRanking()
{
    m_suggestions->clear();
    if (m_edit->text().isEmpty()) {
        m_suggestions->hide();
        return;
    }
    m_suggestions->show();
    m_suggestions->raise();
    findMatches();
}

void RankingSearchBox::findMatches()
{
    m_suggestions->clear();
    const RowStoreModel *model = m_ranking->rowStoreModel();
    if (!model)
        return;
    m_suggestions->addItems(findRankingMatches(model->rows(), m_edit->text()));
    if (m_suggestions->count() == 1) {
        m_suggestions->setCurrentRow(0);
        goToRow();
        closeSuggestions();
    }
}

void RankingSearchBox::navigate(int key)
{
    if (navigateSuggestions(m_edit, m_suggestions, key))
        goToRow();
}

void RankingSearchBox::closeSuggestions()
{
    m_suggestions->hide();
    m_suggestions->clear();
}

void RankingSearchBox::goToRow()
{
    const QListWidgetItem *item = m_suggestions->currentItem();
    const QString key = item ? item->text() : QString();
    const RowStoreModel *model = m_ranking->rowStoreModel();
    const int row = item && model ? findRankingRow(model->rows(), key) : -1;
    if (row >= 0) {
        closeSuggestions();
        const QModelIndex index = model->index(row, 0);
        m_ranking->selectionModel()->setCurrentIndex(index,
                                                     QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        m_ranking->scrollTo(index);
    }
    // Emptying the edit hides the suggestions (searchRanking), so the next keystroke starts anew.
    m_edit->clear();
    m_ranking->setFocus(Qt::OtherFocusReason);
}

bool RankingSearchBox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_edit && event->type() == QEvent::KeyPress)
        navigate(static_cast<QKeyEvent *>(event)->key());
    return QObject::eventFilter(watched, event);
}
