// A change of the print currency, the print mode, the primary currency or the interface
// language in the middle of a filled document: afterwards the window shows exactly what a
// fresh start in the new state shows for the same document typed anew, and no price, unit
// or typed text changed except by the conversion the change asks for. A few documents go
// on to the PDF file.
#include "workspace/frmdocument.h"

#include "foundation/options.h"
#include "printing/docprint.h"
#include "printing/printcommands.h"
#include "support/controls.h"
#include "support/externaltool.h"
#include "support/recordinglauncher.h"
#include "support/recordingsink.h"
#include "support/tempdatafolder.h"
#include "support/testlocale.h"
#include "workspace/frmarticlerow.h"

#include <QtTest>
#include <map>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

QString U(const char *s) { return QString::fromUtf8(s); }

// The settings of the office: the test fixture with some of its values replaced.
QByteArray settingsWith(const QList<std::pair<const char *, const char *>> &replace, const char *extra = "")
{
    QFile f(QStringLiteral(ZENTAVOR_TEST_DATA "/settings/minimal.json"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QByteArray doc = f.readAll();
    for (const auto &[from, to] : replace) {
        const QByteArray before = QByteArray(from);
        if (!doc.contains(before))
            qFatal("fixture lacks %s", from);
        doc.replace(before, QByteArray(to));
    }
    // Exchange rates (the lev value of one unit) go into "settings".
    doc.replace("\"settings\": {", QByteArray("\"settings\": {\n    \"fixing_1\": \"1,95583\",\n"
                                              "    \"fixing_2\": \"1,75\",") + extra);
    return doc;
}

// The settings of a variant: the currency ("lev", "euro", "dollar"), then what differs
// from the fixture, each after a comma.
QByteArray settingsOf(const QString &variant)
{
    const QStringList parts = variant.split(u", "_s);
    QList<std::pair<const char *, const char *>> replace;
    QByteArray extra;
    const QString currency = parts.first();
    if (currency == "euro")
        replace.append(std::pair{"\"currency\": \"0\"", "\"currency\": \"1\""});
    else if (currency == "dollar")
        replace.append(std::pair{"\"currency\": \"0\"", "\"currency\": \"2\""});
    else if (currency != "lev")
        qFatal("no settings currency %s", qPrintable(currency));
    for (const QString &part : parts.mid(1)) {
        if (part == "English") {
            replace.append(std::pair{"\"system_language\": \"1\"", "\"system_language\": \"0\""});
        } else if (part == "no English bank") {
            replace.append(std::pair{"\"iban_english\": \"BG80BNBG96611020345678\"", "\"iban_english\": \"\""});
            replace.append(std::pair{"\"bank_english\": \"BNB\"", "\"bank_english\": \"\""});
            replace.append(std::pair{"\"bic_english\": \"BNBGBGSD\"", "\"bic_english\": \"\""});
            replace.append(std::pair{"\"place_english\": \"Sofia\"", "\"place_english\": \"\""});
        } else if (part == "cash") {
            replace.append(std::pair{"\"payment_method\": \"1\"", "\"payment_method\": \"0\""});
        } else if (part == "proforma") {
            replace.append(std::pair{"\"doc_type\": \"0\"", "\"doc_type\": \"3\""});
        } else if (part == "quantity digits 0") {
            replace.append(std::pair{"\"quantity_digits\": \"2\"", "\"quantity_digits\": \"0\""});
        } else if (part == "price digits 3") {
            replace.append(std::pair{"\"price_digits\": 2", "\"price_digits\": 3"});
        } else if (part == "row total digits 3") {
            extra += "\n    \"row_total_digits\": \"3\",";
        } else if (part == "prices with VAT") {
            extra += "\n    \"prices_with_vat\": \"1\",";
        } else if (part == "print mode leva/euro") {
            extra += "\n    \"print_mode\": \"1\",";
        } else if (part == "print mode euro/leva") {
            extra += "\n    \"print_mode\": \"2\",";
        } else if (part == "print mode English") {
            extra += "\n    \"print_mode\": \"3\",";
        } else if (part == "one PDF") {
            extra += "\n    \"print_original_copy_pdf\": \"1\",";
        } else if (part == "archive") {
            // Issued documents go to the monthly archive; the client is not checked.
            extra += "\n    \"save_to_txt_file\": \"1\",\n    \"check_client\": \"0\",\n"
                     "    \"check_client_number\": \"0\",";
        } else {
            qFatal("no settings variant %s", qPrintable(variant));
        }
    }
    return settingsWith(replace, extra.constData());
}

struct TypedRow {
    QString name;
    QString quantity;
    int unit; // 70 pieces, 290 kg (both tables); 162 words, 507 portion, 572 stack (Bulgarian only)
    QString price;
};

struct TypedDocument {
    int kind;
    int method; // -1: the kind's own
    QList<TypedRow> rows;
    QString note;
};

TypedDocument docOf(const QString &name)
{
    if (name == "invoice by bank transfer")
        return {0, 1,
                {{U("Консултация"), "2", 70, "10,00"}, {U("Превод"), "3", 162, "2,50"},
                 {U("Брашно"), "1,5", 290, "4,00"}},
                U("Благодарим!")};
    if (name == "credit note in cash")
        return {1, 0, {{U("Връщане на обяд"), "1", 507, "12,00"}}, U("Частично връщане")};
    if (name == "proforma")
        return {3, -1, {{U("Аванс"), "1", 70, "100,00"}}, QString()};
    if (name == "receipt")
        return {4, -1, {{U("Сървър"), "2", 572, "5,00"}}, QString()};
    qFatal("no document %s", qPrintable(name));
    return {};
}

const QStringList Documents{"invoice by bank transfer", "credit note in cash", "proforma", "receipt"};

// Types a document as a user does: kind and payment method from their boxes, then the
// rows. A unit the interface's list offers is picked from it; one it lacks is given as
// a catalogue article gives it.
void type(TfrmDocument &w, const TypedDocument &d, const std::map<QString, QString> &prices)
{
    auto *kind = control<QComboBox>(&w, "cbDocKind");
    kind->setCurrentIndex(d.kind);
    emit kind->activated(d.kind);
    if (d.method >= 0) {
        auto *method = control<QComboBox>(&w, "cbPaymentMethod");
        method->setCurrentIndex(d.method);
        emit method->activated(d.method);
    }
    control<MemoEdit>(&w, "memPaymentNote")->setPlainText(d.note);
    if (d.rows.size() > 1)
        w.AddRows(int(d.rows.size()) - 1);
    const QList<TfrmArticleRowBrisol *> rows = rowFrames(&w);
    QCOMPARE(rows.size(), d.rows.size());
    for (int i = 0; i < d.rows.size(); ++i) {
        const TypedRow &r = d.rows[i];
        TfrmArticleRowBrisol *row = rows[i];
        row->memName->setPlainText(r.name);
        row->edtQuantity->setText(r.quantity);
        const int offered = row->cbMeasures->findData(r.unit);
        if (offered >= 0)
            row->cbMeasures->setCurrentIndex(offered);
        else
            row->selectMeasure(r.unit);
        const auto quantity = prices.find(r.quantity);
        if (quantity != prices.end())
            row->edtQuantity->setText(quantity->second);
        const auto price = prices.find(r.price);
        row->edtPrice->setText(price == prices.end() ? r.price : price->second);
    }
}

// What the window shows, by object name: the texts and visibility of the header, the
// payment block, the totals and the status bar, and every row's values.
using Shown = std::map<QString, QString>;

Shown shown(const TfrmDocument &w)
{
    Shown s;
    auto visibility = [&w](const QWidget *c) { return c->isVisibleTo(&w) ? QString() : u" (hidden)"_s; };
    for (const char *name : {"btnPrint", "btnPrintCopy", "btnPDF", "btnPDFCopy"}) {
        const auto *b = control<QPushButton>(&w, name);
        s[QLatin1String(name)] = b->text() + u" / "_s + b->toolTip() + visibility(b);
    }
    for (const char *name : {"lblProInvoice", "lblDate", "lblBankAccount", "lblSumValue", "lblDDSValue", "lblAllValue",
                             "lblSumValueCurrency", "lblDDSValueCurrency", "lblAllValueCurrency", "lblFixing",
                             "Label1", "StatusBar1Panel0", "StatusBar1Panel1", "StatusBar1Panel2"}) {
        // A hidden caption is never seen nor printed: only that it is hidden counts.
        const auto *l = control<QLabel>(&w, name);
        s[QLatin1String(name)] = l->isVisibleTo(&w) ? l->text() : visibility(l);
    }
    for (const char *name : {"edtDocNumber", "edtPlace", "edtIBAN", "edtBank", "edtBIC", "edtFixing"}) {
        const auto *e = control<LineEdit>(&w, name);
        s[QLatin1String(name)] = e->text() + visibility(e);
    }
    for (const char *name : {"cbDocKind", "cbPaymentMethod", "cbPaymentUntil", "cbPrintCurrency"}) {
        const auto *c = control<QComboBox>(&w, name);
        s[QLatin1String(name)] = c->currentText() + visibility(c);
    }
    s[u"memPaymentNote"_s] = control<MemoEdit>(&w, "memPaymentNote")->toPlainText();
    s[u"btnFDevice"_s] = visibility(control<QPushButton>(&w, "btnFDevice"));
    const QList<TfrmArticleRowBrisol *> rows = rowFrames(&w);
    for (int i = 0; i < rows.size(); ++i) {
        const TfrmArticleRowBrisol *r = rows[i];
        s[u"row %1"_s.arg(i + 1)] = QStringList{r->memName->toPlainText(), r->edtQuantity->text(),
                                                r->cbMeasures->currentText(), QString::number(r->selectedMeasureID()),
                                                r->edtPrice->text(), r->lblPriceCurrency->text(), r->lblSum->text()}
                                        .join(u" | "_s);
    }
    return s;
}

// The two states side by side, line by line, where they differ.
QString differences(const Shown &after, const Shown &fresh)
{
    QStringList out;
    std::map<QString, QString> all = after;
    all.insert(fresh.begin(), fresh.end());
    for (const auto &[key, unused] : all) {
        const auto a = after.find(key);
        const auto f = fresh.find(key);
        const QString av = a == after.end() ? u"<none>"_s : a->second;
        const QString fv = f == fresh.end() ? u"<none>"_s : f->second;
        if (av != fv)
            out << u"%1: after the change \"%2\", fresh start \"%3\""_s.arg(key, av, fv);
    }
    return out.join(u'\n');
}

// Picks a menu item as a user does: each submenu on the way opens (and ticks the values
// in effect) before the item is clicked.
void pick(TfrmDocument &w, const char *name)
{
    QAction *item = control<QAction>(&w, name);
    QList<QMenu *> path;
    for (QObject *p = item->parent(); p; p = p->parent())
        if (auto *menu = qobject_cast<QMenu *>(p))
            path.prepend(menu);
    for (QMenu *menu : std::as_const(path))
        emit menu->aboutToShow();
    item->trigger();
}

// A change: a menu item, a print currency chosen in the box (not stored: a fresh start
// chooses it too before the document is typed), or the settings file replaced by another
// variant and read again from the warning panel. A reload that changes the primary kind
// takes the open document to that kind (with the kind's own payment method).
struct Change {
    const char *item = nullptr;
    int box = -1;
    QString reload;
    int kind = -1;
};

Change changeOf(const QString &name)
{
    if (name.startsWith(u"reload: "_s)) {
        Change c;
        c.reload = name.mid(8);
        if (c.reload.split(u", "_s).contains(u"proforma"_s))
            c.kind = 3;
        return c;
    }
    // Menu items and print currencies chosen in the box.
    static const std::map<QString, std::pair<const char *, int>> changes{
        {"language: English", {"miLanguageEN", -1}},
        {"language: Bulgarian", {"miLanguageBG", -1}},
        {"print mode: single currency", {"miPrintMode0", -1}},
        {"print mode: leva/euro", {"miPrintMode1", -1}},
        {"print mode: euro/leva", {"miPrintMode2", -1}},
        {"print mode: English", {"miPrintMode3", -1}},
        {"primary currency: lev", {"BGN1", -1}},
        {"primary currency: euro", {"EUR1", -1}},
        {"original and copy in one PDF file", {"miOriginalCopyBothPDF", -1}},
        {"box: lev", {nullptr, 0}},
        {"box: euro", {nullptr, 1}},
    };
    const auto it = changes.find(name);
    if (it == changes.end())
        qFatal("no change %s", qPrintable(name));
    Change c;
    c.item = it->second.first;
    c.box = it->second.second;
    return c;
}

// The prices the rows hold after each conversion, as a person reads them.
const std::map<QString, QString> Unchanged;
const std::map<QString, QString> EuroToLev{{"10,00", "19,56"}, {"2,50", "4,89"}, {"4,00", "7,82"},
                                           {"12,00", "23,47"}, {"100,00", "195,58"}, {"5,00", "9,78"}};
const std::map<QString, QString> LevToEuro{{"10,00", "5,11"}, {"2,50", "1,28"}, {"4,00", "2,05"},
                                           {"12,00", "6,14"}, {"100,00", "51,13"}, {"5,00", "2,56"}};
const std::map<QString, QString> DollarToLev{{"10,00", "17,50"}, {"2,50", "4,38"}, {"4,00", "7,00"},
                                             {"12,00", "21,00"}, {"100,00", "175,00"}, {"5,00", "8,75"}};

// Rows re-formatted with other digits, as a person reads them.
const std::map<QString, QString> QuantityDigits0{{"1,5", "2"}};
const std::map<QString, QString> PriceDigits3{{"10,00", "10,000"}, {"2,50", "2,500"}, {"4,00", "4,000"},
                                              {"12,00", "12,000"}, {"100,00", "100,000"}, {"5,00", "5,000"},
                                              {"1", "1,00"}, {"2", "2,00"}, {"3", "3,00"}, {"1,5", "1,50"}};
const std::map<QString, QString> RowTotalDigits3{{"1", "1,00"}, {"2", "2,00"}, {"3", "3,00"}, {"1,5", "1,50"}};

const std::map<QString, QString> &conversionOf(const QString &name)
{
    if (name == "none")
        return Unchanged;
    if (name == "quantity digits 0")
        return QuantityDigits0;
    if (name == "price digits 3")
        return PriceDigits3;
    if (name == "row total digits 3")
        return RowTotalDigits3;
    if (name == "euro to lev")
        return EuroToLev;
    if (name == "lev to euro")
        return LevToEuro;
    if (name == "dollar to lev")
        return DollarToLev;
    qFatal("no conversion %s", qPrintable(name));
    return Unchanged;
}

// Starts the program afresh over the folder, as after a restart.
std::unique_ptr<TfrmDocument> restart(const TempDataFolder &folder)
{
    ResetGlobals();
    SetDataFolder(folder.path());
    return std::make_unique<TfrmDocument>();
}

// Makes a change in the window as a user does.
void apply(TfrmDocument &w, const Change &c, const TempDataFolder &folder)
{
    if (c.item) {
        pick(w, c.item);
    } else if (!c.reload.isEmpty()) {
        QVERIFY(folder.write("settings.json", settingsOf(c.reload)));
        // The warning panel is there to click after a start without settings; the same
        // reading runs when the file was there already.
        auto *label = control<ClickableLabel>(&w, "Label1");
        if (label->isVisibleTo(&w))
            QTest::mouseClick(label, Qt::LeftButton);
        else
            w.Label1Click();
        QVERIFY(!control<QFrame>(&w, "pnlWarning")->isVisibleTo(&w));
    } else {
        control<QComboBox>(&w, "cbPrintCurrency")->setCurrentIndex(c.box);
    }
}

// Records what the PDF command would ask: the file goes where the test says.
class PdfTo : public ReportOutput {
public:
    explicit PdfTo(QString path) : m_path(std::move(path)) { setReportOutput(this); }
    ~PdfTo() override { setReportOutput(nullptr); }
    void preview(report::Report &, const report::PdfSettings *) override {}
    bool print(report::Report &, QString *) override { return false; }
    QString askPdfFileName(const QString &, const QString &) override { return m_path; }

private:
    QString m_path;
};

// Counts the pages a print command previews.
class PreviewPages : public ReportOutput {
public:
    PreviewPages() { setReportOutput(this); }
    ~PreviewPages() override { setReportOutput(nullptr); }
    void preview(report::Report &rep, const report::PdfSettings *) override { pages = int(rep.prepared.pages.size()); }
    bool print(report::Report &, QString *) override { return false; }
    QString askPdfFileName(const QString &, const QString &) override { return {}; }
    int pages = 0;
};

QStringList ticked(const QMenu *menu)
{
    QStringList names;
    for (const QAction *a : menu->actions())
        if (a->isChecked())
            names << a->objectName();
    return names;
}

} // namespace

class TestSwitches : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        pinBulgarianLocale();
        CreateDocReport();
    }
    void cleanupTestCase() { FreeDocReport(); }

    void changeShowsWhatAFreshStartShows_data()
    {
        QTest::addColumn<QString>("settings");
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("conversion");
        QTest::addColumn<QString>("document");

        const struct {
            const char *settings;
            const char *change;
            const char *conversion;
        } cases[] = {
            {"lev", "language: English", "none"},
            {"lev, no English bank", "language: English", "none"},
            {"lev, English", "language: Bulgarian", "none"},
            {"euro", "language: English", "none"},
            {"lev", "box: euro", "lev to euro"},
            {"lev, English", "box: euro", "lev to euro"},
            {"euro", "box: lev", "euro to lev"},
            {"euro, English", "box: lev", "euro to lev"},
            {"euro", "print mode: leva/euro", "euro to lev"},
            {"lev", "print mode: euro/leva", "lev to euro"},
            {"lev", "print mode: English", "none"},
            {"lev, no English bank", "print mode: English", "none"},
            {"lev, English, no English bank", "print mode: English", "none"},
            {"lev", "print mode: single currency", "none"},
            {"lev, English", "original and copy in one PDF file", "none"},
            {"dollar", "primary currency: lev", "dollar to lev"},
            {"lev", "primary currency: euro", "lev to euro"},
            {"lev, print mode leva/euro", "primary currency: euro", "none"},
            // The settings read again, after a start without them (the warning panel's
            // usual use) and over other settings.
            {"none", "reload: lev, cash", "none"},
            {"none", "reload: euro, cash", "lev to euro"},
            {"none", "reload: lev, cash, proforma", "none"},
            {"none", "reload: lev, cash, English", "none"},
            {"lev", "reload: lev, proforma", "none"},
            {"lev", "reload: euro", "lev to euro"},
            {"dollar", "reload: lev", "dollar to lev"},
            {"lev", "reload: lev, prices with VAT", "none"},
            {"lev", "reload: lev, quantity digits 0", "quantity digits 0"},
            {"lev", "reload: lev, price digits 3", "price digits 3"},
            {"lev", "reload: lev, row total digits 3", "row total digits 3"},
            {"lev", "reload: lev, English", "none"},
            {"lev, English", "reload: lev", "none"},
            {"lev", "reload: lev, print mode euro/leva", "lev to euro"},
            {"euro", "reload: euro, print mode leva/euro", "euro to lev"},
            {"lev", "reload: lev, print mode English", "none"},
            {"lev", "reload: lev, one PDF", "none"},
        };
        for (const auto &c : cases)
            for (const QString &d : Documents)
                QTest::addRow("%s; %s; %s", c.settings, c.change, qPrintable(d))
                    << QString::fromLatin1(c.settings) << QString::fromLatin1(c.change)
                    << QString::fromLatin1(c.conversion) << d;
    }
    void changeShowsWhatAFreshStartShows()
    {
        QFETCH(QString, settings);
        QFETCH(QString, change);
        QFETCH(QString, conversion);
        QFETCH(QString, document);
        const TypedDocument doc = docOf(document);
        const Change c = changeOf(change);
        TempDataFolder folder;
        RecordingMessageSink sink;
        RecordingLauncher launcher;
        if (settings != "none")
            QVERIFY(folder.write("settings.json", settingsOf(settings)));

        // The document typed, then the change.
        Shown after;
        {
            TfrmDocument w;
            type(w, doc, Unchanged);
            apply(w, c, folder);
            after = shown(w);
        }
        // A fresh start in the state the change left, the same document typed with the
        // converted prices.
        Shown fresh;
        {
            std::unique_ptr<TfrmDocument> w = restart(folder);
            if (!c.item && c.reload.isEmpty())
                control<QComboBox>(w.get(), "cbPrintCurrency")->setCurrentIndex(c.box);
            TypedDocument typed = doc;
            if (c.kind >= 0) {
                typed.kind = c.kind;
                typed.method = -1;
            }
            type(*w, typed, conversionOf(conversion));
            fresh = shown(*w);
        }
        QVERIFY(launcher.urls.isEmpty());
        QVERIFY2(after == fresh, qPrintable(differences(after, fresh)));
        QVERIFY2(sink.messages.isEmpty(), qPrintable(sink.messages.join(u'\n')));

        // The company's account is never left out of a bank transfer.
        if (doc.method == 1 || doc.kind == 3) {
            QCOMPARE(after[u"edtIBAN"_s], u"BG80BNBG96611020345678"_s);
            QVERIFY(!after[u"edtBank"_s].isEmpty());
        }
    }

    // English documents without English bank details: the program starts, and every new
    // document starts, with the company's account and place.
    void englishDocumentsTakeTheBulgarianAccountWhereNoEnglishOneIsSet()
    {
        TempDataFolder folder;
        RecordingMessageSink sink;
        QVERIFY(folder.write("settings.json",
                             settingsWith({{"\"iban_english\": \"BG80BNBG96611020345678\"", "\"iban_english\": \"\""},
                                           {"\"bic_english\": \"BNBGBGSD\"", "\"bic_english\": \"\""},
                                           {"\"place_english\": \"Sofia\"", "\"place_english\": \"\""}},
                                          "\n    \"print_mode\": \"3\",")));
        TfrmDocument w;
        auto check = [&w] {
            QCOMPARE(control<LineEdit>(&w, "edtIBAN")->text(), u"BG80BNBG96611020345678"_s);
            QCOMPARE(control<LineEdit>(&w, "edtBank")->text(), u"BNB"_s); // the English one where set
            QCOMPARE(control<LineEdit>(&w, "edtBIC")->text(), u"BNBGBGSD"_s);
            QCOMPARE(control<LineEdit>(&w, "edtPlace")->text(), U("София"));
        };
        check();
        control<LineEdit>(&w, "edtClientName")->setText(U("Бета Консулт ООД"));
        w.btnNewDocumentClick(control<QPushButton>(&w, "btnNewDocument"));
        check();
        QVERIFY(sink.messages.isEmpty());
    }

    // The first change of the print currency after the start converts from the currency
    // the settings chose, and each later one from the one before.
    void everyCurrencyChangeConvertsFromTheCurrencyInEffect()
    {
        TempDataFolder folder;
        RecordingMessageSink sink;
        QVERIFY(folder.write("settings.json", settingsOf("euro")));
        TfrmDocument w;
        TfrmArticleRowBrisol *row = rowFrames(&w).first();
        row->edtQuantity->setText("1");
        row->edtPrice->setText("10,00");
        pick(w, "miPrintMode1");
        QCOMPARE(row->edtPrice->text(), u"19,56"_s);
        QCOMPARE(row->lblPriceCurrency->text(), U("лв."));
        pick(w, "miPrintMode2");
        QCOMPARE(row->edtPrice->text(), u"10,00"_s);
        QCOMPARE(row->lblPriceCurrency->text(), u"EUR"_s);
        control<QComboBox>(&w, "cbPrintCurrency")->setCurrentIndex(0);
        QCOMPARE(row->edtPrice->text(), u"19,56"_s);
        pick(w, "EUR1");
        QCOMPARE(row->edtPrice->text(), u"10,00"_s);
        QVERIFY(sink.messages.isEmpty());
    }

    // A row keeps the unit chosen, through switches both ways and for a catalogue
    // article chosen in English.
    void rowKeepsItsUnitAcrossSwitches()
    {
        TempDataFolder folder;
        RecordingMessageSink sink;
        QVERIFY(folder.write("settings.json", settingsWith({{"\"measure_id\": \"70\"", "\"measure_id\": \"507\""}})));
        TfrmDocument w;
        w.AddRows(2);
        const QList<TfrmArticleRowBrisol *> rows = rowFrames(&w);
        rows[1]->cbMeasures->setCurrentIndex(rows[1]->cbMeasures->findData(162));
        rows[2]->cbMeasures->setCurrentIndex(rows[2]->cbMeasures->findData(290));
        auto units = [&rows] {
            QStringList u;
            for (const TfrmArticleRowBrisol *r : rows)
                u << r->cbMeasures->currentText() + u' ' + QString::number(r->selectedMeasureID());
            return u;
        };
        QCOMPARE(units(), (QStringList{U("порция 507"), U("думи 162"), U("kg 290")}));
        pick(w, "miLanguageEN");
        QCOMPARE(units(), (QStringList{U("порция 507"), U("думи 162"), U("kg 290")}));
        QCOMPARE(w.document().rows[1].measureID, 162);
        // The row offers the English units as well as its own.
        QVERIFY(rows[1]->cbMeasures->findText(u"pcs"_s) >= 0);
        rows[2]->cbMeasures->setCurrentIndex(rows[2]->cbMeasures->findText(u"pcs"_s));
        pick(w, "miLanguageBG");
        QCOMPARE(units(), (QStringList{U("порция 507"), U("думи 162"), U("бр. 70")}));
        // Each row lists the Bulgarian units once, none twice.
        QCOMPARE(rows[1]->cbMeasures->count(), 42);

        // A catalogue article with a unit only the Bulgarian table has, chosen in English.
        pick(w, "miLanguageEN");
        TArticleObject article;
        article.Name = U("Превод на договор");
        article.Price = 2.5;
        article.MeasureID = 572;
        rows[2]->setArticle(article, article.Name, u"2,50"_s);
        QCOMPARE(rows[2]->cbMeasures->currentText(), U("стек"));
        QCOMPARE(rows[2]->selectedMeasureID(), 572);
        // The row's list holds one unit of its own, the last chosen.
        QCOMPARE(rows[2]->cbMeasures->count(), 40);
        QVERIFY(sink.messages.isEmpty());
    }

    // Values stored beyond what a menu offers are used as stored: the menu ticks none of
    // its items, the quantities show their digits and the copies all print.
    void storedValuesBeyondTheMenusAreUsedAsStored()
    {
        TempDataFolder folder;
        RecordingMessageSink sink;
        QVERIFY(folder.write("settings.json", settingsWith({{"\"quantity_digits\": \"2\"", "\"quantity_digits\": \"8\""}},
                                                           "\n    \"print_copies\": \"7\",")));
        PreviewPages output;
        TfrmDocument w;
        OptionFlags.CheckClient = false;
        OptionFlags.CheckClientNumber = false;
        for (const char *name : {"miPrintCopies", "miFormatQuantities"}) {
            auto *menu = control<QMenu>(&w, name);
            emit menu->aboutToShow();
            QCOMPARE(ticked(menu), QStringList());
        }
        TfrmArticleRowBrisol *row = rowFrames(&w).first();
        row->memName->setPlainText(U("Болт"));
        row->edtQuantity->setText(u"1,5"_s);
        row->edtPrice->setText(u"2,00"_s);
        pick(w, "miFormatTotals2"); // re-formats every row
        QCOMPARE(row->edtQuantity->text(), u"1,50000000"_s);

        QTest::mouseClick(control<QPushButton>(&w, "btnPrintCopy"), Qt::LeftButton);
        QVERIFY2(sink.messages.isEmpty(), qPrintable(sink.messages.join(u'\n')));
        QCOMPARE(output.pages, 7);
        const QByteArray stored = folder.read("settings.json");
        QVERIFY(stored.contains("\"quantity_digits\":\"8\""));
        QVERIFY(stored.contains("\"print_copies\":\"7\""));
    }

    // Through to the PDF: what the window shows after the change is what the file says.
    void pdfAfterAChange_data()
    {
        QTest::addColumn<QString>("settings");
        QTest::addColumn<QStringList>("changes");
        QTest::addColumn<QStringList>("printed"); // texts in the file, blanks left out

        QTest::addRow("English print mode without English bank details, euro print")
            << "lev, no English bank" << QStringList{"print mode: English", "box: euro"}
            << QStringList{"BG80BNBG96611020345678", U("БНБ"), "5,11EUR"};
        QTest::addRow("euro price printed in leva and euro")
            << "euro" << QStringList{"print mode: leva/euro"} << QStringList{"19,56", U("думи")};
        QTest::addRow("Bulgarian unit kept through the English interface")
            << "lev" << QStringList{"language: English"} << QStringList{U("думи"), "10,00"};
    }
    void pdfAfterAChange()
    {
        QFETCH(QString, settings);
        QFETCH(QStringList, changes);
        QFETCH(QStringList, printed);
        if (!externaltool::have("pdftotext"))
            QSKIP("pdftotext is not installed");
        TempDataFolder folder;
        RecordingMessageSink sink;
        QVERIFY(folder.write("settings.json", settingsOf(settings)));
        TfrmDocument w;
        OptionFlags.CheckClient = false;
        OptionFlags.CheckClientNumber = false;
        control<LineEdit>(&w, "edtClientName")->setText(U("Бета Консулт ООД"));
        type(w, {0, 1, {{U("Превод"), "1", 162, "10,00"}}, QString()}, Unchanged);
        for (const QString &name : changes)
            apply(w, changeOf(name), folder);
        const QString path = folder.filePath("out.pdf");
        PdfTo output(path);
        QTest::mouseClick(control<QPushButton>(&w, "btnPDF"), Qt::LeftButton);
        QVERIFY2(sink.messages.isEmpty(), qPrintable(sink.messages.join(u'\n')));
        QVERIFY(QFile::exists(path));
        const externaltool::Run text = externaltool::run(u"pdftotext"_s, {u"-enc"_s, u"UTF-8"_s, path, u"-"_s});
        QCOMPARE(text.exitCode, 0);
        QString compact = text.out;
        compact.remove(QRegularExpression(u"\\s"_s));
        for (const QString &t : printed)
            QVERIFY2(compact.contains(t), qPrintable(u"\"%1\" not in\n%2"_s.arg(t, text.out)));
    }

    // Issued after the settings were read again: the window, the PDF, the archive record
    // and the counters tell of one document. The row is 1,5 kg at 10,00 лв. at 20 %.
    void reloadThroughToPdfAndArchive_data()
    {
        QTest::addColumn<QString>("settings");
        QTest::addColumn<QString>("reload");
        QTest::addColumn<QStringList>("shown");   // control=text in the window before issuing
        QTest::addColumn<QStringList>("printed"); // texts in the PDF, blanks left out
        QTest::addColumn<QStringList>("record");  // field=value of the archive record (none: no record)

        QTest::addRow("an invoice typed without settings becomes a proforma of its own series")
            << "none" << "lev, proforma, archive"
            << QStringList{U("cbDocKind=ПРОФОРМА"), "edtDocNumber=1", "edtIBAN=BG80BNBG96611020345678",
                           U("edtPlace=София")}
            << QStringList{U("ПРОФОРМА"), "BG80BNBG96611020345678", U("БНБ"), U("София")}
            << QStringList(); // a proforma is not archived
        QTest::addRow("lev prices converted to the euro read")
            << "lev" << "euro, archive" << QStringList{"cbPrintCurrency=EUR", "lblAllValue=9,20"}
            << QStringList{"5,11", "EUR", "9,20"} << QStringList{"0=0", "1=42", "30=5,11"};
        QTest::addRow("totals in the price mode read")
            << "lev" << "lev, prices with VAT, archive" << QStringList{"lblSumValue=12,50", "lblAllValue=15,00"}
            << QStringList{"12,50", "2,50", "15,00"} << QStringList{"12=12,50", "13=2,50", "14=15,00", "28=1.5"};
        QTest::addRow("quantities in the digits read")
            << "lev" << "lev, quantity digits 0, archive" << QStringList{"lblSumValue=20,00", "lblAllValue=24,00"}
            << QStringList{"20,00", "24,00"} << QStringList{"28=2", "32=20,00"};
    }
    void reloadThroughToPdfAndArchive()
    {
        QFETCH(QString, settings);
        QFETCH(QString, reload);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, printed);
        QFETCH(QStringList, record);
        if (!externaltool::have("pdftotext"))
            QSKIP("pdftotext is not installed");
        TempDataFolder folder;
        RecordingMessageSink sink;
        RecordingLauncher launcher;
        if (settings != "none")
            QVERIFY(folder.write("settings.json", settingsOf(settings)));
        TfrmDocument w;
        control<LineEdit>(&w, "edtClientName")->setText(U("Бета Консулт ООД"));
        type(w, {0, 1, {{U("Брашно"), "1,5", 290, "10,00"}}, QString()}, Unchanged);
        apply(w, changeOf(u"reload: "_s + reload), folder);

        const ::Shown before = ::shown(w);
        for (const QString &expected : shown) {
            const QString name = expected.section(u'=', 0, 0);
            QCOMPARE(before.at(name).section(u" ("_s, 0, 0), expected.section(u'=', 1));
        }
        const QString path = folder.filePath("out.pdf");
        {
            PdfTo output(path);
            QTest::mouseClick(control<QPushButton>(&w, "btnPDF"), Qt::LeftButton);
        }
        QVERIFY2(sink.messages.isEmpty(), qPrintable(sink.messages.join(u'\n')));

        const externaltool::Run text = externaltool::run(u"pdftotext"_s, {u"-enc"_s, u"UTF-8"_s, path, u"-"_s});
        QCOMPARE(text.exitCode, 0);
        QString compact = text.out;
        compact.remove(QRegularExpression(u"\\s"_s));
        for (const QString &t : printed + QStringList{before.at(u"lblAllValue"_s)})
            QVERIFY2(compact.contains(t), qPrintable(u"\"%1\" not in\n%2"_s.arg(t, text.out)));

        // One record, whose amounts and row are the window's.
        const QString month = QDate::currentDate().toString(u"yyyy-MM"_s);
        QStringDecoder cp1251("windows-1251");
        const QStringList lines = QString(cp1251(folder.read(month + u".txt"_s))).split(u"\r\n"_s, Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), record.isEmpty() ? 0 : 1);
        const bool proforma = record.isEmpty();
        if (proforma) {
            QVERIFY(!QFile::exists(folder.filePath("doc_numbers.txt")));
        } else {
            const QStringList fields = lines.first().split(u'^');
            QCOMPARE(fields.value(12), before.at(u"lblSumValue"_s));
            QCOMPARE(fields.value(13), before.at(u"lblDDSValue"_s));
            QCOMPARE(fields.value(14), before.at(u"lblAllValue"_s));
            // The quantity is kept as a plain number.
            const QStringList row = before.at(u"row 1"_s).split(u" | "_s);
            QCOMPARE(fields.value(28), QString(row.value(1)).replace(u',', u'.'));
            QCOMPARE(fields.value(30), row.value(4));
            QCOMPARE(fields.value(32), row.value(6));
            for (const QString &expected : record)
                QCOMPARE(fields.value(expected.section(u'=', 0, 0).toInt()), expected.section(u'=', 1));
        }

        // Only the series of the document issued moved on.
        const QByteArray stored = folder.read("settings.json");
        QVERIFY(stored.contains(proforma ? "\"last_number_proinvoice\":\"1\"" : "\"last_number\":\"42\""));
        if (proforma)
            QVERIFY(stored.contains("\"last_number\": \"0000000041\"") || stored.contains("\"last_number\":\"0000000041\""));
    }
};

QTEST_MAIN(TestSwitches)
#include "test_switches.moc"
