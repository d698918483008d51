/*
 * Reports the texts and lists of a widget tree that a user could not read whole, one line per
 * fault naming the control and its text. unreadableTexts walks every visible widget that is not a
 * separate window and checks line edits, labels, tool buttons and push, radio and check buttons: a
 * label's or button's text is laid out as DrawnText, its size compared with the room it gets, then
 * each character cell is checked against clipping ancestors and siblings stacked above.
 * unreadableLists walks only to item views, requiring each to show whole and, for tables, each
 * header and each visible figure to fit its column.
 */
#include "common/ui/testing/text_fit_check.h"

#include "common/text/number_text.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionFrame>
#include <QTableView>
#include <QTextDocument>
#include <QToolButton>

#include <optional>

#include <vector>

namespace {

// A text as drawn: the rectangle it is laid out in (control coordinates), its characters' cells.
struct DrawnText {
    // Where the widget gives the text room, after margins and indent or from the style's contents
    // sub-element.
    QRect available;
    // The size the font metrics give the text, plus the icon for buttons; compared with available
    // before any cell is checked.
    QSize needed;
    std::vector<QRect> glyphs; // one per visible character, control coordinates
};

// Uses objectName, or the class name when that is empty: a nameless QLabel with text abc gives
// QLabel "abc".
QString describe(const QWidget *widget, const QString &text)
{
    const QString name = widget->objectName().isEmpty() ? QString::fromLatin1(widget->metaObject()->className())
                                                         : widget->objectName();
    return name + QStringLiteral(" \"") + text + u'"';
}

// "&F3" shows "F3"; "&&" shows "&".
QString withoutMnemonic(const QString &text)
{
    QString shown;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // An ampersand followed by a character is dropped and that character kept: "&F3" skips to
        // F, then adds 3; a lone trailing ampersand stays.
        if (text[i] == u'&' && i + 1 < text.size()) {
            ++i;
        }
        shown += text[i];
    }
    return shown;
}

// The cells of the visible characters of one line of `text` starting at `origin`.
std::vector<QRect> glyphCells(const QFontMetrics &fm, const QString &text, QPoint origin)
{
    std::vector<QRect> cells;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Spaces get no cell, so they are never reported as cut or covered.
        if (text[i].isSpace())
            continue;
        // Measured through the character itself: blanks at the end of a text get no word spacing.
        const int width = fm.horizontalAdvance(text.mid(i, 1));
        // The advance of the text up to and including this character gives its right edge; its own
        // width back from there gives the left edge.
        const int left = origin.x() + fm.horizontalAdvance(text.left(i + 1)) - width;
        // The inner part of the cell: neighbours' side bearings may touch its edges.
        cells.push_back(QRect(left, origin.y(), width, fm.height()).adjusted(1, 1, -1, -1));
    }
    return cells;
}

// Top-left at which a block of `size` sits in `area`: area left 10, width 100 and size width 40
// give x 70 for AlignRight and 40 for AlignHCenter; right wins over centre, and with neither the
// left or top edge is kept.
QPoint alignedOrigin(const QRect &area, QSize size, Qt::Alignment align)
{
    int x = area.left();
    if (align & Qt::AlignRight)
        x = area.right() + 1 - size.width();
    else if (align & Qt::AlignHCenter)
        x = area.left() + (area.width() - size.width()) / 2;
    int y = area.top();
    if (align & Qt::AlignBottom)
        y = area.bottom() + 1 - size.height();
    else if (align & Qt::AlignVCenter)
        y = area.top() + (area.height() - size.height()) / 2;
    return {x, y};
}

std::optional<DrawnText> labelText(const QLabel *label)
{
    // Empty labels and pixmap labels draw no text to check.
    if (label->text().isEmpty() || !label->pixmap().isNull())
        return std::nullopt;
    QString text = label->text();
    const bool rich = label->textFormat() == Qt::RichText
                      || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text));
    // Rich text is measured by its plain text, so tags and entities add no width.
    if (rich) {
        QTextDocument document;
        document.setHtml(text);
        text = document.toPlainText();
    }
    const QFontMetrics fm(label->font());
    QRect area = label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(), -label->margin());
    const Qt::Alignment align = label->alignment();
    int indent = label->indent();
    // A negative indent on a framed label becomes half the width of "x", as QLabel computes it.
    if (indent < 0 && label->frameWidth() > 0)
        indent = fm.horizontalAdvance(u'x') / 2;
    // The indent shrinks only the sides the alignment points at; a centred label keeps its full
    // area.
    if (indent > 0) {
        if (align & Qt::AlignLeft)
            area.setLeft(area.left() + indent);
        if (align & Qt::AlignRight)
            area.setRight(area.right() - indent);
        if (align & Qt::AlignTop)
            area.setTop(area.top() + indent);
        if (align & Qt::AlignBottom)
            area.setBottom(area.bottom() - indent);
    }
    int flags = label->wordWrap() ? Qt::TextWordWrap : 0;
    // Only a label with a buddy hides a mnemonic's ampersand, so only then is the text measured
    // and placed without it.
    if (label->buddy())
        flags |= Qt::TextShowMnemonic;
    // An unwrapped text is measured in a box 2^20 pixels wide so it never breaks; a wrapped one
    // gets at least 1 pixel to wrap in.
    const int wrapWidth = label->wordWrap() ? std::max(area.width(), 1) : 1 << 20;
    DrawnText drawn;
    drawn.available = area;
    drawn.needed = fm.boundingRect(QRect(0, 0, wrapWidth, 1 << 20), flags, text).size();
    // Cells are placed only for one unwrapped line; wrapped or multi-line text is checked by its
    // size alone.
    const bool oneLine = !label->wordWrap() && !text.contains(u'\n');
    if (oneLine) {
        const QString shown = label->buddy() ? withoutMnemonic(text) : text;
        drawn.glyphs = glyphCells(fm, shown, alignedOrigin(area, drawn.needed, align));
    }
    return drawn;
}

std::optional<DrawnText> buttonText(const QAbstractButton *button)
{
    if (button->text().isEmpty())
        return std::nullopt;
    // Only push, radio and check buttons are measured here; other QAbstractButton kinds are
    // skipped.
    QStyle::SubElement element;
    if (qobject_cast<const QPushButton *>(button))
        element = QStyle::SE_PushButtonContents;
    else if (qobject_cast<const QRadioButton *>(button))
        element = QStyle::SE_RadioButtonContents;
    else if (qobject_cast<const QCheckBox *>(button))
        element = QStyle::SE_CheckBoxContents;
    else
        return std::nullopt;

    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    option.icon = button->icon();
    option.iconSize = button->iconSize();
    // The style's contents rectangle for this button kind, from an option filled with the button's
    // state, text and icon.
    const QRect area = button->style()->subElementRect(element, &option, button);
    const QFontMetrics fm(button->font());
    const QString shown = withoutMnemonic(button->text());
    DrawnText drawn;
    drawn.available = area;
    drawn.needed = QSize(fm.horizontalAdvance(shown), fm.height());
    int textLeft = 0;
    if (!button->icon().isNull()) {
        // The icon and a 4-pixel gap come before the text, widening the need and moving every cell
        // right.
        drawn.needed.rwidth() += button->iconSize().width() + 4;
        textLeft = button->iconSize().width() + 4;
    }
    // Push buttons centre their contents; radio and check buttons put them at the left, centred
    // vertically.
    const Qt::Alignment align = element == QStyle::SE_PushButtonContents ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter;
    const QPoint origin = alignedOrigin(area, drawn.needed, align);
    drawn.glyphs = glyphCells(fm, shown, origin + QPoint(textLeft, 0));
    return drawn;
}

// A one-line edit shows its whole text when the text fits the area the style leaves inside the
// frame and padding, less the edit's text margins and the fixed margin of two pixels that
// QLineEdit keeps on each side.
void checkLineEdit(const QLineEdit *edit, QStringList &faults)
{
    const QString shown = edit->displayText();
    if (shown.isEmpty())
        return;
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.rect = edit->rect();
    // Frame width from the style, or 0 when the edit has no frame.
    option.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit) : 0;
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    // Subtracting QMargins shrinks the rectangle by the edit's text margins on each side.
    const QRect area = edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit) - edit->textMargins();
    constexpr int InnerMargin = 2;
    // Example: a text 80 pixels wide needs 84, so an area 83 wide is reported.
    const int needed = QFontMetrics(edit->font()).horizontalAdvance(shown) + 2 * InnerMargin;
    if (needed > area.width())
        faults << describe(edit, shown) + QStringLiteral(": needs %1 wide, has %2").arg(needed).arg(area.width());
}

// A sibling that draws nothing over what lies below it.
bool drawsNothing(const QWidget *widget)
{
    const auto *label = qobject_cast<const QLabel *>(widget);
    // An empty, frameless, unfilled label cannot hide what lies under it.
    return label && label->text().isEmpty() && label->pixmap().isNull() && label->frameShape() == QFrame::NoFrame
           && !label->autoFillBackground();
}

void checkPlacement(const QWidget *control, const QString &text, const DrawnText &drawn, QStringList &faults)
{
    // An overflow ends the check with one fault; cell checks would only repeat it.
    if (drawn.needed.width() > drawn.available.width() || drawn.needed.height() > drawn.available.height()) {
        faults << describe(control, text)
                      + QStringLiteral(": needs %1 x %2, has %3 x %4")
                            .arg(drawn.needed.width())
                            .arg(drawn.needed.height())
                            .arg(drawn.available.width())
                            .arg(drawn.available.height());
        return;
    }
    // One fault per control: the first cut or covered character returns.
    for (const QRect &glyph : drawn.glyphs) {
        // Every ancestor clips what lies outside it.
        for (const QWidget *w = control; w && !w->isWindow(); w = w->parentWidget()) {
            const QWidget *parent = w->parentWidget();
            const QRect inParent(control->mapTo(parent, glyph.topLeft()), glyph.size());
            if (!parent->rect().contains(inParent)) {
                faults << describe(control, text) + QStringLiteral(": cut off by ") + describe(parent, QString());
                return;
            }
        }
        // Siblings created (or raised) later are drawn over it.
        const QWidget *parent = control->parentWidget();
        if (!parent)
            continue;
        const QRect inParent(control->mapToParent(glyph.topLeft()), glyph.size());
        const QObjectList &siblings = parent->children();
        // Children later in the parent's list are stacked above; here only siblings of the control
        // itself are checked, not those of its ancestors.
        for (qsizetype i = siblings.indexOf(const_cast<QWidget *>(control)) + 1; i < siblings.size(); ++i) {
            const auto *sibling = qobject_cast<const QWidget *>(siblings[i]);
            if (!sibling || sibling->isWindow() || !sibling->isVisible() || drawsNothing(sibling))
                continue;
            if (sibling->geometry().intersects(inParent)) {
                faults << describe(control, text) + QStringLiteral(": covered by ") + describe(sibling, QString());
                return;
            }
        }
    }
}

// Where `area` (control coordinates) is cut by an ancestor or covered by a control stacked above
// the control or above one of its ancestors; an empty text when it shows whole.
QString hiddenPart(const QWidget *control, const QRect &area)
{
    for (const QWidget *w = control; w && !w->isWindow(); w = w->parentWidget()) {
        const QWidget *parent = w->parentWidget();
        const QRect inParent(control->mapTo(parent, area.topLeft()), area.size());
        // The same walk as the cell check, but for one rectangle and comparing later siblings at
        // every level, so a control stacked above an ancestor also hides the area.
        if (!parent->rect().contains(inParent))
            return QStringLiteral("cut off by ") + describe(parent, QString());
        const QObjectList &siblings = parent->children();
        for (qsizetype i = siblings.indexOf(const_cast<QWidget *>(w)) + 1; i < siblings.size(); ++i) {
            const auto *sibling = qobject_cast<const QWidget *>(siblings[i]);
            if (!sibling || sibling->isWindow() || !sibling->isVisible() || drawsNothing(sibling))
                continue;
            if (sibling->geometry().intersects(inParent))
                return QStringLiteral("covered by ") + describe(sibling, QString());
        }
    }
    return {};
}

void checkTableView(const QTableView *view, QStringList &faults)
{
    const QAbstractItemModel *model = view->model();
    const QHeaderView *header = view->horizontalHeader();
    if (!model)
        return;
    for (int column = 0; column < model->columnCount(); ++column) {
        // Hidden and zero-width columns show nothing and are skipped.
        if (view->isColumnHidden(column) || view->columnWidth(column) <= 0)
            continue;
        const QString title = model->headerData(column, Qt::Horizontal).toString();
        // A visible header fails where a section is narrower than its size hint.
        if (header->isVisible() && header->sectionSize(column) < header->sectionSizeHint(column))
            faults << describe(view, title) + QStringLiteral(": header needs %1 wide, has %2")
                                                  .arg(header->sectionSizeHint(column))
                                                  .arg(header->sectionSize(column));
    }
    const int firstRow = view->rowAt(0);
    // rowAt gives -1 when no row is at the top pixel, as with an empty model; then there are no
    // figures to check.
    if (firstRow < 0)
        return;
    int lastRow = view->rowAt(view->viewport()->height() - 1);
    // If the viewport reaches past the last row, rowAt is -1 there, so the check runs to the
    // model's last row.
    if (lastRow < 0)
        lastRow = model->rowCount() - 1;
    for (int row = firstRow; row <= lastRow; ++row) {
        for (int column = 0; column < model->columnCount(); ++column) {
            if (view->isColumnHidden(column) || view->columnWidth(column) <= 0)
                continue;
            const QModelIndex index = model->index(row, column);
            const QString text = index.data().toString();
            // Only texts that isNumberText accepts are held to fit; other cell texts are not
            // checked.
            if (!isNumberText(text))
                continue;
            // The view's size hint for the cell is taken as the width the figure needs.
            const int needed = view->sizeHintForIndex(index).width();
            if (needed > view->columnWidth(column))
                faults << describe(view, text)
                              + QStringLiteral(": figure in row %1, column %2 needs %3 wide, has %4")
                                    .arg(row)
                                    .arg(column)
                                    .arg(needed)
                                    .arg(view->columnWidth(column));
        }
    }
}

void checkItemView(const QAbstractItemView *view, QStringList &faults)
{
    // A view not shown whole gets that one fault and no column checks.
    if (const QString hidden = hiddenPart(view, view->rect()); !hidden.isEmpty()) {
        faults << describe(view, QString()) + QStringLiteral(": ") + hidden;
        return;
    }
    if (const auto *table = qobject_cast<const QTableView *>(view))
        checkTableView(table, faults);
}

void walkItemViews(const QWidget *widget, QStringList &faults)
{
    if (!widget->isVisible())
        return;
    // An item view ends the descent: its own children, such as the viewport and headers, are not
    // walked.
    if (const auto *view = qobject_cast<const QAbstractItemView *>(widget)) {
        checkItemView(view, faults);
        return;
    }
    for (const QObject *child : widget->children()) {
        if (const auto *w = qobject_cast<const QWidget *>(child); w && !w->isWindow())
            walkItemViews(w, faults);
    }
}

void checkWidget(const QWidget *widget, QStringList &faults)
{
    // Order matters: QToolButton is tested before QAbstractButton, which it derives from, so tool
    // buttons get the size-hint check and not buttonText.
    if (const auto *edit = qobject_cast<const QLineEdit *>(widget)) {
        checkLineEdit(edit, faults);
        return;
    }
    if (const auto *label = qobject_cast<const QLabel *>(widget)) {
        if (const auto drawn = labelText(label))
            checkPlacement(label, label->text(), *drawn, faults);
        return;
    }
    if (const auto *tool = qobject_cast<const QToolButton *>(widget)) {
        // A visible toolbar extension button is reported on the toolbar as buttons that do not
        // fit.
        if (tool->objectName() == QStringLiteral("qt_toolbar_ext_button")) {
            faults << describe(tool->parentWidget(), QString()) + QStringLiteral(": buttons do not fit the toolbar");
            return;
        }
        // Icon-only and textless tool buttons are skipped.
        if (tool->text().isEmpty() || tool->toolButtonStyle() == Qt::ToolButtonIconOnly)
            return;
        const QSize hint = tool->sizeHint();
        // A tool button is judged by its whole size hint against its current size, with no check
        // per character.
        if (hint.width() > tool->width() || hint.height() > tool->height())
            faults << describe(tool, tool->text())
                          + QStringLiteral(": needs %1 x %2, has %3 x %4").arg(hint.width()).arg(hint.height()).arg(tool->width()).arg(tool->height());
        return;
    }
    if (const auto *button = qobject_cast<const QAbstractButton *>(widget)) {
        if (const auto drawn = buttonText(button))
            checkPlacement(button, button->text(), *drawn, faults);
    }
}

void walk(const QWidget *widget, QStringList &faults)
{
    // An invisible widget hides its whole subtree, so none of it is checked.
    if (!widget->isVisible())
        return;
    checkWidget(widget, faults);
    for (const QObject *child : widget->children()) {
        // Child windows such as dialogs are separate top-levels and are left out.
        if (const auto *w = qobject_cast<const QWidget *>(child); w && !w->isWindow())
            walk(w, faults);
    }
}

} // namespace

QStringList unreadableTexts(QWidget *root)
{
    QStringList faults;
    // A null root gives an empty list.
    if (root)
        walk(root, faults);
    return faults;
}

QStringList unreadableLists(QWidget *root)
{
    QStringList faults;
    if (root)
        walkItemViews(root, faults);
    return faults;
}
