#include "common/ui/chinese_dialogs.h"
#include "common/ui/dialog_prompter.h"
#include "common/ui/progress_bar.h"

#include <QAbstractButton>
#include <QApplication>
#include <QColorDialog>
#include <QDate>
#include <QDir>
#include <QDialogButtonBox>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QInputDialog>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>

namespace {

// Runs `answer` on the modal dialog that the next prompt opens, as a user would act on it.
void whenDialogOpens(std::function<void(QWidget *dialog)> answer)
{
    QTimer::singleShot(0, [answer = std::move(answer)] {
        QWidget *dialog = QApplication::activeModalWidget();
        QVERIFY(dialog);
        answer(dialog);
    });
}

QStringList buttonTexts(QWidget *dialog)
{
    QStringList texts;
    for (QAbstractButton *button : dialog->findChildren<QAbstractButton *>()) {
        if (button->isVisible())
            texts << button->text();
    }
    texts.sort();
    return texts;
}

void clickButton(QWidget *dialog, const QString &text)
{
    for (QAbstractButton *button : dialog->findChildren<QAbstractButton *>()) {
        if (button->isVisible() && button->text() == text) {
            button->click();
            return;
        }
    }
    QFAIL(qPrintable(QStringLiteral("no button ") + text));
}

} // namespace

class DialogsTest : public QObject {
    Q_OBJECT

private slots:
    void promptsShowChineseButtons();
    void focusReturnsToTheControlAfterAPrompt();
    void qtDialogsAreTranslated();
    void emptyProgressRangeDrawsAnEmptyBar();
};

void DialogsTest::promptsShowChineseButtons()
{
    DialogPrompter prompter;
    QStringList seen;

    whenDialogOpens([&](QWidget *dialog) {
        seen = buttonTexts(dialog);
        clickButton(dialog, QStringLiteral("确定"));
    });
    prompter.message(QStringLiteral("提示"), QStringLiteral("消息"));
    QCOMPARE(seen, QStringList{QStringLiteral("确定")});

    for (const bool ok : {true, false}) {
        whenDialogOpens([&](QWidget *dialog) {
            seen = buttonTexts(dialog);
            clickButton(dialog, ok ? QStringLiteral("确定") : QStringLiteral("取消"));
        });
        QCOMPARE(prompter.question(QStringLiteral("提示"), QStringLiteral("继续吗？")), ok);
        QCOMPARE(seen, (QStringList{QStringLiteral("取消"), QStringLiteral("确定")}));
    }

    whenDialogOpens([&](QWidget *dialog) {
        seen = buttonTexts(dialog);
        dialog->findChild<QLineEdit *>()->setText(QStringLiteral("口令"));
        clickButton(dialog, QStringLiteral("确定"));
    });
    QCOMPARE(prompter.input(QStringLiteral("请输入"), QStringLiteral("请输入密码")), std::optional<QString>(QStringLiteral("口令")));
    QCOMPARE(seen, (QStringList{QStringLiteral("取消"), QStringLiteral("确定")}));

    whenDialogOpens([&](QWidget *dialog) {
        QStringList texts;
        for (QAbstractButton *button : dialog->findChild<QDialogButtonBox *>()->buttons())
            texts << button->text();
        texts.sort();
        seen = texts;
        clickButton(dialog, QStringLiteral("取消"));
    });
    QCOMPARE(prompter.colour(QStringLiteral("颜色"), Qt::red), std::nullopt);
    QCOMPARE(seen, (QStringList{QStringLiteral("取消"), QStringLiteral("确定")}));
}

void DialogsTest::focusReturnsToTheControlAfterAPrompt()
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *first = new QLineEdit(&window);
    auto *second = new QLineEdit(&window);
    layout->addWidget(first);
    layout->addWidget(second);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    second->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), second);

    DialogPrompter prompter;
    whenDialogOpens([](QWidget *dialog) {
        // The box has the keyboard while it is open.
        dialog->activateWindow();
        dialog->findChild<QAbstractButton *>()->setFocus();
        clickButton(dialog, QStringLiteral("确定"));
    });
    prompter.message(QStringLiteral("提示"), QStringLiteral("消息"));
    QTRY_VERIFY(window.isActiveWindow());
    QCOMPARE(QApplication::focusWidget(), second);
}

void DialogsTest::qtDialogsAreTranslated()
{
    // scripts/install-deps installs Qt's Chinese translations.
    QVERIFY(installChineseTranslations(*qApp));
    QColorDialog dialog;
    const QDialogButtonBox *buttons = dialog.findChild<QDialogButtonBox *>();
    QVERIFY(buttons);
    QCOMPARE(buttons->button(QDialogButtonBox::Ok)->text(), QStringLiteral("确定"));
    QCOMPARE(buttons->button(QDialogButtonBox::Cancel)->text(), QStringLiteral("取消"));

    // Without a translation our own boxes still read Chinese, Yes and No included.
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("提示"), QStringLiteral("?"), QMessageBox::Yes | QMessageBox::No);
    setChineseButtonTexts(&box);
    QCOMPARE(box.button(QMessageBox::Yes)->text(), QStringLiteral("是"));
    QCOMPARE(box.button(QMessageBox::No)->text(), QStringLiteral("否"));

    // The folder picker's type column and dates: read through Qt's own providers.
    QCOMPARE(QFileIconProvider().type(QFileInfo(QDir::tempPath())), QStringLiteral("文件夹"));
    QCOMPARE(QLocale().language(), QLocale::Chinese);
    QCOMPARE(QLocale().toString(QDate(2026, 3, 5), QStringLiteral("MMMM")), QStringLiteral("三月"));
}

void DialogsTest::emptyProgressRangeDrawsAnEmptyBar()
{
    // A job over no records sets a maximum of 0: the bar must look idle, exactly like step 0 of
    // a real job, and never run a busy animation.
    ProgressBar idle;
    idle.setTextVisible(false);
    idle.resize(300, 18);
    idle.setRange(0, 10);
    idle.setValue(0);
    const QImage atStepZero = idle.grab().toImage();

    idle.setRange(0, 0);
    idle.setValue(0);
    QCOMPARE(idle.maximum(), 0);
    QCOMPARE(idle.grab().toImage(), atStepZero);
}

QTEST_MAIN(DialogsTest)
#include "dialogs_test.moc"
