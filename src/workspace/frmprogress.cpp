#include "workspace/frmprogress.h"

#include "foundation/options.h"

#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

TfrmProgress::TfrmProgress(QWidget *parent, const QString &caption) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmProgress"));
    setWindowTitle(caption);
    setWindowModality(Qt::ApplicationModal);
    const bool bg = SystemOptions.SystemLanguage == slBG;

    lblStage = new QLabel(this);
    lblStage->setObjectName(QStringLiteral("lblStage"));
    lblStage->setMinimumWidth(360);
    pbProgress = new QProgressBar(this);
    pbProgress->setObjectName(QStringLiteral("pbProgress"));
    pbProgress->setRange(0, 0); // busy until a size is known
    btnStop = new QPushButton(bg ? QStringLiteral("Спиране") : QStringLiteral("Stop"), this);
    btnStop->setObjectName(QStringLiteral("btnStop"));
    connect(btnStop, &QPushButton::clicked, this, &TfrmProgress::stop);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblStage);
    layout->addWidget(pbProgress);
    layout->addWidget(btnStop, 0, Qt::AlignRight);

    // Shown at once: the command's wait takes user input from now on, and only a modal
    // window that shows keeps it from the rest of the program.
    show();
}

void TfrmProgress::stage(const QString &text)
{
    lblStage->setText(text);
    pbProgress->setRange(0, 0);
}

void TfrmProgress::progress(qint64 done, qint64 total)
{
    if (total <= 0) {
        pbProgress->setRange(0, 0);
        return;
    }
    // In thousandths: sizes above what an int holds stay exact enough.
    pbProgress->setRange(0, 1000);
    pbProgress->setValue(int(qBound(qint64(0), done * 1000 / total, qint64(1000))));
}

void TfrmProgress::stop()
{
    m_stopped = true;
    btnStop->setEnabled(false);
}

// Closing the window or pressing Escape stops the command, which then ends and takes the
// window away.
void TfrmProgress::closeEvent(QCloseEvent *event)
{
    stop();
    event->ignore();
}

void TfrmProgress::reject()
{
    stop();
}
