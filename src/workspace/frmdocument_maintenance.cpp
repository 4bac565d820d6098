// The main window's commands for the company-register download, the self-update, the
// analysis of the program's folder and the product site's pages.
#include "workspace/frmdocument.h"
#include "workspace/frmdocument_controls.h"

#include "foundation/messages.h"
#include "foundation/options.h"
#include "foundation/texthelpers.h"
#include "online/configanalysis.h"
#include "foundation/hourglass.h"
#include "online/registerdownload.h"
#include "online/selfupdate.h"
#include "workspace/frmprogress.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QSslSocket>


// Passes left clicks on the status bar to the window.
class StatusBarClicks final : public QObject {
public:
    // Parented to the window, so the filter is deleted together with it.
    StatusBarClicks(TfrmDocument *window) : QObject(window), m_window(window) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Only a left-button release that ends inside the watched widget counts; its point is
        // mapped into window coordinates and only the x value is passed on.
        if (event->type() == QEvent::MouseButtonRelease) {
            auto *mouse = static_cast<QMouseEvent *>(event);
            auto *widget = qobject_cast<QWidget *>(watched);
            if (mouse->button() == Qt::LeftButton && widget && widget->rect().contains(mouse->position().toPoint()))
                m_window->StatusBar1Click(widget->mapTo(m_window, mouse->position().toPoint()).x());
        }
        // Returning false lets the bar and its panels still handle every event they receive.
        return false;
    }

private:
    TfrmDocument *m_window;
};


void TfrmDocument::ConnectMaintenanceCommands()
{
    connect(ui->miUpdateCompanyRegister, &QAction::triggered, this, [this] { miUpdateCompanyRegisterClick(); });
    connect(ui->miSentToCompanyRegister, &QAction::triggered, this, [this] { miSentToCompanyRegisterClick(); });
    connect(ui->miAnalyze, &QAction::triggered, this, [this] { miAnalyzeClick(); });
    connect(ui->miUpdate, &QAction::triggered, this, [this] { miUpdateClick(); });
    // The panels leave clicks to the bar, so the bar sees them all.
    ui->StatusBar1->installEventFilter(new StatusBarClicks(this));
}

void TfrmDocument::miUpdateCompanyRegisterClick()
{
    // Nothing starts while an hourglass is already shown, so a second download cannot run over the
    // first.
    if (HourglassShown())
        return;
    bool updated = false;
    {
        const THourglass hourglass;
        TfrmProgress progress(this, ui->miUpdateCompanyRegister->text());
        updated = DownloadCompanyRegister(httpClient(), DataFiles.DataFolder, MaxCompanyRegisterSize, {}, &progress);
    }
    // Only a successful download brings a message; a failed one leaves the window silent here.
    if (updated)
        ShowSysMessage(SystemOptions.SystemLanguage == slBG
                           ? QStringLiteral("Информацията е обновена! Участвайте в развитието на фирмения регистър "
                                            "и спестете време при издаване на фактури!")
                           : QStringLiteral("The information has been updated!"));
}

void TfrmDocument::miSentToCompanyRegisterClick()
{
    OpenURL(CompanyRegisterPageURL());
}

void TfrmDocument::miAnalyzeClick()
{
    ShowSysMessage(AnalyzeConfiguration(DataFiles.DataFolder, SystemOptions.SystemLanguage, QSslSocket::supportsSsl()));
}

void TfrmDocument::miUpdateClick()
{
    if (HourglassShown())
        return;
    // Any answer other than Yes, including closing the dialog, leaves the program as it is.
    if (ConfirmDialog(QStringLiteral("Сигурни ли сте, че желаете да изтеглите последната версия на софтуера?"),
                      {QStringLiteral("Да"), QStringLiteral("Не")}, QStringLiteral("Обновяване"))
        != mrYes)
        return;
    TUpdateResult result;
    {
        const THourglass hourglass;
        TfrmProgress progress(this, QStringLiteral("Обновяване"));
        result = UpdateProgram(UpdateProgramFile(), MaxNewVersionSize, {}, &progress);
    }
    // The new version runs: this one ends through the normal shutdown.
    if (result == TUpdateResult::Started)
        QCoreApplication::quit();
}

// X is in window coordinates, so a click at x = 120 on any panel opens the site's root page, while
// one at x = 400 does nothing.
void TfrmDocument::StatusBar1Click(int X)
{
    if (X <= 230)
        OpenURL(ProductSiteRootURL());
}
