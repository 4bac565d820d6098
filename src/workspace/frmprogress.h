#pragma once
// The window of a long online command (a download and the check of what it brought): what
// the command does, how far it got, and a button that stops it. Modal to the whole
// program while it shows, so the command's wait can take the user's input for this
// window alone. It appears only when the command takes a moment, not for a quick one.
#include "foundation/progresswatch.h"

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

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

    // How long a command runs before the window appears.
    static constexpr int ShowAfterMs = 400;

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    void stop();
    QTimer *m_show = nullptr;
    bool m_stopped = false;
};
