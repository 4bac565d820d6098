/*
 * Qt Test suite that builds the document window and checks it from the outside: that its named
 * controls and menu actions exist, how it starts with no settings, its field length limits, the
 * confirm box, focus and tab order, and its layout at several sizes. Each test first makes a
 * TempDataFolder and, in most cases, a RecordingMessageSink, and only then the TfrmDocument. The
 * window's constructor already reads the data folder, so it must see the temporary one. Messages
 * and questions go to the sink instead of real boxes where a test needs that. The controls are
 * reached by object name through control<T>() and rowFrames(), so renaming a widget breaks these
 * tests.
 */
#include "workspace/frmdocument.h"
#include "workspace/frmarticlerow.h"

#include "foundation/confirmdialog.h"
#include "foundation/options.h"
#include "foundation/qttranslations.h"
#include "foundation/texthelpers.h"
#include "support/recordingsink.h"
#include "support/tempdatafolder.h"
#include "support/testlocale.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTextCursor>
#include <QTimer>
#include "support/recordinglauncher.h"
#include "support/controls.h"
#include <QtTest>

class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    // Runs once before every test, so all text comparisons below, such as the decimal comma in
    // "0,00", see the same Bulgarian formatting whatever the machine's locale.
    void initTestCase() { pinBulgarianLocale(); }

    void everyNamedControlExists_data();
    void everyNamedControlExists();
    void everyNamedMenuItemExists_data();
    void everyNamedMenuItemExists();
    void startsWithoutSettingsShowingTheWarning();
    void typingLimitLeavesProgramTextWhole();
    void pastedEmojiIsNeverCutInHalf_data();
    void pastedEmojiIsNeverCutInHalf();
    void confirmDialogAsksThroughTheSink();
    void confirmBoxCaptions_data();
    void confirmBoxCaptions();
    void confirmBoxAnswers_data();
    void confirmBoxAnswers();
    void confirmDialogShowsTheCallersLook();
    void warningClickReloadsOrOpensTheConfigurationPage();
    void focusFollowsTheOption_data();
    void focusFollowsTheOption();
    void statusBarShowsTodayAndVersion();
    void registerDownloadStartsOnlyWithoutTheFile();
    void rightClickOpensTheMainMenu();
    void failedStepDoesNotEndTheStartUp();
    void clickOnAPictureIsNoBackgroundClick();
    void tabVisitsTheFieldsInReadingOrder();
    void captionsClearTheControlsBesideThem_data();
    void captionsClearTheControlsBesideThem();
    void buttonBarKeepsToTheBottom_data();
    void buttonBarKeepsToTheBottom();
    void printAndPdfButtonsCanBeToldApart();
};

void TestMainWindow::everyNamedControlExists_data()
{
    QTest::addColumn<QString>("name");
    // Each name becomes its own data row, so a missing control fails under its own name and not as
    // one failure for the whole list.
    const char *const names[] = {
        "lblClientEIK", "edtClientEIK", "imgCheckEIK", "cbFillDDS", "edtClientDDS", "imgVIES", "imgClear",
        "lblClientName", "edtClientName", "lblClientAddress", "memClientAddress", "lblClientFace",
        "edtClientFace", "lblClientReceiver", "edtReceiver", "imgAddRegister", "imgAddToRegisterOK",
        "lblDocumentType", "cbDocKind", "lblDocN", "edtDocNumber", "lblDate", "edtDate", "imgDate", "lblPlace",
        "edtPlace", "lblEventDate", "edtEventDate", "imgEventDate", "lblPaymentNote", "memPaymentNote",
        "lblPrintCurrency", "cbPrintCurrency", "lblFixing", "edtFixing", "imgFixing", "lblProInvoice",
        "edtAttachedDoc", "lblProInvoiceFrom", "edtAttachedDocDate", "imgProInvDate", "pnlRowsHeader", "imgRows",
        "lblArticlesName", "lblArticlesQuantity", "lblArticlesMeasure", "lblArticlesPrice", "lblArticlesDiscount",
        "lblArticlesSum", "imgMaximize", "imgDocRowAdd", "sbArticles", "sclArticles", "lblPaymentMethod",
        "cbPaymentMethod", "lblPayUntil", "cbPaymentUntil", "imgPayUntil", "lblBankAccount", "edtIBAN",
        "imgSelect", "lblBank", "edtBank", "lblBIC", "edtBIC", "lblNullValue", "memNullValue", "lblReason",
        "memReason", "lblSUM", "lblSumValue", "lblSumValueCurrency", "lblDDS", "cbDDSPercent", "lblDDSValue",
        "lblDDSValueCurrency", "lblAll", "lblAllValue", "lblAllValueCurrency", "spSkinButton1", "btnFDevice",
        "btnNewDocument", "btnPDF", "btnPDFCopy", "btnPrint", "btnPrintCopy", "btnPrintBoth", "StatusBar1",
        "mcDocument", "lvAutocomplete", "pnlWarning", "Label1"};
    for (const char *n : names)
        QTest::addRow("%s", n) << QString::fromLatin1(n);
}

void TestMainWindow::everyNamedControlExists()
{
    QFETCH(QString, name);
    TempDataFolder folder;
    RecordingMessageSink sink;
    TfrmDocument w;
    const QList<QWidget *> found = w.findChildren<QWidget *>(name);
    // Exactly one widget must carry each name: a duplicate name fails as surely as a missing one,
    // because control<T>() would then find only one of the two.
    QCOMPARE(found.size(), 1);
}

void TestMainWindow::everyNamedMenuItemExists_data()
{
    QTest::addColumn<QString>("name");
    // A row with -1 requires the action to carry no data at all, not merely a data value of -1.
    QTest::addColumn<int>("tag"); // -1: no value
    // The tags are the integers stored in each action's data(); parent menus and plain toggles
    // carry none.
    const std::pair<const char *, int> items[] = {
        {"InsertRows1", -1}, {"N11", 1}, {"N51", 5}, {"N101", 10}, {"miAnul", -1}, {"miAutoInc", -1},
        {"miTradeDocument", -1}, {"miGeneralSettings", -1}, {"miLanguage", -1}, {"miLanguageBG", 1},
        {"miLanguageEN", 0}, {"miPrimaryDocument", -1}, {"miDocInvoice", 0}, {"miDocOrder", 7},
        {"miPrimaryCurrency", -1}, {"BGN1", 0}, {"EUR1", 1}, {"CHF1", 11}, {"INR1", 16}, {"ZAR1", 12},
        {"miActiveInput", -1}, {"miActiveInputClient", 2}, {"miFormatDigits", -1}, {"miFormatQuantities6", 6},
        {"miFormatPrices0", 0}, {"miFormatTotals3", 3}, {"miPricesWithVAT", -1}, {"miCheckClientNumber", -1},
        {"miSaveToTXT", -1}, {"miPrintSettings", -1}, {"miPrintSettingsBeforePrint", -1}, {"miDirectPrint", -1},
        {"miOriginalCopyBothPDF", -1}, {"miPrintCopies", 1}, {"miPrintCopies5", 5},
        {"miIncludeDiscountInPriceInvoice", -1}, {"miPrintBarcodes", -1}, {"miBarcodeType", -1},
        {"miBarcode0", 0}, {"miBarcode24", 24}, {"miPrintMode", -1}, {"miPrintMode3", 3}, {"miExport", -1},
        {"MicroinvestPro1", -1}, {"miExportDataThisYearMonth1", 1}, {"N27", 12}, {"N1", 13}, {"N38", 24},
        {"miFDevices", -1}, {"miErpNet", -1}, {"miFDeviceUSN", -1}, {"miMoneyIn", -1}, {"N12", -1}, {"N10", -1},
        {"miCompanyRegister", -1}, {"miCompanyRegisterSave", -1}, {"miCompanyRegisterLocal", 1},
        {"miUpdateCompanyRegister", -1}, {"miSentToCompanyRegister", -1}, {"miAnalyze", -1}, {"miUpdate", -1},
        {"miCorrectPriceUp", -1}, {"miCorrectPriceDown", -1}};
    for (const auto &[n, tag] : items)
        QTest::addRow("%s", n) << QString::fromLatin1(n) << tag;
}

void TestMainWindow::everyNamedMenuItemExists()
{
    QFETCH(QString, name);
    QFETCH(int, tag);
    TempDataFolder folder;
    RecordingMessageSink sink;
    TfrmDocument w;
    QAction *a = control<QAction>(&w, name);
    QVERIFY(a);
    QCOMPARE(w.findChildren<QAction *>(name).size(), 1);
    // QVariant::toInt() turns an invalid variant into 0, so the invalid case must be checked apart
    // from the tag 0 rows such as miLanguageEN.
    if (tag >= 0)
        QCOMPARE(a->data().toInt(), tag);
    else
        QVERIFY(!a->data().isValid());
}

void TestMainWindow::startsWithoutSettingsShowingTheWarning()
{
    TempDataFolder folder;
    RecordingMessageSink sink;
    TfrmDocument w;
    // Visibility and focus only settle once the window is really shown, so the checks wait until
    // it is exposed.
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(control<QFrame>(&w, "pnlWarning")->isVisible());
    // With an empty temporary folder there is no settings file, so the warning panel shows this
    // text.
    QCOMPARE(control<ClickableLabel>(&w, "Label1")->text(), QStringLiteral("Липсва файл с настройки."));
    QCOMPARE(control<QLabel>(&w, "lblAllValue")->text(), QStringLiteral("0,00"));
    QCOMPARE(control<QLabel>(&w, "lblSumValue")->text(), QStringLiteral("0,00"));
    QCOMPARE(control<QLabel>(&w, "lblDDSValue")->text(), QStringLiteral("0,00"));
    // A new document starts with one article row, and all three totals read zero with a comma as
    // decimal separator.
    QCOMPARE(rowFrames(&w).size(), 1);
    QCOMPARE(control<QComboBox>(&w, "cbDDSPercent")->currentText().trimmed(), QStringLiteral("20%"));
    // The option that picks the focused client field defaults to the identifier field.
    QCOMPARE(QApplication::focusWidget(), control<LineEdit>(&w, "edtClientEIK"));
    QVERIFY(control<QAction>(&w, "miAutoInc")->isChecked());
    QVERIFY(!control<QPushButton>(&w, "btnNewDocument")->isEnabled());
    // Nothing was reported to the user, so starting without settings is shown by the panel only
    // and no message is raised.
    QVERIFY(sink.messages.isEmpty());
    QCOMPARE(w.objectName(), QStringLiteral("frmDocument"));
}

void TestMainWindow::typingLimitLeavesProgramTextWhole()
{
    TempDataFolder folder;
    RecordingMessageSink sink;
    TfrmDocument w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Text set by the program is not cut: the 11 digits stay, although typing stops at 10.
    control<LineEdit>(&w, "edtDocNumber")->setText(QStringLiteral("10000000000"));
    QCOMPARE(control<LineEdit>(&w, "edtDocNumber")->text(), QStringLiteral("10000000000"));
    control<LineEdit>(&w, "edtDocNumber")->clear();
    // Twelve keys are typed, and only the first 10 are kept.
    QTest::keyClicks(control<LineEdit>(&w, "edtDocNumber"), QStringLiteral("123456789012"));
    QCOMPARE(control<LineEdit>(&w, "edtDocNumber")->text(), QStringLiteral("1234567890"));
    control<LineEdit>(&w, "edtBIC")->clear();
    control<LineEdit>(&w, "edtBIC")->setFocus();
    QApplication::clipboard()->setText(QStringLiteral("ABCDEFGHIJKL"));
    // Pasting goes through the same limit: 12 letters from the clipboard leave the first 8 in the
    // BIC field.
    QTest::keyClick(control<LineEdit>(&w, "edtBIC"), Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(control<LineEdit>(&w, "edtBIC")->text(), QStringLiteral("ABCDEFGH"));
}

// A field's length limit keeps whole characters: an emoji that does not fit is left out
// whole, never half of it, whichever edit the field is.
void TestMainWindow::pastedEmojiIsNeverCutInHalf_data()
{
    // Because the payment term is a combo box, its editable line edit receives the paste.
    QTest::addColumn<QString>("field"); // an object name; "cbPaymentUntil" stands for its line edit
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("after");
    const QString smile = QString::fromUtf8("\xF0\x9F\x98\x80"), grin = QString::fromUtf8("\xF0\x9F\x98\x81");
    // An 11-character name plus 68 dots gives 79 characters, one place short of the 80 the first
    // two rows rely on.
    const QString dots = QStringLiteral("Ivan Petrov") + QString(68, u'.');
    // An emoji takes two QString units, so with one unit free none of it goes in and the text
    // stays at 79.
    QTest::addRow("contact person, one place left") << "edtClientFace" << dots << 79 << smile << dots;
    // With 78 characters there are two units free, and the whole emoji fits, giving 80.
    QTest::addRow("contact person, two places left") << "edtClientFace" << dots.left(78) << 78 << smile
                                                     << dots.left(78) + smile;
    // The letter takes the last free unit, and the emoji after it is dropped as a whole.
    QTest::addRow("receiver, letter and emoji, room for the letter")
        << "edtReceiver" << dots << 79 << QStringLiteral("Ж") + smile << dots + QStringLiteral("Ж");
    // The pasted emoji shares its first half with the one after the caret.
    QTest::addRow("receiver, before an emoji of the same block")
        << "edtReceiver" << dots.left(76) + smile << 76 << grin + grin << dots.left(76) + grin + smile;
    // The BIC field keeps 8, as the test above shows, so after 7 digits the emoji does not fit.
    QTest::addRow("serial-like field of 8") << "edtBIC" << "1234567" << 7 << smile << "1234567";
    // The address is a multi-line edit, and with 149 characters it has one place left.
    QTest::addRow("address, one place left") << "memClientAddress" << QString(149, u'a') << 149 << smile
                                             << QString(149, u'a');
    QTest::addRow("payment term, one place left") << "cbPaymentUntil" << QString(30, u'x') << 30 << smile
                                                  << QString(30, u'x');
}

void TestMainWindow::pastedEmojiIsNeverCutInHalf()
{
    QFETCH(QString, field);
    QFETCH(QString, before);
    QFETCH(int, cursor);
    QFETCH(QString, pasted);
    QFETCH(QString, after);
    TempDataFolder folder;
    RecordingMessageSink sink;
    TfrmDocument w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // The clipboard is set before the target gets focus; Ctrl+V then pastes it through the
    // widget's own paste path, where the limit applies.
    QApplication::clipboard()->setText(pasted);
    QWidget *target = nullptr;
    // The two kinds of edit read their text differently, so the check reads through this function,
    // chosen with the widget.
    std::function<QString()> text;
    if (field == QLatin1String("memClientAddress")) {
        auto *memo = control<MemoEdit>(&w, field);
        memo->setPlainText(before);
        QTextCursor c = memo->textCursor();
        // The caret position matters because the limit is applied at the insertion point, not at
        // the end of the text.
        c.setPosition(cursor);
        memo->setTextCursor(c);
        target = memo;
        text = [memo] { return memo->toPlainText(); };
    } else {
        // lineEdit() is the combo box's editor, so the same QLineEdit code path serves both
        // branches.
        QLineEdit *edit = field == QLatin1String("cbPaymentUntil") ? control<QComboBox>(&w, field)->lineEdit()
                                                                    : control<LineEdit>(&w, field);
        edit->setText(before);
        edit->setCursorPosition(cursor);
        target = edit;
        text = [edit] { return edit->text(); };
    }
    target->setFocus();
    QTest::keyClick(target, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(text(), after);
}

void TestMainWindow::confirmDialogAsksThroughTheSink()
{
    TempDataFolder folder;
    RecordingMessageSink sink;
    TfrmDocument w;
    // The sink hands out these answers in order, one per question, so the two calls below must get
    // Yes and then No.
    sink.answers = {mrYes, mrNo};
    const QStringList yesNo = {QStringLiteral("Да"), QStringLiteral("Не")};
    QCOMPARE(w.ConfirmDialog(QStringLiteral("Въпрос?"), yesNo, QStringLiteral("Дневен отчет")), mrYes);
    QCOMPARE(w.ConfirmDialog(QStringLiteral("Въпрос?"), yesNo, QStringLiteral("Дневен отчет")), mrNo);
    // Each call records its question text in the sink, and no real box is shown.
    QCOMPARE(sink.questions, QStringList({QStringLiteral("Въпрос?"), QStringLiteral("Въпрос?")}));
}

void TestMainWindow::confirmBoxCaptions_data()
{
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<QString>("yes");
    QTest::addColumn<QString>("no");
    QTest::addRow("both") << QStringList{"Да", "Не"} << "Да" << "Не";
    // Qt's own caption, in the Bulgarian interface.
    QTest::addRow("fewer: the rest keep theirs") << QStringList{"Добре"} << "Добре" << "&Не";
    // Captions past the second are dropped; the box still has exactly two buttons.
    QTest::addRow("more: the extra ones are ignored") << QStringList{"Да", "Не", "Отказ"} << "Да" << "Не";
}

void TestMainWindow::confirmBoxCaptions()
{
    QFETCH(QStringList, captions);
    QFETCH(QString, yes);
    QFETCH(QString, no);
    // Qt's own translation must be loaded first, or the default No caption would not be in
    // Bulgarian.
    QVERIFY(SetQtTranslation(slBG));
    std::unique_ptr<QMessageBox> box(createConfirmDialog(QStringLiteral("Сигурни ли сте?"), QStringLiteral("Обновяване"), captions));
    QCOMPARE(box->windowTitle(), QStringLiteral("Обновяване"));
    QCOMPARE(box->text(), QStringLiteral("Сигурни ли сте?"));
    // Two buttons in every row, whatever the number of captions passed.
    QCOMPARE(box->buttons().size(), 2);
    QCOMPARE(box->findChild<QPushButton *>(QStringLiteral("btnYes"))->text(), yes);
    QCOMPARE(box->findChild<QPushButton *>(QStringLiteral("btnNo"))->text(), no);
}

void TestMainWindow::confirmBoxAnswers_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("result");
    // Both Escape and closing the window count as No, so only the Yes button gives mrYes.
    QTest::addRow("Да") << "yes" << mrYes;
    QTest::addRow("Не") << "no" << mrNo;
    QTest::addRow("Esc") << "esc" << mrNo;
    QTest::addRow("closed") << "close" << mrNo;
}

void TestMainWindow::confirmBoxAnswers()
{
    QFETCH(QString, action);
    QFETCH(int, result);
    std::unique_ptr<QMessageBox> box(createConfirmDialog(QStringLiteral("?"), QString(), {"Да", "Не"}));
    // The single shot with zero delay runs only once exec() has started the dialog's event loop,
    // so the lambda acts on a box that is already shown.
    QTimer::singleShot(0, box.get(), [&] {
        if (action == QLatin1String("yes"))
            box->findChild<QPushButton *>(QStringLiteral("btnYes"))->click();
        else if (action == QLatin1String("no"))
            box->findChild<QPushButton *>(QStringLiteral("btnNo"))->click();
        else if (action == QLatin1String("esc"))
            QTest::keyClick(box.get(), Qt::Key_Escape);
        else
            box->close();
    });
    box->exec();
    // The answer is read back from the box after exec() returns, not from exec()'s own return
    // value.
    QCOMPARE(confirmDialogResult(*box), result);
}

void TestMainWindow::confirmDialogShowsTheCallersLook()
{
    TempDataFolder folder;
    // Without a RecordingMessageSink, ConfirmDialog shows a real modal QMessageBox.
    TfrmDocument w;
    QString title, yesText;
    // No recording sink: the real box comes up; answer it from the event loop.
    QTimer::singleShot(0, &w, [&] {
        // The timer fires inside the modal loop, so the active modal widget is the confirm box
        // itself.
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        // A failing QVERIFY here only leaves the lambda, so the empty title left behind makes the
        // comparisons below fail instead.
        QVERIFY(box);
        title = box->windowTitle();
        yesText = box->findChild<QPushButton *>(QStringLiteral("btnYes"))->text();
        box->findChild<QPushButton *>(QStringLiteral("btnYes"))->click();
    });
    // The title and Yes caption that the caller passes should appear on the box that is shown.
    const int answer = w.ConfirmDialog(QStringLiteral("Сигурни ли сте, че желаете да изпълните дневен отчет с нулиране?"),
                                       {QStringLiteral("Да"), QStringLiteral("Не")}, QStringLiteral("Дневен отчет"));
    QCOMPARE(answer, mrYes);
    QCOMPARE(title, QStringLiteral("Дневен отчет"));
    QCOMPARE(yesText, QStringLiteral("Да"));
}

void TestMainWindow::warningClickReloadsOrOpensTheConfigurationPage()
{
    TempDataFolder folder;
    RecordingMessageSink sink;
    RecordingLauncher launcher;
    TfrmDocument w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // With no settings file, a click on the warning cannot reload anything and opens the
    // configuration page through the launcher instead.
    QTest::mouseClick(control<ClickableLabel>(&w, "Label1"), Qt::LeftButton);
    QCOMPARE(launcher.urls, QStringList{ConfigurationPageURL()});
    // The launched address must end with the configure page query.
    QVERIFY(ConfigurationPageURL().endsWith(QStringLiteral("/?page=configure")));
    QVERIFY(control<QFrame>(&w, "pnlWarning")->isVisible());

    // Once a settings file exists, the same click reloads the settings, hides the warning and
    // opens no second page.
    QVERIFY(folder.copyFixture(QStringLiteral("settings/minimal.json"), QStringLiteral("settings.json")));
    QTest::mouseClick(control<ClickableLabel>(&w, "Label1"), Qt::LeftButton);
    QVERIFY(!control<QFrame>(&w, "pnlWarning")->isVisible());
    QCOMPARE(launcher.urls.size(), 1);
    // The window title comes from the company in the loaded fixture.
    QCOMPARE(w.windowTitle(), QStringLiteral("Тест ООД"));
}

void TestMainWindow::focusFollowsTheOption_data()
{
    QTest::addColumn<int>("option");
    QTest::addColumn<QString>("focused"); // empty: none of the client fields
    // The option number picks the focused field: 0, 1 and 2 are the client fields, and 7 picks
    // none of them.
    QTest::addRow("0: identifier") << 0 << "edtClientEIK";
    QTest::addRow("1: VAT number") << 1 << "edtClientDDS";
    QTest::addRow("2: client name") << 2 << "edtClientName";
    QTest::addRow("7: none") << 7 << "";
}

void TestMainWindow::focusFollowsTheOption()
{
    QFETCH(int, option);
    QFETCH(QString, focused);
    TempDataFolder folder;
    RecordingMessageSink sink;
    TfrmDocument w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Focus is first put on an unrelated field, so the "none" case shows that FocusInputField left
    // it there.
    control<LineEdit>(&w, "edtPlace")->setFocus();
    // SystemOptions is global and is set after construction, so only FocusInputField reads this
    // value.
    SystemOptions.InputOnFocus = option;
    w.FocusInputField();
    QCOMPARE(QApplication::focusWidget()->objectName(), focused.isEmpty() ? QStringLiteral("edtPlace") : focused);
}

void TestMainWindow::statusBarShowsTodayAndVersion()
{
    TempDataFolder folder;
    RecordingMessageSink sink;
    TfrmDocument w;
    const QDate today = QDate::currentDate();
    static const char *const days[] = {"неделя", "понеделник", "вторник", "сряда", "четвъртък", "петък", "събота"};
    // The first status bar panel holds the program name and version.
    QCOMPARE(control<QLabel>(&w, "StatusBar1Panel1")->text(), QStringLiteral("\"Зентавор\" 3.15"));
    // QDate::dayOfWeek() gives 1 for Monday to 7 for Sunday, and % 7 maps Sunday to 0, the first
    // entry of days; for example a Wednesday gives 3, "сряда".
    QCOMPARE(control<QLabel>(&w, "StatusBar1Panel2")->text(), QStringLiteral("Днес е ") + today.toString(QStringLiteral("dd.MM.yyyy"))
                                           + QStringLiteral(" (") + QString::fromUtf8(days[today.dayOfWeek() % 7])
                                           + QLatin1Char(')'));
    // The document date starts as today in the same day.month.year form.
    QCOMPARE(control<LineEdit>(&w, "edtDate")->text(), today.toString(QStringLiteral("dd.MM.yyyy")));
}

void TestMainWindow::registerDownloadStartsOnlyWithoutTheFile()
{
    QStringList started;
    // The starter records each folder it would start the register download for, in place of really
    // starting it.
    const auto starter = [&](const QString &folder) { started << folder; };
    {
        TempDataFolder folder;
        RecordingMessageSink sink;
        TfrmDocument w(nullptr, starter);
        // Without the register file, the constructor starts the download once, for the current
        // data folder.
        QCOMPARE(started, QStringList{DataFiles.DataFolder});
    }
    started.clear();
    {
        TempDataFolder folder;
        RecordingMessageSink sink;
        // An empty file is enough: only its presence stops the download.
        QVERIFY(folder.write(QStringLiteral("brisol.dat"), QByteArray()));
        TfrmDocument w(nullptr, starter);
        QVERIFY(started.isEmpty());
    }
}

void TestMainWindow::rightClickOpensTheMainMenu()
{
    TempDataFolder folder;
    RecordingMessageSink sink;
    TfrmDocument w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // The event carries the label's local point and its global position, as a real right click
    // would.
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), control<QLabel>(&w, "lblClientName")->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(control<QLabel>(&w, "lblClientName"), &event);
    // The popup may appear after the event returns, so QTRY_VERIFY polls until it shows.
    QTRY_VERIFY(control<QMenu>(&w, "PopupMenu1")->isVisible());
    control<QMenu>(&w, "PopupMenu1")->hide();
    // Only the main menu opens, and the price correction menu stays closed.
    QVERIFY(!control<QMenu>(&w, "pmCorrectPrice")->isVisible());
}

void TestMainWindow::failedStepDoesNotEndTheStartUp()
{
    TempDataFolder folder;
    RecordingMessageSink sink;
    // A client list that cannot be read (a folder in its place) fails its step only.
    QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("my_clients.txt")));
    QVERIFY(folder.copyFixture(QStringLiteral("settings/minimal.json"), QStringLiteral("settings.json")));
    TfrmDocument w;
    // The settings from the fixture were still applied after the failed step: the title, the next
    // document number and a fresh one-row document.
    QCOMPARE(w.windowTitle(), QStringLiteral("Тест ООД"));
    QCOMPARE(control<LineEdit>(&w, "edtDocNumber")->text(), QStringLiteral("42"));
    QCOMPARE(control<QLabel>(&w, "lblAllValue")->text(), QStringLiteral("0,00"));
    QCOMPARE(rowFrames(&w).size(), 1);
}

void TestMainWindow::clickOnAPictureIsNoBackgroundClick()
{
    TempDataFolder folder;
    RecordingMessageSink sink;
    TfrmDocument w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // The date picture opens the calendar, which the next clicks try to close.
    QTest::mouseClick(control<ImageButton>(&w, "imgDate"), Qt::LeftButton);
    QVERIFY(control<QCalendarWidget>(&w, "mcDocument")->isVisible());
    // A picture button takes its own press: the calendar stays open.
    QTest::mouseClick(control<ImageButton>(&w, "imgClear"), Qt::LeftButton);
    QVERIFY(control<QCalendarWidget>(&w, "mcDocument")->isVisible());
    // The background itself closes it.
    QTest::mouseClick(w.centralWidget(), Qt::LeftButton, {}, QPoint(450, 150));
    QVERIFY(!control<QCalendarWidget>(&w, "mcDocument")->isVisible());
}

void TestMainWindow::tabVisitsTheFieldsInReadingOrder()
{
    TempDataFolder folder;
    RecordingMessageSink sink;
    TfrmDocument w;
    // One row is added to the one a new document starts with, so the tab walk crosses two article
    // rows.
    w.AddRows(1);
    w.show();
    // Tab only moves focus in the active window, so the test waits for activation and not only
    // exposure.
    QApplication::setActiveWindow(&w);
    QVERIFY(QTest::qWaitForWindowActive(&w));
    control<LineEdit>(&w, "edtClientEIK")->setFocus();
    QStringList visited;
    // 31 steps, one for each entry of the expected list; the focus is recorded before each Tab.
    for (int i = 0; i < 31; ++i) {
        QWidget *focused = QApplication::focusWidget();
        QVERIFY(focused);
        // Row fields are named the same in every row, so they are tagged with their 1-based row
        // number, found from the parent frame.
        const auto *row = qobject_cast<TfrmArticleRowBrisol *>(focused->parentWidget());
        // rowFrames() holds non-const pointers, so the const row pointer is cast back for
        // indexOf().
        visited << (row ? QStringLiteral("%1:%2").arg(rowFrames(&w).indexOf(const_cast<TfrmArticleRowBrisol *>(row)) + 1)
                              .arg(focused->objectName())
                        : focused->objectName());
        QTest::keyClick(focused, Qt::Key_Tab);
    }
    const QStringList expected = QStringLiteral(
        "edtClientEIK cbFillDDS edtClientDDS edtClientName memClientAddress edtClientFace edtReceiver "
        "cbDocKind edtDocNumber edtDate edtPlace edtEventDate memPaymentNote cbPrintCurrency edtAttachedDoc "
        "edtAttachedDocDate 1:memName 1:edtQuantity 1:cbMeasures 1:edtPrice 1:edtDiscount "
        "2:memName 2:edtQuantity 2:cbMeasures 2:edtPrice 2:edtDiscount cbPaymentMethod cbPaymentUntil "
        "cbDDSPercent spSkinButton1 btnFDevice").split(QLatin1Char(' '));
    QCOMPARE(visited, expected);
    // Tab moved on from the memos and the number field without typing into them.
    QVERIFY(!control<MemoEdit>(&w, "memClientAddress")->toPlainText().contains(QLatin1Char('\t')));
    QVERIFY(!control<MemoEdit>(&w, "memPaymentNote")->toPlainText().contains(QLatin1Char('\t')));
}

void TestMainWindow::captionsClearTheControlsBesideThem_data()
{
    QTest::addColumn<bool>("english");
    QTest::addRow("Bulgarian") << false;
    QTest::addRow("English") << true;
}

void TestMainWindow::captionsClearTheControlsBesideThem()
{
    QFETCH(bool, english);
    TempDataFolder folder;
    RecordingMessageSink sink;
    TfrmDocument w;
    // The language is switched before the window is shown, so the layout is checked with the
    // English captions.
    if (english)
        control<QAction>(&w, "miLanguageEN")->trigger();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Each caption is paired with the control placed to its right.
    const std::pair<QLabel *, QWidget *> pairs[] = {
        {control<QLabel>(&w, "lblClientEIK"), control<ImageButton>(&w, "imgCheckEIK")}, {control<QLabel>(&w, "lblClientName"), control<LineEdit>(&w, "edtClientName")},
        {control<QLabel>(&w, "lblClientAddress"), control<MemoEdit>(&w, "memClientAddress")}, {control<QLabel>(&w, "lblClientFace"), control<LineEdit>(&w, "edtClientFace")},
        {control<QLabel>(&w, "lblClientReceiver"), control<LineEdit>(&w, "edtReceiver")}, {control<QLabel>(&w, "lblDocumentType"), control<QComboBox>(&w, "cbDocKind")}, {control<QLabel>(&w, "lblDocN"), control<LineEdit>(&w, "edtDocNumber")},
        {control<QLabel>(&w, "lblDate"), control<LineEdit>(&w, "edtDate")}, {control<QLabel>(&w, "lblPlace"), control<LineEdit>(&w, "edtPlace")}, {control<QLabel>(&w, "lblEventDate"), control<LineEdit>(&w, "edtEventDate")},
        {control<QLabel>(&w, "lblPaymentNote"), control<MemoEdit>(&w, "memPaymentNote")}, {control<QLabel>(&w, "lblPrintCurrency"), control<QComboBox>(&w, "cbPrintCurrency")}, {control<QLabel>(&w, "lblFixing"), control<LineEdit>(&w, "edtFixing")},
        {control<QLabel>(&w, "lblProInvoice"), control<LineEdit>(&w, "edtAttachedDoc")}, {control<QLabel>(&w, "lblProInvoiceFrom"), control<LineEdit>(&w, "edtAttachedDocDate")},
        {control<QLabel>(&w, "lblPaymentMethod"), control<QComboBox>(&w, "cbPaymentMethod")}, {control<QLabel>(&w, "lblPayUntil"), control<QComboBox>(&w, "cbPaymentUntil")},
        {control<QLabel>(&w, "lblBankAccount"), control<LineEdit>(&w, "edtIBAN")}, {control<QLabel>(&w, "lblBank"), control<LineEdit>(&w, "edtBank")}, {control<QLabel>(&w, "lblBIC"), control<LineEdit>(&w, "edtBIC")}};
    for (const auto &[caption, control] : pairs) {
        // The end of the caption's text is its x position plus the width of the text in its own
        // font; it must not pass the control's left edge.
        const int textEnd = caption->x() + caption->fontMetrics().horizontalAdvance(caption->text());
        QVERIFY2(textEnd <= control->x(), qPrintable(caption->objectName() + ": " + caption->text()));
    }
    // For the check box, the caption starts after the box indicator, so the style gives the offset
    // where its text begins.
    QStyleOptionButton option;
    option.initFrom(control<QCheckBox>(&w, "cbFillDDS"));
    option.text = control<QCheckBox>(&w, "cbFillDDS")->text();
    const QRect contents = control<QCheckBox>(&w, "cbFillDDS")->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, control<QCheckBox>(&w, "cbFillDDS"));
    QVERIFY(control<QCheckBox>(&w, "cbFillDDS")->x() + contents.left() + control<QCheckBox>(&w, "cbFillDDS")->fontMetrics().horizontalAdvance(option.text)
            <= control<LineEdit>(&w, "edtClientDDS")->x());
}

void TestMainWindow::buttonBarKeepsToTheBottom_data()
{
    QTest::addColumn<QSize>("size");
    // The sizes cover the design size, a taller window and the smallest size under test.
    QTest::addRow("design size") << QSize(1006, 637);
    QTest::addRow("taller") << QSize(1006, 900);
    QTest::addRow("smallest") << QSize(940, 555);
}

void TestMainWindow::buttonBarKeepsToTheBottom()
{
    QFETCH(QSize, size);
    TempDataFolder folder;
    RecordingMessageSink sink;
    TfrmDocument w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.resize(size);
    // The layout applies the new size from the event queue, so events are processed before
    // positions are read.
    QCoreApplication::processEvents();
    QVERIFY(control<QPushButton>(&w, "btnFDevice")->isVisible());
    // The fiscal button stays in the button bar and clear of the payment fields.
    QCOMPARE(control<QPushButton>(&w, "btnFDevice")->y(), control<QPushButton>(&w, "btnPrint")->y());
    for (QWidget *payment : {static_cast<QWidget *>(control<QComboBox>(&w, "cbPaymentMethod")), static_cast<QWidget *>(control<QComboBox>(&w, "cbPaymentUntil")),
                             static_cast<QWidget *>(control<ImageButton>(&w, "imgPayUntil"))})
        QVERIFY2(!control<QPushButton>(&w, "btnFDevice")->geometry().intersects(payment->geometry()), qPrintable(payment->objectName()));
    // The fiscal button ends left of the New Document button.
    QVERIFY(control<QPushButton>(&w, "btnFDevice")->geometry().right() < control<QPushButton>(&w, "btnNewDocument")->x());
}

void TestMainWindow::printAndPdfButtonsCanBeToldApart()
{
    TempDataFolder folder;
    RecordingMessageSink sink;
    TfrmDocument w;
    // Icons are compared as 16x16 images, so two buttons count as alike only when their pictures
    // match pixel for pixel.
    auto picture = [](const QPushButton *b) { return b->icon().pixmap(16, 16).toImage(); };
    // The print-both button has no text, so its icon is the only thing that shows on it.
    QVERIFY(control<QPushButton>(&w, "btnPrintBoth")->text().isEmpty());
    QVERIFY(!control<QPushButton>(&w, "btnPrintBoth")->icon().isNull()); // its only sign besides the hint
    // Original and copy buttons share a picture within each kind, while print and PDF pictures
    // differ.
    QCOMPARE(picture(control<QPushButton>(&w, "btnPrint")), picture(control<QPushButton>(&w, "btnPrintCopy")));
    QCOMPARE(picture(control<QPushButton>(&w, "btnPDF")), picture(control<QPushButton>(&w, "btnPDFCopy")));
    QVERIFY(!picture(control<QPushButton>(&w, "btnPrint")).isNull());
    QVERIFY(picture(control<QPushButton>(&w, "btnPrint")) != picture(control<QPushButton>(&w, "btnPDF")));
    // prepend() changes the copy returned by text(), not the button: the print caption is the PDF
    // caption with one leading space.
    QCOMPARE(control<QPushButton>(&w, "btnPrint")->text(), control<QPushButton>(&w, "btnPDF")->text().prepend(QLatin1Char(' '))); // same words, other picture
}

QTEST_MAIN(TestMainWindow)
#include "test_mainwindow.moc"
