#pragma once

#include "common/lists/row_store.h"
#include "common/store/ledger_side.h"
#include "ledgers/core/directory_entry_key.h"

#include <QFrame>

class PressableLabel;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

// The mode of an entry panel, shown as the caption of its OK button.
enum class EntryPanelMode { Add, Modify };

// The floating entry panel of one directory: 外形框_添加销售商 or 外形框_添加进货商, a child of the
// main window, hidden until opened. It holds the five edits of a directory entry (each limited to
// what its table field can store), the OK button whose caption is the EntryPanelMode, the
// cancel button, the hint label (a press shows or hides the input-format help beside the panel),
// the drag label and the progress bar of a confirmation. The panel only shows and collects
// texts; the DirectoryEntryEditor of its side acts on them.
//
// Thread rules: UI thread only.
class EntryPanel : public QFrame {
    Q_OBJECT

public:
    static constexpr int NarrowWidth = 296;
    static constexpr int WideWidth = 616;

    EntryPanel(LedgerSide side, QWidget *window);

    LedgerSide side() const { return m_side; }
    // The mode as the OK button's caption tells it.
    EntryPanelMode mode() const;
    void setMode(EntryPanelMode mode);

    // The five edits' texts, as they are now.
    DirectoryEntryKey form() const;
    void setForm(const DirectoryEntryKey &key);
    // Empties the 厂商地址, 配送物品, 物品单价 and 联系方式 edits; 物品单位 keeps its text.
    void clearEdits();

    void setHint(const QString &text);
    QString hint() const;
    // ToggleCustomerEntryHelp / ToggleSupplierEntryHelp: 616 wide with the help, else 296.
    void toggleHelp();

    QLineEdit *partyEdit() const { return m_party; }
    QLineEdit *itemEdit() const { return m_item; }
    QLineEdit *priceEdit() const { return m_price; }
    QLineEdit *unitEdit() const { return m_unit; }
    QLineEdit *contactEdit() const { return m_contact; }
    QPushButton *confirmButton() const { return m_confirm; }
    QPushButton *cancelButton() const { return m_cancel; }
    QProgressBar *progressBar() const { return m_progress; }

signals:
    // The OK button, or Enter in the 联系方式 edit.
    void confirmRequested();
    void cancelRequested();
    // The 厂商地址 edit lost the focus.
    void partyLeft();
    // The user changed the 联系方式 edit's text.
    void contactEdited();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *addField(QStringView field, int row);

    const LedgerSide m_side;
    QGroupBox *m_group = nullptr;
    QLabel *m_dragLabel = nullptr;
    PressableLabel *m_hint = nullptr;
    QLineEdit *m_party = nullptr;
    QLineEdit *m_item = nullptr;
    QLineEdit *m_price = nullptr;
    QLineEdit *m_unit = nullptr;
    QLineEdit *m_contact = nullptr;
    QProgressBar *m_progress = nullptr;
    QPushButton *m_confirm = nullptr;
    QPushButton *m_cancel = nullptr;
};
