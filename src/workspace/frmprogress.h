#pragma once
// The window of a long online command (a download and the check of what it brought): what
// the command does, how far it got, and a button that stops it. Modal to the whole
// program from the start of the command, so the command's wait can take the user's input
// for this window alone.
#include "foundation/progresswatch.h"

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

class TfrmProgress final : public QDialog, public TProgressWatch {
    Q_OBJECT
public:
    explicit TfrmProgress(QWidget *parent, const QString &caption);

    QLabel *lblStage = nullptr;
    QProgressBar *pbProgress = nullptr;
    QPushButton *btnStop = nullptr;

    void stage(const QString &text) override;
    void progress(qint64 done, qint64 total) override;
    bool stopped() const override { return m_stopped; }

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    void stop();
    bool m_stopped = false;
};
