/*
 * Tests the modal message window TfrmSysMessage and ShowSysMessage. The checks cover its fixed
 * size and layout, its widget names and title, that both Enter and Esc accept it, and that each
 * ShowSysMessage call shows its own window. A polling DialogCloser stands in for the user. It
 * closes each new modal window with a key press and records its label text, so blocking calls
 * return without anyone at the keyboard.
 */
#include "foundation/messages.h"
#include "foundation/sysmessage.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

namespace {
// Closes every modal message window that appears, with the given key, and records the
// texts it showed.
class DialogCloser : public QObject {
public:
    // Polling is needed because exec() blocks the test. The timer still fires inside the modal
    // window's nested event loop.
    explicit DialogCloser(Qt::Key key) : m_key(key)
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            auto *dlg = qobject_cast<TfrmSysMessage *>(QApplication::activeModalWidget());
            // Skips a window already handled, so one that is still closing is not pressed twice.
            // The QPointer becomes null if that window is deleted.
            if (!dlg || dlg == m_last)
                return;
            m_last = dlg;
            texts << dlg->findChild<QLabel *>(QStringLiteral("lblMessage"))->text();
            QTest::keyClick(dlg, m_key);
        });
        m_timer.start(10);
    }
    QStringList texts;

private:
    Qt::Key m_key;
    QTimer m_timer;
    QPointer<QWidget> m_last;
};
} // namespace

class TestSysMessage : public QObject {
    Q_OBJECT
private slots:
    // The window title checked in layoutAndNames is expected to equal this application display
    // name.
    void initTestCase() { QGuiApplication::setApplicationDisplayName(QStringLiteral("Зентавор")); }
    void layoutAndNames();
    void closesWithEnterOrEsc_data();
    void closesWithEnterOrEsc();
    void eachMessageWaitsForItsOwnOk();
};

void TestSysMessage::layoutAndNames()
{
    TfrmSysMessage dlg;
    dlg.setText(QStringLiteral("ред 1\nред 2"));
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Зентавор"));
    QCOMPARE(dlg.size(), QSize(479, 165));
    auto *label = dlg.findChild<QLabel *>(QStringLiteral("lblMessage"));
    QVERIFY(label);
    QCOMPARE(label->geometry(), QRect(16, 20, 433, 100));
    QVERIFY(label->wordWrap());
    QCOMPARE(label->alignment(), Qt::AlignCenter);
    QCOMPARE(label->text(), QStringLiteral("ред 1\nред 2"));
    auto *ok = dlg.findChild<QPushButton *>(QStringLiteral("btnOk"));
    QVERIFY(ok);
    QCOMPARE(ok->text(), QStringLiteral("ОК"));
    QCOMPARE(ok->geometry(), QRect(200, 128, 75, 25));
    // The OK button is the default button, which is how Enter reaches it.
    QVERIFY(ok->isDefault());
    QVERIFY(dlg.findChild<QWidget *>(QStringLiteral("spSkinBevel1")));
    // No close or system buttons in the title bar.
    QVERIFY(!(dlg.windowFlags() & Qt::WindowCloseButtonHint));
    QVERIFY(!(dlg.windowFlags() & Qt::WindowSystemMenuHint));
}

void TestSysMessage::closesWithEnterOrEsc_data()
{
    QTest::addColumn<int>("key");
    QTest::addRow("Enter") << int(Qt::Key_Return);
    QTest::addRow("Esc") << int(Qt::Key_Escape);
}

void TestSysMessage::closesWithEnterOrEsc()
{
    QFETCH(int, key);
    DialogCloser closer(static_cast<Qt::Key>(key));
    TfrmSysMessage dlg;
    dlg.setText(QStringLiteral("текст"));
    // Both keys must end in Accepted, so Esc does not count as a rejection here.
    QCOMPARE(dlg.exec(), int(QDialog::Accepted));
    QCOMPARE(closer.texts, QStringList{QStringLiteral("текст")});
}

void TestSysMessage::eachMessageWaitsForItsOwnOk()
{
    setMessageSink(nullptr); // the real dialogs
    DialogCloser closer(Qt::Key_Escape);
    ShowSysMessage(QStringLiteral("първо"));
    // ShowSysMessage returns only after its window has closed, so exactly one text has been
    // recorded by now.
    QCOMPARE(closer.texts, QStringList{QStringLiteral("първо")});
    ShowSysMessage(QStringLiteral("второ"));
    QCOMPARE(closer.texts, (QStringList{QStringLiteral("първо"), QStringLiteral("второ")}));
}

QTEST_MAIN(TestSysMessage)
#include "test_sysmessage.moc"
