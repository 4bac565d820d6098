#include "fiscal/fdeviceutils.h"
#include "fiscal/frmstorno.h"
#include "workspace/frmarticlerow.h"
#include "workspace/frmdocument.h"

#include "support/fakehttpserver.h"
#include "support/recordingsink.h"
#include "support/tempdatafolder.h"
#include "support/testlocale.h"
#include "support/controls.h"

#include <QComboBox>
#include <QtTest>

namespace {

const QByteArray Printers = R"({"dt123456":{"uri":"bg.dt.c.isl.com://COM6","serialNumber":"DT123456",)"
                            R"("fiscalMemorySerialNumber":"02123456","manufacturer":"Datecs","model":"DP-25",)"
                            R"("itemTextMaxLength":22,"commentTextMaxLength":40}})";
const QByteArray Ok = R"({"ok":true,"messages":[]})";

DocumentRow row(const QString &name, const QString &quantity, const QString &price)
{
    DocumentRow r;
    r.name = name;
    r.quantity = quantity;
    r.price = price;
    return r;
}

Document sale()
{
    Document d;
    d.kind = btInvoice;
    d.number = QStringLiteral("42");
    d.date = QStringLiteral("13.12.2026");
    d.vatRate = QStringLiteral("20");
    d.rows = {row(QStringLiteral("Bread"), QStringLiteral("2"), QStringLiteral("1,50")),
              row(QStringLiteral("Milk"), QStringLiteral("1"), QStringLiteral("2"))};
    return d;
}

} // namespace

class TestFiscalWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { pinBulgarianLocale(); }
    void init();
    void cleanup();

    void saleFromTheWindowIsPosted();
    void zeroTotalAsksForGoods();
    void emptyNameFocusesTheRowAndSendsNothing();
    void creditNoteAsksForTheReversedSale();
    void cancelledReversalSendsNothing();
    void deadServerKeepsTheButton();

private:
    TempDataFolder *m_folder = nullptr;
    RecordingMessageSink *m_sink = nullptr;
    FakeHttpServer *m_server = nullptr;
};

void TestFiscalWindow::init()
{
    m_folder = new TempDataFolder;
    m_sink = new RecordingMessageSink;
    m_server = new FakeHttpServer;
    m_server->on("GET", "/printers/", FakeHttpResponse::json(Printers));
    m_server->setDefault(FakeHttpResponse::json(Ok));
    CreateFiscalPrinter();
    FiscalPrinter->SetServerAddress(m_server->baseUrl() + QLatin1Char('/'));
}

void TestFiscalWindow::cleanup()
{
    setStornoDialogDriver({});
    FreeFiscalPrinter();
    delete m_server;
    delete m_sink;
    delete m_folder;
}

void TestFiscalWindow::saleFromTheWindowIsPosted()
{
    TfrmDocument w;
    w.setDocument(sale());
    QVERIFY(control<QPushButton>(&w, "btnFDevice")->isEnabled());
    QTest::mouseClick(control<QPushButton>(&w, "btnFDevice"), Qt::LeftButton);

    QCOMPARE(m_server->requestCount(), 2);
    QCOMPARE(m_server->requests().at(0).path, QStringLiteral("/printers/"));
    const FakeHttpRequest post = m_server->requests().at(1);
    QCOMPARE(post.path, QStringLiteral("/printers/dt123456/receipt"));
    QCOMPARE(post.body, QByteArray(R"({"uniqueSaleNumber":"DT123456-0001-0000042","items":[)"
                                   R"({"text":"Bread","quantity":2,"taxGroup":2,"unitPrice":1.80},)"
                                   R"({"text":"Milk","quantity":1,"taxGroup":2,"unitPrice":2.40}],)"
                                   R"("payments":[{"amount":6.00,"paymentType":"cash"}]})"));
    QVERIFY(m_sink->messages.isEmpty());
    QVERIFY(!control<QPushButton>(&w, "btnFDevice")->isEnabled());
}

void TestFiscalWindow::zeroTotalAsksForGoods()
{
    TfrmDocument w;
    QTest::mouseClick(control<QPushButton>(&w, "btnFDevice"), Qt::LeftButton);
    QCOMPARE(m_sink->messages, QStringList{QStringLiteral("Моля въведете стока/услуга и ед. цена!")});
    QCOMPARE(m_server->requestCount(), 0);
    QVERIFY(control<QPushButton>(&w, "btnFDevice")->isEnabled());
}

void TestFiscalWindow::emptyNameFocusesTheRowAndSendsNothing()
{
    TfrmDocument w;
    w.show();
    QApplication::setActiveWindow(&w);
    Document d = sale();
    d.rows[1].name.clear();
    w.setDocument(d);
    QTest::mouseClick(control<QPushButton>(&w, "btnFDevice"), Qt::LeftButton);
    QCOMPARE(m_sink->messages, QStringList{QStringLiteral("Моля, въведете име на стока!")});
    QCOMPARE(QApplication::focusWidget(), rowFrames(&w).at(1)->memName);
    QCOMPARE(m_server->requestCount(), 1); // the device was asked for, nothing was posted
    QVERIFY(control<QPushButton>(&w, "btnFDevice")->isEnabled());
}

void TestFiscalWindow::creditNoteAsksForTheReversedSale()
{
    QString presetFM;
    setStornoDialogDriver([&](TfrmStorno &form) {
        presetFM = form.edtFMNumber->text();
        form.cbReason->setCurrentIndex(1);
        form.edtUNP->setText(QStringLiteral("DT123456-0001-0000007"));
        form.edtReceiptNum->setText(QStringLiteral("0000085"));
        form.edtReceiptDate->setText(QStringLiteral("01.12.2026"));
        form.edtReceiptTime->setText(QStringLiteral("135518"));
        form.accept();
        return form.result();
    });
    TfrmDocument w;
    Document d = sale();
    d.kind = btCredit;
    w.setDocument(d);
    QTest::mouseClick(control<QPushButton>(&w, "btnFDevice"), Qt::LeftButton);
    QCOMPARE(presetFM, QStringLiteral("02123456"));
    QCOMPARE(m_server->lastRequest().path, QStringLiteral("/printers/dt123456/reversalreceipt"));
    QVERIFY2(m_server->lastRequest().body.startsWith(
                 R"({"uniqueSaleNumber":"DT123456-0001-0000007","receiptNumber":"85","receiptDateTime":"2026-12-01T13:55:18.000Z",)"
                 R"("fiscalMemorySerialNumber":"02123456","reason":"refund","items":[{"text":"Bread")"),
             m_server->lastRequest().body);
    QVERIFY(!control<QPushButton>(&w, "btnFDevice")->isEnabled());
}

void TestFiscalWindow::cancelledReversalSendsNothing()
{
    setStornoDialogDriver([](TfrmStorno &form) {
        form.reject();
        return form.result();
    });
    TfrmDocument w;
    Document d = sale();
    d.kind = btCredit;
    w.setDocument(d);
    QTest::mouseClick(control<QPushButton>(&w, "btnFDevice"), Qt::LeftButton);
    QCOMPARE(m_server->requestCount(), 1);
    QVERIFY(control<QPushButton>(&w, "btnFDevice")->isEnabled());
    QVERIFY(m_sink->messages.isEmpty());
}

void TestFiscalWindow::deadServerKeepsTheButton()
{
    m_server->close();
    TfrmDocument w;
    w.setDocument(sale());
    QTest::mouseClick(control<QPushButton>(&w, "btnFDevice"), Qt::LeftButton);
    QCOMPARE(m_sink->messages, QStringList{ServiceDownMessage(false)});
    QVERIFY(control<QPushButton>(&w, "btnFDevice")->isEnabled());
}

QTEST_MAIN(TestFiscalWindow)
#include "test_fiscalwindow.moc"
