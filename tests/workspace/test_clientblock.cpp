#include "foundation/options.h"
#include "support/recordingsink.h"
#include "support/tempdatafolder.h"
#include "support/testcipher.h"
#include "support/testlocale.h"
#include "document/cipher.h"
#include "workspace/frmclientspopup.h"
#include "workspace/frmdocument.h"
#include <QtTest>

static QByteArray registerLine(const QByteArray &eik, const QString &record)
{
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
        if (!clients.isEmpty())
            folder.write("my_clients.txt", "\xEF\xBB\xBF" + list);
        if (!registerLines.isEmpty())
            folder.write("brisol.dat", registerLines.join("\r\n") + "\r\n");
        window.reset(new TfrmDocument);
        window->show();
        window->activateWindow();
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
        Desk d({"121212121^BG 121212121^Фирма ООД^София, ул. Роза 1^Иван Петров^"});
        d.typeInto(d->edtClientEIK, "121 212-121");
        QCOMPARE(d->edtClientEIK->text(), QString("121212121"));
        QCOMPARE(d->edtClientEIK->cursorPosition(), 9);
        QVERIFY(d->imgCheckEIK->isVisible());
        QCOMPARE(d->imgCheckEIK->toolTip(), QString("Въведеният ЕИК е валиден!"));
        QCOMPARE(d->edtClientName->text(), QString("Фирма ООД"));
        QCOMPARE(d->memClientAddress->toPlainText(), QString("София, ул. Роза 1"));
        QVERIFY(d->cbFillDDS->isChecked());
        QCOMPARE(d->edtClientDDS->text(), QString("BG 121212121"));
        QCOMPARE(d->edtClientFace->text(), QString("Иван Петров"));
        QCOMPARE(d->edtReceiver->text(), QString("Иван Петров"));

        // A hyphen typed inside the identifier goes; the caret stays after the same digits.
        d->edtClientEIK->setFocus();
        d->edtClientEIK->setCursorPosition(3);
        QTest::keyClick(d->edtClientEIK, Qt::Key_Minus);
        QCOMPARE(d->edtClientEIK->text(), QString("121212121"));
        QCOMPARE(d->edtClientEIK->cursorPosition(), 3);
    }

    void clientLineEdgeCases_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("ticked");
        QTest::addColumn<QString>("vat");
        QTest::addColumn<QString>("face");
        QTest::addColumn<QString>("receiver");
        QTest::addColumn<bool>("faceFocused");
        QTest::addRow("VAT stored as a blank") << "121212121^ ^Ф^А^Лице^Получател" << false << " " << "Лице" << "Получател" << false;
        QTest::addRow("no face field") << "121212121^ ^Ф^А" << false << " " << " " << " " << false;
        QTest::addRow("empty face takes the focus") << "121212121^BG1^Ф^А^^" << true << "BG1" << "" << "" << true;
    }
    void clientLineEdgeCases()
    {
        QFETCH(QString, line);
        Desk d({line});
        d.typeInto(d->edtClientEIK, "121212121");
        QTEST(d->cbFillDDS->isChecked(), "ticked");
        QTEST(d->edtClientDDS->text(), "vat");
        QTEST(d->edtClientFace->text(), "face");
        QTEST(d->edtReceiver->text(), "receiver");
        QTEST(d->edtClientFace->hasFocus(), "faceFocused");
    }

    // An identifier the client list does not know is looked up in the register by its
    // field: the line of a 13-digit branch that begins with the same digits does not count.
    void unknownIdentifierFillsFromRegister()
    {
        Desk d({"121212121^ ^Друга^^^"},
               {registerLine("2000000020001", "Клон^Бургас^^^^"),
                registerLine("200000002", "Фирма ЕООД^София^ул. Роза 1^BG200000002^Мария^")});
        d.typeInto(d->edtClientEIK, "200000002");
        QCOMPARE(d->edtClientName->text(), QString("Фирма ЕООД"));
        QCOMPARE(d->memClientAddress->toPlainText(), QString("София, ул. Роза 1"));
        QVERIFY(d->cbFillDDS->isChecked());
        QCOMPARE(d->edtClientDDS->text(), QString("BG200000002"));
        QCOMPARE(d->edtClientFace->text(), QString("Мария"));
        QCOMPARE(d->edtReceiver->text(), QString("Мария"));
    }

    void registerRecordEdgeCases()
    {
        Desk d({}, {registerLine("300000003", "Фирма^Пловдив^^^^Получател")});
        d.typeInto(d->edtClientEIK, "300000003");
        QCOMPARE(d->memClientAddress->toPlainText(), QString("Пловдив, "));
        QVERIFY(!d->cbFillDDS->isChecked());
        QCOMPARE(d->edtClientDDS->text(), QString());
        QCOMPARE(d->edtReceiver->text(), QString("Получател"));
        QVERIFY(d->edtClientFace->hasFocus());
    }

    void damagedRegisterLineFillsNothing()
    {
        Desk d({}, {"300000003^@@not base64@@", registerLine("123456786", "Ф^А") + "^extra"});
        for (const char *eik : {"300000003", "123456786"}) {
            d->edtClientEIK->clear();
            d.typeInto(d->edtClientEIK, eik);
            QCOMPARE(d->edtClientName->text(), QString());
        }
        QVERIFY(d.sink.messages.isEmpty());
    }

    void invalidIdentifierShowsRedTickAndFillsNothing()
    {
        Desk d({"121212120^ ^Ф^А^Л^П"});
        d.typeInto(d->edtClientEIK, "121212121");
        d->edtClientEIK->setCursorPosition(9);
        QTest::keyClick(d->edtClientEIK, Qt::Key_Backspace);
        QTest::keyClicks(d->edtClientEIK, "0");
        QCOMPARE(d->edtClientEIK->text(), QString("121212120"));
        QVERIFY(d->imgCheckEIK->isVisible());
        QCOMPARE(d->imgCheckEIK->toolTip(),
                 QString("Въведеният ЕИК е невалиден! Моля въведете валиден ЕИК (ЕГН) или заместете с 000000000."));
        QCOMPARE(d->edtClientName->text(), QString());
    }

    void typedTextIsCutButProgramTextIsNot()
    {
        Desk d;
        d.typeInto(d->edtClientEIK, "1234567890123456789");
        QCOMPARE(d->edtClientEIK->text(), QString("123456789012345"));
        d.typeInto(d->edtClientDDS, "bg 1234567890123456789");
        QCOMPARE(d->edtClientDDS->text(), QString("BG12345678901234"));
        d->edtClientName->setFocus();
        d->edtClientDDS->setText("BG 123-456");
        QCOMPARE(d->edtClientDDS->text(), QString("BG 123-456"));
    }

    void clearingIdentifierUnticksAndEmptiesVat()
    {
        Desk d;
        d->edtClientEIK->setText("121212121");
        d->cbFillDDS->setChecked(true);
        QCOMPARE(d->edtClientDDS->text(), QString("BG121212121"));
        d->edtClientEIK->clear();
        QVERIFY(!d->cbFillDDS->isChecked());
        QCOMPARE(d->edtClientDDS->text(), QString());
        QVERIFY(!d->imgCheckEIK->isVisible());

        d->edtClientEIK->setText("121212121");
        d->edtClientDDS->setText("BG999");
        d->edtClientEIK->clear();
        QCOMPARE(d->edtClientDDS->text(), QString("BG999"));
    }

    void clearImageEmptiesTheClient()
    {
        Desk d({"121212121^BG121212121^Ф^А^Л^П"});
        d.typeInto(d->edtClientEIK, "121212121");
        d->imgAddToRegisterOK->show();
        d->imgAddRegister->hide();
        QTest::mouseClick(d->imgClear, Qt::LeftButton);
        for (QLineEdit *e : {d->edtClientEIK, d->edtClientName, d->edtClientDDS, d->edtClientFace, d->edtReceiver})
            QCOMPARE(e->text(), QString());
        QCOMPARE(d->memClientAddress->toPlainText(), QString());
        QVERIFY(!d->cbFillDDS->isChecked());
        QVERIFY(!d->imgCheckEIK->isVisible());
        QVERIFY(!d->imgAddToRegisterOK->isVisible());
        QVERIFY(d->edtClientEIK->hasFocus());
    }

    void ibanGivesBic_data()
    {
        QTest::addColumn<QString>("iban");
        QTest::addColumn<QString>("normal");
        QTest::addColumn<QString>("bic");
        QTest::addRow("typed with blanks, lower case") << " bg80 stsa 9300 0012 3456 78\t" << "BG80STSA93000012345678" << "STSABGSF";
        QTest::addRow("unknown bank code") << "BG80XXXX93000012345678" << "BG80XXXX93000012345678" << "";
        QTest::addRow("shorter than the bank code") << "BG80ST" << "BG80ST" << "";
    }
    void ibanGivesBic()
    {
        QFETCH(QString, iban);
        Desk d;
        d->edtBIC->setText("OLDBIC");
        d->edtIBAN->setFocus();
        d->edtIBAN->setText(iban);
        QTEST(d->edtIBAN->text(), "normal");
        QTEST(d->edtBIC->text(), "bic");
    }

    void bankNameChangeRederivesBic()
    {
        Desk d;
        d->edtIBAN->setText("BG80BUIN93000012345678");
        d->edtBIC->setText("typed");
        d.typeInto(d->edtBank, "x");
        QCOMPARE(d->edtBIC->text(), QString("BUINBGSF"));
        QCOMPARE(d->edtBank->text(), QString("x"));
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
        Desk d({"121212121^BG121212121^Алфа ООД^София^Иван^Петър", "200000002^ ^Бета ЕООД^Варна^Мария^Мария"});
        d->edtClientEIK->setText("123456786");
        d->edtClientFace->setText("Стар");
        d.typeInto(d->edtClientName, "алфа");
        QString filter;
        int listed = -1;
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
        QTimer::singleShot(5000, [] {
            if (QWidget *m = QApplication::activeModalWidget())
                m->close();
        });
        QTest::keyClick(d->edtClientName, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(filter, QString("алфа"));
        QCOMPARE(listed, 1);
        QCOMPARE(d->edtClientEIK->text(), QString("121212121"));
        QCOMPARE(d->edtClientDDS->text(), QString("BG121212121"));
        QCOMPARE(d->edtClientName->text(), QString("Алфа ООД"));
        QCOMPARE(d->memClientAddress->toPlainText(), QString("София"));
        QCOMPARE(d->edtClientFace->text(), QString("Иван"));
        QCOMPARE(d->edtReceiver->text(), QString("Петър"));
    }

    void enterMovesToTheNextField()
    {
        Desk d;
        d->edtClientEIK->setFocus();
        QTest::keyClick(d->edtClientEIK, Qt::Key_Return);
        QVERIFY(!d->edtClientEIK->hasFocus());
        QWidget *next = QApplication::focusWidget();
        QTest::keyClick(next, Qt::Key_Return, Qt::ShiftModifier);
        QVERIFY(d->edtClientEIK->hasFocus());
        d->memClientAddress->setFocus();
        QTest::keyClick(d->memClientAddress, Qt::Key_Return);
        QCOMPARE(d->memClientAddress->toPlainText(), QString());
        QVERIFY(!d->memClientAddress->hasFocus());
    }

    // Tab into the identifier leaves its text unselected, so the next key does not wipe
    // it; the fields after it keep Qt's select-all.
    void tabIntoIdentifierSelectsNothing()
    {
        Desk d;
        d->edtClientEIK->setText("121212121");
        d->edtClientDDS->setText("BG121212121");
        d->edtClientEIK->setFocus();
        QTest::keyClick(d->edtClientEIK, Qt::Key_Backtab);
        QVERIFY(!d->edtClientEIK->hasFocus());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY(d->edtClientEIK->hasFocus());
        QVERIFY(!d->edtClientEIK->hasSelectedText());
        QTest::keyClick(d->edtClientEIK, Qt::Key_5);
        QVERIFY(d->edtClientEIK->text().startsWith("121212121"));
        // The next field still selects its text when entered by Tab.
        QTest::keyClick(d->edtClientEIK, Qt::Key_Tab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY(d->edtClientDDS->hasFocus());
        QCOMPARE(d->edtClientDDS->selectedText(), d->edtClientDDS->text());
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
        QFETCH(QString, control);
        QFETCH(QString, hint);
        Desk d;
        QWidget *c = d->findChild<QWidget *>(control);
        QVERIFY(c);
        QCOMPARE(c->toolTip(), hint);
        d->miLanguageEN->trigger(); // the hints have no English text of their own
        QCOMPARE(c->toolTip(), hint);
    }
};

QTEST_MAIN(TestClientBlock)
#include "test_clientblock.moc"
