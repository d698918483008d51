#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QLabel;
class QProgressBar;

// The StatusMessage convention: the texts of a job go to the status bar's message part, its
// progress to the shared progress bar. Progress texts end with "（", the step, "/", the total
// and "）".
//
// Thread rules: UI thread only; workers report through JobProgress.
class StatusReporter : public QObject {
    Q_OBJECT

public:
    StatusReporter(QLabel *messagePart, QProgressBar *progressBar, QObject *parent = nullptr);

    void showMessage(const QString &text);
    QString message() const;

    // Shows progressText(text, step, total) and sets the bar to `step` of `total`.
    void showProgress(const QString &text, int step, int total);

    void setProgressMaximum(int maximum);
    void setProgressValue(int value);

    // "正在读取销售数据" with 3 of 10 gives "正在读取销售数据（3/10）".
    static QString progressText(const QString &text, int step, int total);

private:
    QPointer<QLabel> m_messagePart;
    QPointer<QProgressBar> m_progressBar;
};
