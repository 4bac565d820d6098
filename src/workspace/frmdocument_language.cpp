// The interface language of the main window: every caption, hint, column and list in
// Bulgarian or English, driven by the tables of language.h, and the language menu.
#include "workspace/frmdocument.h"
#include "workspace/frmdocument_controls.h"

#include "foundation/options.h"
#include "foundation/product.h"
#include "foundation/qttranslations.h"
#include "foundation/tables.h"
#include "document/language.h"
#include "document/settingskeys.h"

#include <QAbstractButton>
#include <QAction>
#include <QSignalBlocker>

namespace {

// Puts one text of the tables into its control. Menu items are looked up first: a
// submenu and its parent item share a name, and the item carries the caption.
void applyInterfaceText(QObject *root, const TInterfaceText &t, TSystemLanguage language)
{
    const QString name = QString::fromLatin1(t.control);
    const QString text = t.text(language);
    if (t.property == TextProperty::Caption || t.property == TextProperty::Hint) {
        const QList<QAction *> actions = root->findChildren<QAction *>(name);
        if (!actions.isEmpty()) {
            for (QAction *a : actions)
                t.property == TextProperty::Caption ? a->setText(text) : a->setToolTip(text);
            return;
        }
    }
    auto *widget = root->findChild<QWidget *>(name);
    if (!widget)
        return;
    switch (t.property) {
    case TextProperty::Caption:
        if (auto *label = qobject_cast<QLabel *>(widget))
            label->setText(text);
        else if (auto *button = qobject_cast<QAbstractButton *>(widget))
            button->setText(text);
        break;
    case TextProperty::Hint:
        widget->setToolTip(text);
        break;
    case TextProperty::Column0:
    case TextProperty::Column1:
    case TextProperty::Column2:
    case TextProperty::Column3:
        if (auto *list = qobject_cast<QTreeWidget *>(widget))
            list->headerItem()->setText(int(t.property) - int(TextProperty::Column0), text);
        break;
    case TextProperty::Title:
        widget->setWindowTitle(text);
        break;
    case TextProperty::TodayButton:
        // The calendar has no button of its own for today; a pop-up that adds one
        // takes its caption from here.
        if (auto *today = widget->findChild<QAbstractButton *>(QStringLiteral("btnToday")))
            today->setText(text);
        widget->setProperty("todayCaption", text);
        break;
    }
}

void refill(QComboBox *combo, const QStringList &items)
{
    combo->clear();
    combo->addItems(items);
}

} // namespace

void TfrmDocument::SetLanguage()
{
    const TSystemLanguage language = SystemOptions.SystemLanguage == slBG ? slBG : slEN;
    const bool bg = language == slBG;
    // Qt's own dialogs and buttons speak the interface language too.
    SetQtTranslation(language);

    // 1. Units of measure in the interface language, short names.
    FMeasures.clear();
    LoadMeasures(FMeasures, 0);

    // 2. What the lists show now; a refill must not run their change handlers.
    const QSignalBlocker blockCurrency(ui->cbPrintCurrency);
    const QSignalBlocker blockKind(ui->cbDocKind);
    const QSignalBlocker blockMethod(ui->cbPaymentMethod);
    const QSignalBlocker blockTerm(ui->cbPaymentUntil);
    const int currencyIndex = ui->cbPrintCurrency->currentIndex();
    const int kindIndex = ui->cbDocKind->currentIndex();
    const int methodIndex = ui->cbPaymentMethod->currentIndex();
    const QString termText = ui->cbPaymentUntil->currentText();
    ui->cbPrintCurrency->clear();

    // 3. Texts and lists.
    for (const TInterfaceText &t : interfaceTexts())
        applyInterfaceText(this, t, language);
    ui->btnPDF->setText(pdfButtonCaption(language, OptionFlags.PrintOriginalCopyPDF));
    ui->miCompanyRegister->menuAction()->setVisible(bg);
    refill(ui->cbDocKind, docKindItems(language));
    refill(ui->cbPaymentUntil, paymentTermItems(language));
    refill(ui->cbPaymentMethod, paymentMethodItems(language));

    // 4. Both lists run in the same index order in both languages, so the kind and
    // the payment method stay as they were; the term field keeps its text.
    ui->cbDocKind->setCurrentIndex(kindIndex < ui->cbDocKind->count() ? kindIndex : -1);
    ui->cbPaymentMethod->setCurrentIndex(methodIndex < ui->cbPaymentMethod->count() ? methodIndex : -1);
    ui->cbPaymentUntil->setEditText(termText);

    // 5. Print currencies; each item carries its currency index.
    const QStringList &currencies = bg ? CurrencyNames() : CurrencyCodes();
    for (int i = 0; i < CurrencyCount; ++i)
        ui->cbPrintCurrency->addItem(currencies.value(i), i);
    const int selected = currencyIndex >= 0 ? currencyIndex : DocumentCurrency();
    ui->cbPrintCurrency->setCurrentIndex(selected >= 0 && selected < CurrencyCount ? selected : -1);
    const int index = ui->cbPrintCurrency->currentIndex();
    // The prices are in the currency selected here: the next change converts from it.
    if (index >= 0)
        FOldCurrencyIndex = index;

    // 6. The exchange rate is shown for a foreign print currency.
    if (bg && index >= 0) {
        ui->edtFixing->setText(SystemOptions.Fixings[index]);
        const bool foreign = index != 0;
        ui->edtFixing->setVisible(foreign);
        ui->lblFixing->setVisible(foreign);
        ui->imgFixing->setVisible(foreign);
    }

    // 7. The currency shown beside the totals and the rows' prices; rows made before a
    // switch of the language would otherwise keep the other language's text.
    ShowCurrencySuffix(index);

    // 8. Day and month names of the calendar.
    ui->mcDocument->setLocale(bg ? QLocale(QLocale::Bulgarian, QLocale::Bulgaria)
                             : QLocale(QLocale::English, QLocale::UnitedKingdom));
    ui->mcDocument->setFirstDayOfWeek(Qt::Monday);

    // The texts that also depend on the document kind or on the settings file follow
    // the language too, as a start in this language shows them.
    ShowKindButtons();
    ShowStatusTexts();
}

void TfrmDocument::ShowStatusTexts()
{
    const TSystemLanguage language = SystemOptions.SystemLanguage;
    statusPanel(0)->setText(ProductWebAddress());
    statusPanel(1)->setText(ProductCaption(language == slBG));
    statusPanel(2)->setText(todayText(language, QDate::currentDate()));
    ShowSettingsWarning();
}

void TfrmDocument::ShowSettingsWarning()
{
    ui->Label1->setText(settingsWarningText(SystemOptions.SystemLanguage, m_settingsDamaged));
}

void TfrmDocument::miLanguageClick()
{
    ui->miLanguageBG->setChecked(SystemOptions.SystemLanguage == slBG);
    ui->miLanguageEN->setChecked(SystemOptions.SystemLanguage == slEN);
}

void TfrmDocument::miLanguageENClick(QAction *Sender)
{
    const int tag = Sender->data().toInt();
    // A language that cannot be stored would be gone at the next start: the window
    // stays in the language in effect, and the user is told in it.
    if (!storeMenuSetting(settingKeyName(&SystemOptions.SystemLanguage), QString::number(tag))) {
        miLanguageClick();
        return;
    }
    SystemOptions.SystemLanguage = tag == 1 ? slBG : slEN;
    RefreshWindow(RefreshLanguage);
}
