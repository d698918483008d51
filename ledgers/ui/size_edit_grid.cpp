#include "ledgers/ui/size_edit_grid.h"

#include "common/store/table_catalog.h"
#include "ledgers/core/size_entry.h"
#include "ledgers/ui/field_width_validator.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

namespace {

// Byte width of every size field (十二码 .. 四十八码).
constexpr int SizeFieldWidth = 10;

} // namespace

SizeEditGrid::SizeEditGrid(QLineEdit *quantity, QLabel *assistLabel, QWidget *parent)
    : QGroupBox(parent)
    , m_quantity(quantity)
    , m_assistLabel(assistLabel)
{
    setObjectName(QStringLiteral("分组框_销售单_号码段"));

    // The named label lies behind the edits; each size number is a small label of its own, so that
    // it stands just left of its edit whatever the font.
    auto *numbers = new QLabel(this);
    numbers->setObjectName(QStringLiteral("标签_销售单_号码段"));
    numbers->setGeometry(8, 16, 360, 368);

    for (int size = FirstSize; size <= LastSize; ++size) {
        const QRect place = size_entry::editGeometry(size);
        auto *number = new QLabel(QString::number(size), this);
        number->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        number->setGeometry(place.x() - 22, place.y(), 20, place.height());

        auto *edit = new QLineEdit(this);
        edit->setObjectName(size_entry::editName(size));
        edit->setGeometry(place);
        edit->setValidator(new FieldWidthValidator(SizeFieldWidth, edit));
        connect(edit, &QLineEdit::textChanged, this, &SizeEditGrid::sumSizes);
        connect(edit, &QLineEdit::textEdited, this, [this, size](const QString &text) { onEdited(size, text); });
        m_edits[std::size_t(size - FirstSize)] = edit;
    }

    m_total = new QLabel(size_entry::InitialTotalCaption.toString(), this);
    m_total->setObjectName(QStringLiteral("标签_销售单_货物数量总数"));
    m_total->setGeometry(192, 344, 176, 40);
}

QLineEdit *SizeEditGrid::edit(int size) const
{
    if (size < FirstSize || size > LastSize)
        return nullptr;
    return m_edits[std::size_t(size - FirstSize)];
}

std::vector<QString> SizeEditGrid::texts() const
{
    std::vector<QString> texts;
    texts.reserve(m_edits.size());
    for (const QLineEdit *edit : m_edits)
        texts.push_back(edit->text());
    return texts;
}

void SizeEditGrid::clear()
{
    for (QLineEdit *edit : m_edits)
        edit->clear();
    // Edits that were empty already send no change, and the quantity and the total label must
    // read 0 after a clear all the same.
    sumSizes();
}

void SizeEditGrid::sumSizes()
{
    const std::vector<QString> sizes = texts();
    m_quantity->setText(size_entry::sumText(sizes));
    m_total->setText(size_entry::totalCaption(m_quantity->text()));
}

void SizeEditGrid::onEdited(int size, const QString &text)
{
    // AssistInputAdvance: a Tab press to the focused edit moves the focus to the next size.
    if (size_entry::advancesAfter(size, text) && size_entry::assistIsOn(m_assistLabel->text())) {
        if (QWidget *focused = QApplication::focusWidget()) {
            QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
            QApplication::sendEvent(focused, &tab);
        }
    }
}
