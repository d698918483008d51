#pragma once

#include <QProgressBar>

// The shared progress bar of the main window. A job over nothing sets a maximum of 0, which
// would turn a plain QProgressBar into an endless busy animation; this bar shows an empty bar
// then, as for any job at step 0.
class ProgressBar : public QProgressBar {
    Q_OBJECT

public:
    explicit ProgressBar(QWidget *parent = nullptr);

protected:
    void initStyleOption(QStyleOptionProgressBar *option) const override;
};
