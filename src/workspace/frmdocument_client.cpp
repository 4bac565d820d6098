// The client block of the main window: identifier, VAT number, name, address, face and
// receiver, filled from the user's client list or the company register; the bank code of
// the IBAN selecting the BIC; the client picker keys; Enter moving between fields; the
// VIES check of the VAT number and the submission of the client to a company register.
#include "foundation/clientlist.h"
#include "foundation/identifiers.h"
#include "foundation/messages.h"
#include "foundation/options.h"
#include "foundation/tables.h"
#include "foundation/texthelpers.h"
#include "document/cipher.h"
#include "document/companyregister.h"
#include "workspace/frmclientspopup.h"
#include "workspace/frmdocument.h"
#include "workspace/frmdocument_controls.h"
#include "online/checkvatservice.h"
#include "online/companyinformation.h"
#include "foundation/hourglass.h"

#include <stdexcept>
#include <QFileInfo>
#include <QKeyEvent>

namespace {

const char *const ValidEIKHint = "Въведеният ЕИК е валиден!";
const char *const InvalidEIKHint =
    "Въведеният ЕИК е невалиден! Моля въведете валиден ЕИК (ЕГН) или заместете с 000000000.";

// The Tag of imgVIES: 0 while a check is due, 1 once VIES confirmed the number.
const char *const TagProperty = "Tag";

void showPicture(QLabel *target, const char *name)
{
    try {
        target->setPixmap(PngResource(QString::fromLatin1(name)));
    } catch (const std::exception &) {
        // A missing picture leaves the old one; the hint still tells the state.
    }
}

// Replaces an edit's text by its normalised form (upper case, no blanks, hyphens or tabs),
// cut to MaxLength, keeping the caret after the same characters it followed.
void normaliseField(QLineEdit *edit, int maxLength)
{
    const QString text = edit->text();
    QString normal = NormalizeCode(text);
    if (normal.size() > maxLength)
        normal = LeftWhole(normal, maxLength);
    if (normal == text)
        return;
    const int caret = std::min<int>(int(NormalizeCode(text.left(edit->cursorPosition())).size()),
                                    int(normal.size()));
    edit->setText(normal);
    edit->setCursorPosition(caret);
}

// What an outside service answers (VIES, the company register) goes into a field under
// the limit typing has, cut on whole characters: an answer of any length can neither
// overfill the field nor hold the window while a huge text is laid out.
QString fitting(const QString &text, int maxLength)
{
    return maxLength > 0 ? LeftWhole(text, maxLength) : text;
}

void setAnswered(LineEdit *edit, const QString &text)
{
    edit->setText(fitting(text, edit->maxLength()));
}

void setAnswered(MemoEdit *memo, const QString &text)
{
    memo->setPlainText(fitting(text, memo->maxLength()));
}

bool isEnterKey(const QKeyEvent *event)
{
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

} // namespace

// Sees the keys of the client block and of the fields Enter moves between before the
// fields themselves do.
class ClientKeyFilter : public QObject {
public:
    ClientKeyFilter(TfrmDocument *window, QObject *parent) : QObject(parent), m_window(window) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        if ((watched == m_window->ui->edtClientName || watched == m_window->ui->edtClientEIK)
            && m_window->edtClientNameKeyDown(key))
            return true;
        auto *widget = qobject_cast<QWidget *>(watched);
        return widget && m_window->edtKeyPress(widget, key);
    }

private:
    TfrmDocument *m_window;
};


void TfrmDocument::ConnectClientBlock()
{
    FCompanyRegister = std::make_shared<CompanyRegister>();
    ui->imgVIES->setProperty(TagProperty, 0);

    connect(ui->edtClientEIK, &QLineEdit::textChanged, this, [this] { edtClientEIKChange(); });
    connect(ui->edtClientDDS, &QLineEdit::textChanged, this, [this] { edtClientDDSChange(); });
    connect(ui->cbFillDDS, &QCheckBox::toggled, this, [this] { cbFillDDSClick(); });
    connect(ui->edtClientName, &QLineEdit::textChanged, this, [this] { edtClientNameChange(); });
    connect(ui->edtClientFace, &QLineEdit::textChanged, this, [this] { edtClientFaceChange(); });
    connect(ui->edtIBAN, &QLineEdit::textChanged, this, [this] { edtIBANChange(); });
    connect(ui->edtBank, &QLineEdit::textChanged, this, [this] { edtIBANChange(); });
    connect(ui->imgClear, &ImageButton::clicked, this, [this] { imgClearClick(); });
    connect(ui->imgVIES, &ImageButton::clicked, this, [this] { imgVIESClick(); });
    connect(ui->imgAddRegister, &ImageButton::clicked, this, [this] { imgAddRegisterClick(); });

    auto *filter = new ClientKeyFilter(this, this);
    const QList<QWidget *> enterFields{
        ui->edtClientEIK, ui->cbFillDDS,      ui->edtClientDDS,    ui->memClientAddress, ui->edtClientFace,      ui->edtReceiver,
        ui->edtIBAN,      ui->edtBank,        ui->edtBIC,          ui->edtFixing,        ui->cbPaymentMethod,    ui->cbPrintCurrency,
        ui->cbDocKind,    ui->cbDDSPercent,   ui->edtPlace,        ui->memNullValue,     ui->edtAttachedDocDate, ui->edtEventDate,
        ui->memPaymentNote, ui->memReason,    ui->edtDate,         ui->edtClientName};
    for (QWidget *w : enterFields) {
        if (!w)
            continue;
        w->installEventFilter(filter);
        // An editable combo box hands its keys to its line edit.
        if (auto *combo = qobject_cast<QComboBox *>(w); combo && combo->lineEdit())
            combo->lineEdit()->installEventFilter(filter);
    }
}

void TfrmDocument::HideRegisterSentTick()
{
    ui->imgAddToRegisterOK->hide();
    ui->imgAddRegister->show();
}

void TfrmDocument::edtClientEIKChange()
{
    HideRegisterSentTick();
    normaliseField(ui->edtClientEIK, 15);
    const QString eik = ui->edtClientEIK->text();
    QString message;
    const bool valid = CheckEIK(eik, message) || CheckEGN(eik, message);
    if (valid) {
        if (!FLastEIKCorrect) {
            FLastEIKCorrect = true;
            showPicture(ui->imgCheckEIK, "TICK_GREEN");
            ui->imgCheckEIK->setToolTip(QString::fromUtf8(ValidEIKHint));
        }
        // Only the user's typing fills the client; text put in by the program does not.
        if (ui->edtClientEIK->hasFocus())
            FillClientByEIK();
    } else {
        if (FLastEIKCorrect) {
            FLastEIKCorrect = false;
            showPicture(ui->imgCheckEIK, "TICK_RED");
            ui->imgCheckEIK->setToolTip(QString::fromUtf8(InvalidEIKHint));
        }
        if (eik.isEmpty())
            ui->cbFillDDS->setChecked(false);
    }
    ui->imgCheckEIK->setVisible(!ui->edtClientEIK->text().isEmpty());
}

void TfrmDocument::edtClientDDSChange()
{
    if (ui->edtClientDDS->hasFocus())
        normaliseField(ui->edtClientDDS, 16);
    if (ui->imgVIES->property(TagProperty).toInt() == 1) {
        ui->imgVIES->setProperty(TagProperty, 0);
        ui->imgVIES->setToolTip(QStringLiteral("Проверка във VIES"));
        showPicture(ui->imgVIES, "ICO_SEARCH");
    }
}

void TfrmDocument::cbFillDDSClick()
{
    if (ui->cbFillDDS->isChecked())
        ui->edtClientDDS->setText(QStringLiteral("BG") + ui->edtClientEIK->text());
    else
        ui->edtClientDDS->clear();
}

void TfrmDocument::edtClientNameChange()
{
    HideRegisterSentTick();
}

void TfrmDocument::edtClientFaceChange()
{
    ui->edtReceiver->setText(ui->edtClientFace->text());
}

bool TfrmDocument::edtClientNameKeyDown(QKeyEvent *event)
{
    const bool picker = event->key() == Qt::Key_F4
        || (isEnterKey(event) && event->modifiers().testFlag(Qt::ControlModifier));
    if (!picker)
        return false;
    TClientObject client;
    if (ShowClientsPopup(client, ui->edtClientName->text(), this)) {
        ui->edtClientEIK->setText(client.EIK);
        ui->edtClientDDS->setText(client.VAT);
        ui->edtClientName->setText(client.Name);
        ui->memClientAddress->setPlainText(client.Address);
        ui->edtClientFace->setText(client.Face);
        ui->edtReceiver->setText(client.Receiver);
    }
    return true;
}

bool TfrmDocument::edtKeyPress(QWidget *Sender, QKeyEvent *event)
{
    Q_UNUSED(Sender);
    if (!isEnterKey(event))
        return false;
    focusNextPrevChild(!event->modifiers().testFlag(Qt::ShiftModifier));
    return true;
}

void TfrmDocument::edtIBANChange()
{
    const QString trimmed = TrimBlanks(ui->edtIBAN->text());
    if (trimmed != ui->edtIBAN->text())
        ui->edtIBAN->setText(trimmed); // runs this handler again with the trimmed text
    normaliseField(ui->edtIBAN, int(ui->edtIBAN->text().size()));
    const TBanksMap *bank = BankByIBAN(ui->edtIBAN->text());
    ui->edtBIC->setText(bank ? bank->BIC : QString());
}

void TfrmDocument::imgClearClick()
{
    ui->edtClientEIK->clear();
    ui->edtClientName->clear();
    ui->edtClientDDS->clear();
    ui->memClientAddress->clear();
    ui->edtClientFace->clear();
    ui->edtReceiver->clear();
    FocusInputField();
}

void TfrmDocument::FillClientByEIK()
{
    const QString eik = ui->edtClientEIK->text();
    const int index = FindClientIndex(ClientList.Clients, eik);
    if (index >= 0) {
        SplitToStrings(QLatin1Char('^'), ClientList.Clients.at(index), FOutPutList);
        PadFields(FOutPutList, 7);
        ui->edtClientName->setText(FOutPutList.at(2));
        ui->memClientAddress->setPlainText(FOutPutList.at(3));
        ui->cbFillDDS->setChecked(!FOutPutList.at(1).trimmed().isEmpty());
        ui->edtClientDDS->setText(FOutPutList.at(1)); // the stored number wins over "BG" + identifier
        ui->edtClientFace->setText(FOutPutList.at(4));
        ui->edtReceiver->setText(!FOutPutList.at(5).isEmpty() ? FOutPutList.at(5) : ui->edtClientFace->text());
        if (ui->edtClientFace->text().isEmpty())
            ui->edtClientFace->setFocus();
        return;
    }

    const QString line = FindCompanyRegisterLine(eik);
    if (line.isEmpty())
        return;
    // A line that is not exactly identifier and record, or a record that does not decode,
    // fills nothing.
    const QStringList fields = DecodeCompanyRecord(line.toUtf8(), RegisterPassPhrase());
    if (fields.isEmpty())
        return;
    FOutPutList = fields;
    setAnswered(ui->edtClientName, FOutPutList.at(0));
    setAnswered(ui->memClientAddress, FOutPutList.at(1) + QStringLiteral(", ") + FOutPutList.at(2));
    setAnswered(ui->edtClientDDS, FOutPutList.at(3));
    setAnswered(ui->edtClientFace, FOutPutList.at(4));
    setAnswered(ui->edtReceiver, !FOutPutList.at(5).isEmpty() ? FOutPutList.at(5) : ui->edtClientFace->text());
    ui->cbFillDDS->setChecked(!ui->edtClientDDS->text().trimmed().isEmpty());
    if (ui->edtClientFace->text().isEmpty())
        ui->edtClientFace->setFocus();
}

QString TfrmDocument::FindCompanyRegisterLine(const QString &EIK)
{
    if (!FCompanyRegister)
        FCompanyRegister = std::make_shared<CompanyRegister>();
    const QString fileName = DataFiles.DataFolder + QStringLiteral("brisol.dat");
    // Read once, at the first lookup that finds the file; a missing file is tried again
    // at the next lookup.
    if (!FCompanyRegister->isLoaded() && QFileInfo::exists(fileName)) {
        ReadPassPhraseSettings();
        FCompanyRegister->load(fileName);
    }
    return QString::fromUtf8(FCompanyRegister->findLine(EIK));
}

void TfrmDocument::LoadClientList()
{
    ConnectClientBlock();
    SetupAutocomplete();
    QString error;
    if (!LoadClients(&error))
        throw std::runtime_error(error.toStdString());
}

void TfrmDocument::imgVIESClick()
{
    if (HourglassShown())
        return;
    const QString typed = ui->edtClientDDS->text();
    QString number = typed;
    number.remove(QLatin1Char(' '));
    if (number.size() < 5) {
        ui->edtClientDDS->setFocus();
        return;
    }

    if (ui->imgVIES->property(TagProperty).toInt() == 1) {
        // Second click: the confirmed data go into the client fields; nothing is sent.
        if (ui->edtClientEIK->text().isEmpty() && typed.size() > 2)
            ui->edtClientEIK->setText(typed.mid(2));
        setAnswered(ui->edtClientName, FLastVIESCompanyName);
        setAnswered(ui->memClientAddress, FLastVIESCompanyAddress);
        return;
    }

    THourglass hourglass;
    try {
        using namespace checkVatService;
        const std::shared_ptr<checkVatPortType> service = GetcheckVatPortType();
        checkVatApprox request;
        request.countryCode = number.left(2);
        request.vatNumber = number.mid(2);
        const checkVatApproxResponse answer = service->checkVatApprox(request);
        if (answer.valid) {
            ui->imgVIES->setProperty(TagProperty, 1);
            showPicture(ui->imgVIES, "ICO_DOWNLOAD");
            ui->imgVIES->setToolTip(QStringLiteral("Валиден ДДС номер! Зареждане на данните от VIES"));
            // Kept only as far as the fields take them.
            FLastVIESCompanyName = fitting(answer.traderName.value_or(QString()), ui->edtClientName->maxLength());
            FLastVIESCompanyAddress =
                fitting(answer.traderAddress.value_or(QString()), ui->memClientAddress->maxLength());
        } else {
            FLastVIESCompanyName.clear();
            FLastVIESCompanyAddress.clear();
            hourglass.restore();
            ShowSysMessage(number + (SystemOptions.SystemLanguage == slBG ? QStringLiteral(" НЕ Е РЕГИСТРИРАН ВЪВ VIES!")
                                                                          : QStringLiteral(" NOT REGISTERED IN VIES!")));
        }
    } catch (...) {
        // No network, a busy or unknown service, a fault or an unreadable answer: the
        // number stays unchecked and the last confirmed data stay as they were.
        hourglass.restore();
        ShowSysMessage(SystemOptions.SystemLanguage == slBG
                           ? QStringLiteral("В момента не може да се осъществи проверка!\r\n"
                                            "Моля, проверете интернет връзката или опитайте по-късно!")
                           : QStringLiteral("Service unavailable!\r\n"
                                            "Please check your internet connection or try again later!"));
    }
}

void TfrmDocument::imgAddRegisterClick()
{
    if (HourglassShown())
        return;
    if (ui->edtClientEIK->text().isEmpty()) {
        ui->edtClientEIK->setFocus();
        return;
    }
    if (ui->edtClientName->text().isEmpty()) {
        ui->edtClientName->setFocus();
        return;
    }
    if (TrimBlanks(ui->memClientAddress->toPlainText()).isEmpty()) {
        ui->memClientAddress->setFocus();
        return;
    }

    QString error;
    if (OptionFlags.CompanyRegisterGlobal) {
        const THourglass hourglass;
        try {
            TCompanyInformation company;
            company.Name = ui->edtClientName->text();
            company.EIK = ui->edtClientEIK->text();
            company.VATNumber = ui->edtClientDDS->text();
            company.Address = ui->memClientAddress->toPlainText();
            company.Face = ui->edtClientFace->text();
            error = SubmitCompanyInformation(httpClient(), company);
        } catch (const std::exception &e) {
            error = QString::fromLocal8Bit(e.what());
        }
    } else if (!SaveClient(ui->edtClientEIK->text(), ui->edtClientDDS->text(), ui->edtClientName->text(),
                           ui->memClientAddress->toPlainText(), ui->edtClientFace->text(), ui->edtReceiver->text())) {
        // The client is in the list in memory but not in the file: say so instead of
        // showing the tick.
        error = SystemOptions.SystemLanguage == slBG
            ? QStringLiteral("Клиентът не беше записан. Моля, проверете папката на софтуера дали има забрана за запис.")
            : QStringLiteral("The client could not be saved. Please check whether the program folder can be written to.");
    }
    if (!error.isEmpty()) {
        ShowSysMessage(error);
        return;
    }
    ui->imgAddToRegisterOK->show();
    ui->imgAddRegister->hide();
}
