/*
 * Drives the client block of the main document window through real key and mouse events. Desk
 * writes an optional client list and an encrypted register file into a temporary folder, then
 * opens and activates the window. The tests type an identifier and check that it is cleaned,
 * validated with a tick image and filled in from the client list or else from the register. Other
 * tests cover length limits, clearing, IBAN-to-BIC lookup, the client picker popup, Enter and Tab
 * navigation, and tooltips.
 */
#include "foundation/options.h"
#include "support/recordingsink.h"
#include "support/tempdatafolder.h"
#include "support/testcipher.h"
#include "support/testlocale.h"
#include "support/controls.h"
#include "document/cipher.h"
#include "workspace/frmclientspopup.h"
#include "workspace/frmdocument.h"
#include <QtTest>

static QByteArray registerLine(const QByteArray &eik, const QString &record)
{
    // A register line is the identifier, a caret, then the base64 of the record encrypted under
    // the register pass phrase; record fields are separated by "^".
    return eik + "^" + EncryptDataForTest("0123456789abcdef" + record.toUtf8(), RegisterPassPhrase()).toBase64();
}

// A data folder with a client list and a register, and the main window opened on it,
// shown and active so that typing reaches the fields.
class Desk {
public:
    explicit Desk(const QStringList &clients = {}, const QList<QByteArray> &registerLines = {})
    {
        QByteArray list;
        for (const QString &c : clients)
            list += c.toUtf8() + "\r\n";
        // Each file is written only when its list is non-empty, so a bare Desk runs with neither
        // file present.
        if (!clients.isEmpty())
            folder.write("my_clients.txt", "\xEF\xBB\xBF" + list);
        if (!registerLines.isEmpty())
            folder.write("brisol.dat", registerLines.join("\r\n") + "\r\n");
        // The window is built only after both files are in place, so its lookups see them.
        window.reset(new TfrmDocument);
        window->show();
        window->activateWindow();
        // Typing goes to the focused field, so the test stops here if the window never becomes
        // active.
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
    }
    TfrmDocument *operator->() const { return window.get(); }
    void typeInto(QWidget *field, const QString &text)
    {
        field->setFocus();
        // One key event per character, Cyrillic included.
        for (QChar c : text)
            QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }

    // Members are destroyed in reverse order: the window goes first, then the sink, and the folder
    // last.
    TempDataFolder folder;
    RecordingMessageSink sink;
    std::unique_ptr<TfrmDocument> window;
};

class TestClientBlock : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { pinBulgarianLocale(); }

    // Blank and hyphen are dropped as typed, the caret stays at the end of the text, the
    // tick turns green and the stored client fills the block, its VAT number winning.
    void typedIdentifierFillsFromClientList()
    {
        // Client list fields in order: identifier, VAT number, name, address, face, receiver. With
        // the receiver empty, the receiver takes the face.
        Desk d({"121212121^BG 121212121^Фирма ООД^София, ул. Роза 1^Иван Петров^"});
        // Blank and hyphen are dropped, leaving 9 digits, so the caret ends at 9.
        d.typeInto(::control<LineEdit>(d.window.get(), "edtClientEIK"), "121 212-121");
        QCOMPARE(::control<LineEdit>(d.window.get(), "edtClientEIK")->text(), QString("121212121"));
        QCOMPARE(::control<LineEdit>(d.window.get(), "edtClientEIK")->cursorPosition(), 9);
        QVERIFY(::control<ImageButton>(d.window.get(), "imgCheckEIK")->isVisible());
        QCOMPARE(::control<ImageButton>(d.window.get(), "imgCheckEIK")->toolTip(), QString("Въведеният ЕИК е валиден!"));
        QCOMPARE(::control<LineEdit>(d.window.get(), "edtClientName")->text(), QString("Фирма ООД"));
        QCOMPARE(::control<MemoEdit>(d.window.get(), "memClientAddress")->toPlainText(), QString("София, ул. Роза 1"));
        QVERIFY(::control<QCheckBox>(d.window.get(), "cbFillDDS")->isChecked());
        QCOMPARE(::control<LineEdit>(d.window.get(), "edtClientDDS")->text(), QString("BG 121212121"));
        QCOMPARE(::control<LineEdit>(d.window.get(), "edtClientFace")->text(), QString("Иван Петров"));
        QCOMPARE(::control<LineEdit>(d.window.get(), "edtReceiver")->text(), QString("Иван Петров"));

        // A hyphen typed inside the identifier goes; the caret stays after the same digits.
        ::control<LineEdit>(d.window.get(), "edtClientEIK")->setFocus();
        ::control<LineEdit>(d.window.get(), "edtClientEIK")->setCursorPosition(3);
        // With the caret after "121", the hyphen is dropped and the caret does not move.
        QTest::keyClick(::control<LineEdit>(d.window.get(), "edtClientEIK"), Qt::Key_Minus);
        QCOMPARE(::control<LineEdit>(d.window.get(), "edtClientEIK")->text(), QString("121212121"));
        QCOMPARE(::control<LineEdit>(d.window.get(), "edtClientEIK")->cursorPosition(), 3);
    }

    void clientLineEdgeCases_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("ticked");
        QTest::addColumn<QString>("vat");
        QTest::addColumn<QString>("face");
        QTest::addColumn<QString>("receiver");
        QTest::addColumn<bool>("faceFocused");
        // A VAT field of one blank leaves the tick box unticked and is copied into the field as
        // the blank it is.
        QTest::addRow("VAT stored as a blank") << "121212121^ ^Ф^А^Лице^Получател" << false << " " << "Лице" << "Получател" << false;
        // A line with only four fields still gives a single blank for face and receiver.
        QTest::addRow("no face field") << "121212121^ ^Ф^А" << false << " " << " " << " " << false;
        // When both face and receiver are empty, the focus moves to the face field.
        QTest::addRow("empty face takes the focus") << "121212121^BG1^Ф^А^^" << true << "BG1" << "" << "" << true;
    }
    void clientLineEdgeCases()
    {
        QFETCH(QString, line);
        Desk d({line});
        // Every row types the same valid identifier, so only the stored line differs.
        d.typeInto(::control<LineEdit>(d.window.get(), "edtClientEIK"), "121212121");
        QTEST(::control<QCheckBox>(d.window.get(), "cbFillDDS")->isChecked(), "ticked");
        QTEST(::control<LineEdit>(d.window.get(), "edtClientDDS")->text(), "vat");
        QTEST(::control<LineEdit>(d.window.get(), "edtClientFace")->text(), "face");
        QTEST(::control<LineEdit>(d.window.get(), "edtReceiver")->text(), "receiver");
        QTEST(::control<LineEdit>(d.window.get(), "edtClientFace")->hasFocus(), "faceFocused");
    }

    // An identifier the client list does not know is looked up in the register by its
    // field: the line of a 13-digit branch that begins with the same digits does not count.
    void unknownIdentifierFillsFromRegister()
    {
        // The client list knows another identifier only, so this lookup falls through to the
        // register.
        Desk d({"121212121^ ^Друга^^^"},
               {registerLine("2000000020004", "Клон^Бургас^^^^"),
                registerLine("200000002", "Фирма ЕООД^София^ул. Роза 1^BG200000002^Мария^")});
        d.typeInto(::control<LineEdit>(d.window.get(), "edtClientEIK"), "200000002");
        QCOMPARE(::control<LineEdit>(d.window.get(), "edtClientName")->text(), QString("Фирма ЕООД"));
        QCOMPARE(::control<MemoEdit>(d.window.get(), "memClientAddress")->toPlainText(), QString("София, ул. Роза 1"));
        QVERIFY(::control<QCheckBox>(d.window.get(), "cbFillDDS")->isChecked());
        // Register record fields in order: name, city, street, VAT number, face, receiver. The
        // empty receiver again takes the face.
        QCOMPARE(::control<LineEdit>(d.window.get(), "edtClientDDS")->text(), QString("BG200000002"));
        QCOMPARE(::control<LineEdit>(d.window.get(), "edtClientFace")->text(), QString("Мария"));
        QCOMPARE(::control<LineEdit>(d.window.get(), "edtReceiver")->text(), QString("Мария"));
    }

    void registerRecordEdgeCases()
    {
        Desk d({}, {registerLine("300000003", "Фирма^Пловдив^^^^Получател")});
        d.typeInto(::control<LineEdit>(d.window.get(), "edtClientEIK"), "300000003");
        // City and street are joined with ", " even when the street is empty.
        QCOMPARE(::control<MemoEdit>(d.window.get(), "memClientAddress")->toPlainText(), QString("Пловдив, "));
        QVERIFY(!::control<QCheckBox>(d.window.get(), "cbFillDDS")->isChecked());
        QCOMPARE(::control<LineEdit>(d.window.get(), "edtClientDDS")->text(), QString());
        QCOMPARE(::control<LineEdit>(d.window.get(), "edtReceiver")->text(), QString("Получател"));
        // With no face in the record, the face field takes the focus.
        QVERIFY(::control<LineEdit>(d.window.get(), "edtClientFace")->hasFocus());
    }

    // A register record fills the fields under the limits typing has, cut on whole
    // characters: the name at 255, the address at 150, face and receiver at 80.
    void registerRecordIsCutToTheFields()
    {
        const QString b = QStringLiteral("Б");
        const QString emoji = QStringLiteral("\U0001F600");
        // The name is 254 "Б", an emoji taking two UTF-16 units, then "x": 257 units in all. The
        // address parts are 100 "А" and 100 "В", the VAT is empty, and face and receiver are 100
        // letters each.
        Desk d({}, {registerLine("400000004", b.repeated(254) + emoji + QStringLiteral("x^") + QString(100, u'А') + u'^'
                                                  + QString(100, u'В') + QStringLiteral("^^") + QString(100, u'Л') + u'^'
                                                  + QString(100, u'П'))});
        d.typeInto(::control<LineEdit>(d.window.get(), "edtClientEIK"), "400000004");
        // Cutting at 255 would split the emoji's two units, so the emoji is dropped whole and 254
        // letters remain.
        QCOMPARE(::control<LineEdit>(d.window.get(), "edtClientName")->text(), b.repeated(254));
        QCOMPARE(::control<MemoEdit>(d.window.get(), "memClientAddress")->toPlainText(),
                 QString(100, u'А') + QStringLiteral(", ") + QString(48, u'В'));
        QCOMPARE(::control<LineEdit>(d.window.get(), "edtClientFace")->text(), QString(80, u'Л'));
        QCOMPARE(::control<LineEdit>(d.window.get(), "edtReceiver")->text(), QString(80, u'П'));
    }

    void damagedRegisterLineFillsNothing()
    {
        // The first line's payload is not base64, and the second has an extra "^" field after a
        // valid payload.
        Desk d({}, {"300000003^@@not base64@@", registerLine("123456786", "Ф^А") + "^extra"});
        for (const char *eik : {"300000003", "123456786"}) {
            ::control<LineEdit>(d.window.get(), "edtClientEIK")->clear();
            d.typeInto(::control<LineEdit>(d.window.get(), "edtClientEIK"), eik);
            QCOMPARE(::control<LineEdit>(d.window.get(), "edtClientName")->text(), QString());
        }
        // Neither damaged line leads to any message.
        QVERIFY(d.sink.messages.isEmpty());
    }

    void invalidIdentifierShowsRedTickAndFillsNothing()
    {
        // The listed identifier fails validation, which shows that an invalid identifier is not
        // looked up even when it is in the list.
        Desk d({"121212120^ ^Ф^А^Л^П"});
        d.typeInto(::control<LineEdit>(d.window.get(), "edtClientEIK"), "121212121");
        ::control<LineEdit>(d.window.get(), "edtClientEIK")->setCursorPosition(9);
        // Backspace at the end, then "0", replaces only the last digit.
        QTest::keyClick(::control<LineEdit>(d.window.get(), "edtClientEIK"), Qt::Key_Backspace);
        QTest::keyClicks(::control<LineEdit>(d.window.get(), "edtClientEIK"), "0");
        QCOMPARE(::control<LineEdit>(d.window.get(), "edtClientEIK")->text(), QString("121212120"));
        QVERIFY(::control<ImageButton>(d.window.get(), "imgCheckEIK")->isVisible());
        QCOMPARE(::control<ImageButton>(d.window.get(), "imgCheckEIK")->toolTip(),
                 QString("Въведеният ЕИК е невалиден! Моля въведете валиден ЕИК (ЕГН) или заместете с 000000000."));
        QCOMPARE(::control<LineEdit>(d.window.get(), "edtClientName")->text(), QString());
    }

    void typedTextIsCutButProgramTextIsNot()
    {
        Desk d;
        // 19 digits are cut to the 15 the identifier field takes.
        d.typeInto(::control<LineEdit>(d.window.get(), "edtClientEIK"), "1234567890123456789");
        QCOMPARE(::control<LineEdit>(d.window.get(), "edtClientEIK")->text(), QString("123456789012345"));
        // The prefix is upper-cased, the blank dropped and the text cut to 16 characters.
        d.typeInto(::control<LineEdit>(d.window.get(), "edtClientDDS"), "bg 1234567890123456789");
        QCOMPARE(::control<LineEdit>(d.window.get(), "edtClientDDS")->text(), QString("BG12345678901234"));
        ::control<LineEdit>(d.window.get(), "edtClientName")->setFocus();
        ::control<LineEdit>(d.window.get(), "edtClientDDS")->setText("BG 123-456");
        QCOMPARE(::control<LineEdit>(d.window.get(), "edtClientDDS")->text(), QString("BG 123-456"));
    }

    void clearingIdentifierUnticksAndEmptiesVat()
    {
        Desk d;
        ::control<LineEdit>(d.window.get(), "edtClientEIK")->setText("121212121");
        ::control<QCheckBox>(d.window.get(), "cbFillDDS")->setChecked(true);
        // Ticking the box derives the VAT number as "BG" followed by the identifier.
        QCOMPARE(::control<LineEdit>(d.window.get(), "edtClientDDS")->text(), QString("BG121212121"));
        ::control<LineEdit>(d.window.get(), "edtClientEIK")->clear();
        QVERIFY(!::control<QCheckBox>(d.window.get(), "cbFillDDS")->isChecked());
        QCOMPARE(::control<LineEdit>(d.window.get(), "edtClientDDS")->text(), QString());
        QVERIFY(!::control<ImageButton>(d.window.get(), "imgCheckEIK")->isVisible());

        ::control<LineEdit>(d.window.get(), "edtClientEIK")->setText("121212121");
        ::control<LineEdit>(d.window.get(), "edtClientDDS")->setText("BG999");
        ::control<LineEdit>(d.window.get(), "edtClientEIK")->clear();
        // A VAT number that differs from the derived one is left as it is when the identifier is
        // cleared.
        QCOMPARE(::control<LineEdit>(d.window.get(), "edtClientDDS")->text(), QString("BG999"));
    }

    void clearImageEmptiesTheClient()
    {
        Desk d({"121212121^BG121212121^Ф^А^Л^П"});
        d.typeInto(::control<LineEdit>(d.window.get(), "edtClientEIK"), "121212121");
        ::control<ImageButton>(d.window.get(), "imgAddToRegisterOK")->show();
        ::control<ImageButton>(d.window.get(), "imgAddRegister")->hide();
        QTest::mouseClick(::control<ImageButton>(d.window.get(), "imgClear"), Qt::LeftButton);
        for (QLineEdit *e : {::control<LineEdit>(d.window.get(), "edtClientEIK"), ::control<LineEdit>(d.window.get(), "edtClientName"), ::control<LineEdit>(d.window.get(), "edtClientDDS"), ::control<LineEdit>(d.window.get(), "edtClientFace"), ::control<LineEdit>(d.window.get(), "edtReceiver")})
            QCOMPARE(e->text(), QString());
        QCOMPARE(::control<MemoEdit>(d.window.get(), "memClientAddress")->toPlainText(), QString());
        QVERIFY(!::control<QCheckBox>(d.window.get(), "cbFillDDS")->isChecked());
        QVERIFY(!::control<ImageButton>(d.window.get(), "imgCheckEIK")->isVisible());
        QVERIFY(!::control<ImageButton>(d.window.get(), "imgAddToRegisterOK")->isVisible());
        // After clearing, the focus returns to the identifier for the next client.
        QVERIFY(::control<LineEdit>(d.window.get(), "edtClientEIK")->hasFocus());
    }

    void ibanGivesBic_data()
    {
        QTest::addColumn<QString>("iban");
        QTest::addColumn<QString>("normal");
        QTest::addColumn<QString>("bic");
        // Tab, blanks and lower case are removed before the bank code is looked up.
        QTest::addRow("typed with blanks, lower case") << " bg80 stsa 9300 0012 3456 78\t" << "BG80STSA93000012345678" << "STSABGSF";
        // An unknown bank code empties the BIC, overwriting the OLDBIC set before.
        QTest::addRow("unknown bank code") << "BG80XXXX93000012345678" << "BG80XXXX93000012345678" << "";
        QTest::addRow("shorter than the bank code") << "BG80ST" << "BG80ST" << "";
    }
    void ibanGivesBic()
    {
        QFETCH(QString, iban);
        Desk d;
        ::control<LineEdit>(d.window.get(), "edtBIC")->setText("OLDBIC");
        ::control<LineEdit>(d.window.get(), "edtIBAN")->setFocus();
        ::control<LineEdit>(d.window.get(), "edtIBAN")->setText(iban);
        QTEST(::control<LineEdit>(d.window.get(), "edtIBAN")->text(), "normal");
        QTEST(::control<LineEdit>(d.window.get(), "edtBIC")->text(), "bic");
    }

    void bankNameChangeRederivesBic()
    {
        Desk d;
        ::control<LineEdit>(d.window.get(), "edtIBAN")->setText("BG80BUIN93000012345678");
        ::control<LineEdit>(d.window.get(), "edtBIC")->setText("typed");
        // Typing in the bank name derives the BIC again from the IBAN and replaces "typed".
        d.typeInto(::control<LineEdit>(d.window.get(), "edtBank"), "x");
        QCOMPARE(::control<LineEdit>(d.window.get(), "edtBIC")->text(), QString("BUINBGSF"));
        QCOMPARE(::control<LineEdit>(d.window.get(), "edtBank")->text(), QString("x"));
    }

    // The picker opens with the name typed so far; the picked client replaces every
    // field, and the receiver stays the picked one although setting the face copies it.
    void pickerKeysFillTheClient_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addRow("F4") << int(Qt::Key_F4) << int(Qt::NoModifier);
        QTest::addRow("Shift+F4") << int(Qt::Key_F4) << int(Qt::ShiftModifier);
        QTest::addRow("Ctrl+Enter") << int(Qt::Key_Return) << int(Qt::ControlModifier);
    }
    void pickerKeysFillTheClient()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        // Of the two clients, only the first name matches "алфа" when case is ignored.
        Desk d({"121212121^BG121212121^Алфа ООД^София^Иван^Петър", "200000002^ ^Бета ЕООД^Варна^Мария^Мария"});
        ::control<LineEdit>(d.window.get(), "edtClientEIK")->setText("123456786");
        ::control<LineEdit>(d.window.get(), "edtClientFace")->setText("Стар");
        d.typeInto(::control<LineEdit>(d.window.get(), "edtClientName"), "алфа");
        QString filter;
        int listed = -1;
        // keyClick below blocks while the modal popup runs its own loop. This zero-delay timer
        // fires inside that loop, records the search text and row count, and clicks the first row.
        QTimer::singleShot(0, [&] {
            auto *p = qobject_cast<TfrmClientsPopup *>(QApplication::activeModalWidget());
            if (!p)
                return;
            filter = p->edtSearch->text();
            listed = p->lvClients->topLevelItemCount();
            QTreeWidgetItem *item = p->lvClients->topLevelItem(0);
            QTest::mouseClick(p->lvClients->viewport(), Qt::LeftButton, {},
                              p->lvClients->visualItemRect(item).center());
        });
        // If no popup picks a row, any modal window is closed after 5 s. The test then fails on
        // the values below instead of hanging.
        QTimer::singleShot(5000, [] {
            if (QWidget *m = QApplication::activeModalWidget())
                m->close();
        });
        QTest::keyClick(::control<LineEdit>(d.window.get(), "edtClientName"), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(filter, QString("алфа"));
        QCOMPARE(listed, 1);
        QCOMPARE(::control<LineEdit>(d.window.get(), "edtClientEIK")->text(), QString("121212121"));
        QCOMPARE(::control<LineEdit>(d.window.get(), "edtClientDDS")->text(), QString("BG121212121"));
        QCOMPARE(::control<LineEdit>(d.window.get(), "edtClientName")->text(), QString("Алфа ООД"));
        QCOMPARE(::control<MemoEdit>(d.window.get(), "memClientAddress")->toPlainText(), QString("София"));
        QCOMPARE(::control<LineEdit>(d.window.get(), "edtClientFace")->text(), QString("Иван"));
        // The receiver stays Петър even though setting the face to Иван copies it.
        QCOMPARE(::control<LineEdit>(d.window.get(), "edtReceiver")->text(), QString("Петър"));
    }

    void enterMovesToTheNextField()
    {
        Desk d;
        ::control<LineEdit>(d.window.get(), "edtClientEIK")->setFocus();
        QTest::keyClick(::control<LineEdit>(d.window.get(), "edtClientEIK"), Qt::Key_Return);
        QVERIFY(!::control<LineEdit>(d.window.get(), "edtClientEIK")->hasFocus());
        QWidget *next = QApplication::focusWidget();
        // Shift+Return from the next field moves the focus back to the identifier.
        QTest::keyClick(next, Qt::Key_Return, Qt::ShiftModifier);
        QVERIFY(::control<LineEdit>(d.window.get(), "edtClientEIK")->hasFocus());
        ::control<MemoEdit>(d.window.get(), "memClientAddress")->setFocus();
        QTest::keyClick(::control<MemoEdit>(d.window.get(), "memClientAddress"), Qt::Key_Return);
        // Return in the address memo inserts no line break; it moves the focus on instead.
        QCOMPARE(::control<MemoEdit>(d.window.get(), "memClientAddress")->toPlainText(), QString());
        QVERIFY(!::control<MemoEdit>(d.window.get(), "memClientAddress")->hasFocus());
    }

    // Tab into the identifier leaves its text unselected, so the next key does not wipe
    // it; the fields after it keep Qt's select-all.
    void tabIntoIdentifierSelectsNothing()
    {
        Desk d;
        ::control<LineEdit>(d.window.get(), "edtClientEIK")->setText("121212121");
        ::control<LineEdit>(d.window.get(), "edtClientDDS")->setText("BG121212121");
        ::control<LineEdit>(d.window.get(), "edtClientEIK")->setFocus();
        // Backtab leaves the field and Tab returns to it, so it is entered by Tab.
        QTest::keyClick(::control<LineEdit>(d.window.get(), "edtClientEIK"), Qt::Key_Backtab);
        QVERIFY(!::control<LineEdit>(d.window.get(), "edtClientEIK")->hasFocus());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY(::control<LineEdit>(d.window.get(), "edtClientEIK")->hasFocus());
        QVERIFY(!::control<LineEdit>(d.window.get(), "edtClientEIK")->hasSelectedText());
        QTest::keyClick(::control<LineEdit>(d.window.get(), "edtClientEIK"), Qt::Key_5);
        // The typed 5 is added after the digits instead of replacing them.
        QVERIFY(::control<LineEdit>(d.window.get(), "edtClientEIK")->text().startsWith("121212121"));
        // The next field still selects its text when entered by Tab.
        QTest::keyClick(::control<LineEdit>(d.window.get(), "edtClientEIK"), Qt::Key_Tab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        // Two Tabs after the identifier reach the VAT field in the tab order.
        QVERIFY(::control<LineEdit>(d.window.get(), "edtClientDDS")->hasFocus());
        QCOMPARE(::control<LineEdit>(d.window.get(), "edtClientDDS")->selectedText(), ::control<LineEdit>(d.window.get(), "edtClientDDS")->text());
    }

    // The two pictures and the tick box of the block say what they do.
    void hintsOfTheBlock_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("hint");
        QTest::addRow("fill VAT number") << "cbFillDDS" << "Автоматично запълване на ИН по ДДС";
        QTest::addRow("send to the register") << "imgAddRegister" << "Изпращане към фирмен регистър";
    }
    void hintsOfTheBlock()
    {
        // This local named control hides the helper of the same name, which is why the helper is
        // called as ::control.
        QFETCH(QString, control);
        QFETCH(QString, hint);
        Desk d;
        QWidget *c = d->findChild<QWidget *>(control);
        QVERIFY(c);
        QCOMPARE(c->toolTip(), hint);
        ::control<QAction>(d.window.get(), "miLanguageEN")->trigger(); // the hints have no English text of their own
        QCOMPARE(c->toolTip(), hint);
    }
};

QTEST_MAIN(TestClientBlock)
#include "test_clientblock.moc"
