/*
 * Builds and runs the document editor's main window: client fields, document header, the scrolling
 * box of article rows, payment and bank fields, totals and the button bar, placed at fixed design
 * coordinates. Each control made through place is recorded with its design rectangle and anchor
 * edges, and layoutAnchored moves or stretches it by the difference between the central area's
 * size and the 1006-wide design on every resize and show. The menus are built once with named
 * actions, so menuItem can find any of them by name, and radio groups keep one choice per submenu.
 * FormCreate then runs the start-up steps in a fixed order through runStep, which times each step
 * on request and logs and swallows its failure so the later steps still run. The destructor
 * detaches event filters and connections into the window before its children are destroyed and
 * empties the shared lists it filled.
 */
#include "workspace/frmdocument.h"
#include "foundation/clientlist.h"
#include "workspace/frmdocument_controls.h"
#include "document/numbering.h"
#include "workspace/frmarticlerow.h"

#include "foundation/confirmdialog.h"
#include "foundation/http.h"
#include "foundation/messages.h"
#include "foundation/options.h"
#include "foundation/product.h"
#include "foundation/settingswriter.h"
#include "foundation/tables.h"
#include "foundation/texthelpers.h"
#include "workspace/frmcalculatoreuro.h"
#include "workspace/menutables.h"

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QDate>
#include <QFile>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScreen>
#include <QShowEvent>
#include <QStyle>
#include <QElapsedTimer>
#include <cstdio>
#include <exception>



// The configuration page address built from ProductWebAddress; Label1Click opens it while the
// missing-settings warning is showing.
QString ConfigurationPageURL()
{
    return QStringLiteral("https://") + ProductWebAddress() + QStringLiteral("/?page=configure");
}

namespace {
// One picture of the resources into an image control; a missing picture throws, which
// ends the start-up step that asked for it.
void setPicture(QLabel *target, const char *name)
{
    QPixmap picture;
    LoadPngResource(picture, QString::fromLatin1(name));
    target->setPixmap(picture);
}
} // namespace

namespace {
// The design size of the client area and of the area above the status bar.
constexpr int DesignWidth = 1006;
constexpr int DesignHeight = 637;
constexpr int StatusBarHeight = 24;
// The central area is the window minus the status bar, so the anchors measure height changes
// against 637 − 24 = 613 pixels.
constexpr int DesignCentralHeight = DesignHeight - StatusBarHeight;

// Anchor edges as a bit set of Qt::Edge values: a control with both edges of an axis stretches
// along it, one with only the right or bottom edge moves with that side, and one with only the
// left or top edge stays put.
constexpr int L = Qt::LeftEdge;
constexpr int T = Qt::TopEdge;
constexpr int R = Qt::RightEdge;
constexpr int B = Qt::BottomEdge;
constexpr int LT = L | T;
constexpr int RT = R | T;
constexpr int LB = L | B;
constexpr int RB = R | B;
constexpr int LRT = L | R | T;
constexpr int LRB = L | R | B;
// Stretches both ways; the rows box is the only control placed with it.
constexpr int ALL = L | R | T | B;

// The height of every single-line edit and combo box this file places.
constexpr int EditHeight = 25;

// Small drawn pictures for the print and PDF buttons, so the two pairs of buttons that
// read "Original" and "Copy" can be told apart and the caption-less button that prints
// both is not blank.
enum class ButtonPicture { Printer, TwoPages, Pdf };

// Painted fresh on each call onto a 16×16 transparent pixmap, with antialiasing off so the
// one-pixel outlines stay sharp at that size.
QIcon buttonIcon(ButtonPicture kind)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing, false);
    const QColor ink(0x40, 0x40, 0x40);
    switch (kind) {
    case ButtonPicture::Printer:
        p.setPen(ink);
        p.setBrush(Qt::white);
        p.drawRect(4, 1, 7, 5); // paper going in
        p.setBrush(QColor(0x90, 0x90, 0x90));
        p.drawRect(1, 6, 13, 6); // body
        p.setBrush(Qt::white);
        p.drawRect(4, 10, 7, 5); // paper coming out
        break;
    case ButtonPicture::TwoPages:
        p.setPen(ink);
        p.setBrush(QColor(0xdd, 0xdd, 0xdd));
        p.drawRect(5, 1, 9, 11);
        p.setBrush(Qt::white);
        p.drawRect(1, 4, 9, 11);
        p.drawLine(3, 7, 8, 7);
        p.drawLine(3, 10, 8, 10);
        break;
    case ButtonPicture::Pdf: {
        p.setPen(QColor(0xb0, 0x10, 0x10));
        p.setBrush(Qt::white);
        p.drawRect(2, 0, 11, 15);
        // A red band across the middle of the page carries the white "PDF" text drawn in the same
        // rectangle below.
        p.fillRect(0, 5, 16, 7, QColor(0xc0, 0x10, 0x10));
        QFont f;
        f.setPixelSize(7);
        f.setBold(true);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(QRect(0, 5, 16, 7), Qt::AlignCenter, QStringLiteral("PDF"));
        break;
    }
    }
    // The painter is ended before the pixmap is wrapped in the icon, so the icon gets the finished
    // drawing.
    p.end();
    return QIcon(pixmap);
}
} // namespace

TfrmDocument::TfrmDocument(QWidget *parent, RegisterDownloadStarter startRegisterDownload)
    : QMainWindow(parent), ui(std::make_unique<TfrmDocumentControls>()),
      m_startRegisterDownload(std::move(startRegisterDownload))
{
    setObjectName(QStringLiteral("frmDocument"));
    // The layout's places were drawn for Tahoma; where it is missing a font of the same
    // narrow build keeps the captions clear of the controls beside them.
    QFont f = font();
    f.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("Liberation Sans"), QStringLiteral("Arial")});
    // 13 pixels is also the size label() looks for when it makes captions one pixel smaller.
    f.setPixelSize(13);
    setFont(f);

    m_central = new QWidget(this);
    m_central->setObjectName(QStringLiteral("pnlDocument"));
    setCentralWidget(m_central);
    // Order matters: the controls must exist before the menus, which attach to lblDDSValue, and
    // FormCreate runs last because its steps fill and connect all of them.
    buildControls();
    buildMenus();
    buildStatusBar();
    ConnectMaintenanceCommands();

    resize(DesignWidth, DesignHeight);
    setMinimumSize(940, 555);
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect avail = screen->availableGeometry();
        // Centres the design size on the primary screen's available area; without a screen the
        // position is left to the system.
        move(avail.center() - QPoint(DesignWidth / 2, DesignHeight / 2));
    }

    FormCreate();
}

THttpClient &TfrmDocument::httpClient()
{
    return m_httpClient.client();
}

THttpClient &TfrmDocument::ratesHttpClient()
{
    return m_ratesHttpClient.client();
}

TfrmDocument::~TfrmDocument()
{
    // The children go in QWidget's destructor, after this body, when this object is no
    // longer a TfrmDocument: a focus or resize event or a signal that
    // reached the window then would run on a half-destroyed object. So what the window
    // installed goes first: its event filters (its own non-widget children) and every
    // connection into it, the rows' signals included.
    QList<QObject *> filters;
    // The window's non-widget children are taken as its event filters; removing one from an object
    // that never installed it does nothing.
    for (QObject *child : children())
        if (!child->isWidgetType())
            filters << child;
    for (QObject *o : findChildren<QObject *>()) {
        for (QObject *filter : std::as_const(filters))
            o->removeEventFilter(filter);
        // disconnect(this) breaks every connection from o to this window as receiver or lambda
        // context, so no signal from a child being destroyed reaches the window.
        o->disconnect(this);
    }
    // FormDestroy: what the window owns goes with it; the shared lists it created are
    // emptied so nothing refers to this window's data after it is gone.
    frmCalculatorEURO.reset();
    FOutPutList.clear();
    FMeasures.clear();
    SettingsStore.SettingsJSON.reset();
    FCompanyRegister.reset();
    FAccounts.clear();
    FAllArticles.clear();
    FRows.clear(); // the row frames are children of the rows box and go with the window
    // The client lines are shared with the client picker; they are emptied so none outlive the
    // window that loaded them.
    ClientList.Clients.clear();
}

template <class T>
T *TfrmDocument::place(T *widget, const char *name, int x, int y, int w, int h, int edges)
{
    // The design rectangle is stored alongside the widget; layoutAnchored always starts from it
    // rather than from the current geometry, so repeated resizes never accumulate drift.
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(x, y, w, h);
    m_anchored.push_back({widget, QRect(x, y, w, h), edges});
    return widget;
}

QLabel *TfrmDocument::label(const char *name, const QString &caption, int x, int y, int w, int h, int edges)
{
    auto *l = new QLabel(caption, m_central);
    // Only a caption that still has the window's 13-pixel font becomes 12 pixels; a label with any
    // other size is left as it is.
    if (l->font().pixelSize() == 13) {
        QFont small = l->font(); // captions are a size below the edits, as drawn
        small.setPixelSize(12);
        l->setFont(small);
    }
    return place(l, name, x, y, w, h, edges);
}

LineEdit *TfrmDocument::edit(const char *name, int maxLength, int x, int y, int w, int edges)
{
    auto *e = new LineEdit(m_central);
    // maxLength caps both what can be typed and what setText keeps.
    e->setMaxLength(maxLength);
    return place(e, name, x, y, w, EditHeight, edges);
}

ImageButton *TfrmDocument::image(const char *name, int x, int y, int size, int edges)
{
    auto *i = new ImageButton(m_central);
    i->setCursor(Qt::PointingHandCursor);
    return place(i, name, x, y, size, size, edges);
}

void TfrmDocument::buildControls()
{
    // Client area, top left; the wide edits stretch with the window.
    ui->lblClientEIK = label("lblClientEIK", QStringLiteral("ЕИК/ЕГН"), 11, 28, 60, 16, LT);
    ui->edtClientEIK = edit("edtClientEIK", 20, 79, 23, 118, LT);
    ui->edtClientEIK->setSelectAllOnEntry(false);
    ui->imgCheckEIK = image("imgCheckEIK", 61, 24, 16, LT);
    ui->imgCheckEIK->setToolTip(QStringLiteral("ЕИК/ЕГН е валиден!"));
    ui->imgCheckEIK->hide();
    ui->cbFillDDS = place(new QCheckBox(QStringLiteral(" ДДС №"), m_central), "cbFillDDS", 202, 23, 68, EditHeight, LT);
    ui->cbFillDDS->setToolTip(QStringLiteral("Автоматично запълване на ИН по ДДС"));
    {
        QFont small = ui->cbFillDDS->font(); // a caption, like the labels beside it
        small.setPixelSize(12);
        ui->cbFillDDS->setFont(small);
    }
    // LRT: the VAT number field widens with the window while imgVIES, anchored RT, stays just
    // beyond its right end.
    ui->edtClientDDS = edit("edtClientDDS", 24, 271, 23, 140, LRT);
    ui->imgVIES = image("imgVIES", 419, 23, 24, RT);
    ui->imgClear = image("imgClear", 419, 58, 24, RT);
    ui->lblClientName = label("lblClientName", QStringLiteral("Клиент"), 12, 63, 64, 16, LT);
    ui->edtClientName = edit("edtClientName", 255, 79, 58, 332, LRT);
    ui->lblClientAddress = label("lblClientAddress", QStringLiteral("Адрес"), 12, 96, 64, 16, LT);
    ui->memClientAddress = place(new MemoEdit(m_central), "memClientAddress", 80, 93, 331, 43, LRT);
    ui->memClientAddress->setMaxLength(150);
    ui->lblClientFace = label("lblClientFace", QStringLiteral("МОЛ"), 12, 153, 64, 16, LT);
    ui->edtClientFace = edit("edtClientFace", 80, 80, 148, 331, LRT);
    ui->lblClientReceiver = label("lblClientReceiver", QStringLiteral("Получател"), 12, 188, 66, 16, LT);
    ui->edtReceiver = edit("edtReceiver", 80, 80, 183, 331, LRT);
    ui->imgAddRegister = image("imgAddRegister", 419, 183, 24, RT);
    ui->imgAddRegister->setToolTip(QStringLiteral("Изпращане към фирмен регистър"));
    ui->imgAddToRegisterOK = image("imgAddToRegisterOK", 419, 183, 24, RT);
    // The OK tick sits exactly over the add-to-register button and starts hidden.
    ui->imgAddToRegisterOK->hide();

    // Document header, top right.
    ui->lblDocumentType = label("lblDocumentType", QStringLiteral("Документ"), 462, 28, 70, 16, RT);
    ui->cbDocKind = place(new QComboBox(m_central), "cbDocKind", 534, 23, 130, EditHeight, RT);
    {
        QFont bold = ui->cbDocKind->font();
        bold.setBold(true);
        ui->cbDocKind->setFont(bold);
    }
    ui->lblDocN = label("lblDocN", QStringLiteral("№"), 670, 24, 24, 16, RT);
    ui->edtDocNumber = edit("edtDocNumber", 10, 697, 23, 108, RT);
    ui->lblDate = label("lblDate", QStringLiteral("Дата"), 811, 28, 60, 16, RT);
    ui->edtDate = edit("edtDate", 10, 875, 23, 80, RT);
    ui->imgDate = image("imgDate", 957, 23, 24, RT);
    ui->lblPlace = label("lblPlace", QStringLiteral("Място"), 462, 63, 70, 16, RT);
    ui->edtPlace = edit("edtPlace", 50, 534, 58, 271, RT);
    ui->lblEventDate = label("lblEventDate", QStringLiteral("Събитие"), 811, 63, 62, 16, RT);
    ui->edtEventDate = edit("edtEventDate", 10, 875, 58, 80, RT);
    ui->imgEventDate = image("imgEventDate", 957, 58, 24, RT);
    ui->lblPaymentNote = label("lblPaymentNote", QStringLiteral("Бележки"), 462, 96, 70, 16, RT);
    ui->memPaymentNote = place(new MemoEdit(m_central), "memPaymentNote", 534, 93, 271, 78, RT);
    ui->memPaymentNote->setMaxLength(10000);
    ui->lblPrintCurrency = label("lblPrintCurrency", QStringLiteral("Валута "), 811, 98, 62, 16, RT);
    ui->cbPrintCurrency = place(new QComboBox(m_central), "cbPrintCurrency", 875, 93, 106, EditHeight, RT);
    ui->lblFixing = label("lblFixing", QStringLiteral("Фиксинг"), 813, 131, 60, 16, RT);
    ui->edtFixing = edit("edtFixing", 10, 875, 126, 80, RT);
    ui->imgFixing = image("imgFixing", 957, 126, 24, RT);
    ui->lblProInvoice = label("lblProInvoice", QStringLiteral("Към Пр. №"), 462, 188, 70, 16, RT);
    ui->edtAttachedDoc = edit("edtAttachedDoc", 10, 534, 183, 108, RT);
    ui->lblProInvoiceFrom = label("lblProInvoiceFrom", QStringLiteral("От дата"), 811, 188, 62, 16, RT);
    ui->edtAttachedDocDate = edit("edtAttachedDocDate", 10, 875, 183, 80, RT);
    ui->imgProInvDate = image("imgProInvDate", 957, 183, 24, RT);

    // Rows area: the column header, then the box that holds the row frames.
    ui->pnlRowsHeader = place(new QFrame(m_central), "pnlRowsHeader", 8, 220, 974, 26, LRT);
    ui->pnlRowsHeader->setFrameShape(QFrame::StyledPanel);
    // Header captions are children of the header frame, placed inside it and not recorded in
    // m_anchored, so layoutAnchored never moves them.
    auto headerLabel = [this](QLabel *&target, const char *name, int x, int w) {
        target = new QLabel(ui->pnlRowsHeader);
        target->setObjectName(QString::fromLatin1(name));
        target->setGeometry(x, 4, w, 18);
    };
    ui->imgRows = new QLabel(ui->pnlRowsHeader);
    ui->imgRows->setObjectName(QStringLiteral("imgRows"));
    // The header picture covers the whole frame; created before the captions, it lies beneath them
    // in the stacking order.
    ui->imgRows->setGeometry(0, 0, 974, 26);
    headerLabel(ui->lblArticlesName, "lblArticlesName", 40, 400);
    headerLabel(ui->lblArticlesQuantity, "lblArticlesQuantity", 450, 80);
    headerLabel(ui->lblArticlesMeasure, "lblArticlesMeasure", 535, 80);
    headerLabel(ui->lblArticlesPrice, "lblArticlesPrice", 620, 90);
    headerLabel(ui->lblArticlesDiscount, "lblArticlesDiscount", 715, 60);
    headerLabel(ui->lblArticlesSum, "lblArticlesSum", 780, 110);
    ui->imgMaximize = new ImageButton(ui->pnlRowsHeader);
    ui->imgMaximize->setObjectName(QStringLiteral("imgMaximize"));
    ui->imgMaximize->setGeometry(918, 1, 24, 24);
    ui->imgMaximize->setCursor(Qt::PointingHandCursor);
    ui->imgDocRowAdd = new ImageButton(ui->pnlRowsHeader);
    ui->imgDocRowAdd->setObjectName(QStringLiteral("imgDocRowAdd"));
    ui->imgDocRowAdd->setGeometry(946, 1, 24, 24);
    ui->imgDocRowAdd->setCursor(Qt::PointingHandCursor);
    // The only control anchored on all four edges, so every pixel of height the window gains or
    // loses goes to the rows box.
    ui->sbArticles = place(new QScrollArea(m_central), "sbArticles", 8, 245, 974, 180, ALL);
    ui->sbArticles->setFrameShape(QFrame::NoFrame);
    ui->sbArticles->setFocusPolicy(Qt::NoFocus); // Tab goes into the rows, not onto their box
    // The content widget follows the viewport's size, so row frames get the box's full width, and
    // a vertical scroll bar appears once the content is taller than the box.
    ui->sbArticles->setWidgetResizable(true);
    ui->sbArticles->setBackgroundRole(QPalette::Button);
    {
        auto *content = new QWidget;
        content->setObjectName(QStringLiteral("sbArticlesContent"));
        ui->sbArticles->setWidget(content);
    }
    ui->sclArticles = new QScrollBar(Qt::Vertical, m_central);
    ui->sclArticles->setObjectName(QStringLiteral("sclArticles"));
    ui->sclArticles->hide();

    // Payment and bank, bottom left.
    ui->lblPaymentMethod = label("lblPaymentMethod", QStringLiteral("Плащане"), 11, 446, 66, 16, LB);
    ui->cbPaymentMethod = place(new QComboBox(m_central), "cbPaymentMethod", 79, 441, 232, EditHeight, LB);
    ui->lblPayUntil = label("lblPayUntil", QStringLiteral("Срок"), 13, 481, 64, 16, LB);
    ui->cbPaymentUntil = place(new QComboBox(m_central), "cbPaymentUntil", 79, 476, 206, EditHeight, LB);
    {
        // The term's text takes 31 characters, cut on whole characters as every limited field.
        auto *term = new LineEdit(ui->cbPaymentUntil);
        term->setPalette(ui->cbPaymentUntil->palette()); // as the combo's own edit would have it
        term->setMaxLength(31);
        // The combo box takes ownership of the replacement edit.
        ui->cbPaymentUntil->setLineEdit(term);
    }
    ui->cbPaymentUntil->setMaxVisibleItems(13);
    ui->imgPayUntil = image("imgPayUntil", 289, 476, 24, LB);
    ui->lblBankAccount = label("lblBankAccount", QStringLiteral("IBAN"), 13, 516, 64, 16, LB);
    ui->edtIBAN = edit("edtIBAN", 30, 79, 511, 206, LB);
    ui->imgSelect = image("imgSelect", 289, 511, 24, LB);
    ui->lblBank = label("lblBank", QStringLiteral("Банка"), 13, 551, 64, 16, LB);
    ui->edtBank = edit("edtBank", 30, 79, 546, 232, LB);
    ui->lblBIC = label("lblBIC", QStringLiteral("BIC"), 13, 586, 64, 16, LB);
    ui->edtBIC = edit("edtBIC", 8, 79, 581, 110, LB);

    // Notes and reasons, bottom middle.
    ui->lblNullValue = label("lblNullValue", QString(), 352, 436, 290, 16, LRB);
    ui->memNullValue = place(new MemoEdit(m_central), "memNullValue", 352, 454, 290, 48, LRB);
    ui->memNullValue->setMaxLength(1000);
    ui->memNullValue->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    ui->lblReason = label("lblReason", QString(), 352, 508, 290, 16, LRB);
    ui->lblReason->hide();
    ui->memReason = place(new MemoEdit(m_central), "memReason", 352, 526, 290, 46, LRB);
    ui->memReason->setMaxLength(1000);
    ui->memReason->hide();

    // Totals, bottom right.
    ui->lblSUM = label("lblSUM", QString(), 690, 441, 130, 18, RB);
    ui->lblSumValue = place(new FittingLabel(m_central), "lblSumValue", 820, 441, 110, 18, RB);
    ui->lblSumValueCurrency = label("lblSumValueCurrency", QString(), 934, 441, 48, 18, RB);
    ui->lblDDS = label("lblDDS", QString(), 690, 470, 50, 18, RB);
    ui->cbDDSPercent = place(new QComboBox(m_central), "cbDDSPercent", 744, 466, 72, EditHeight, RB);
    ui->cbDDSPercent->setMaxVisibleItems(27);
    ui->lblDDSValue = place(new FittingLabel(m_central), "lblDDSValue", 820, 470, 110, 18, RB);
    ui->lblDDSValueCurrency = label("lblDDSValueCurrency", QString(), 934, 470, 48, 18, RB);
    ui->lblAll = label("lblAll", QString(), 690, 499, 130, 23, RB);
    ui->lblAllValue = place(new FittingLabel(m_central), "lblAllValue", 820, 499, 110, 23, RB);
    ui->lblAllValueCurrency = label("lblAllValueCurrency", QString(), 934, 499, 48, 23, RB);
    for (QLabel *amount : {ui->lblSumValue, ui->lblDDSValue}) {
        QFont small = amount->font(); // the size of the captions beside them
        small.setPixelSize(12);
        amount->setFont(small);
    }
    for (QLabel *amount : {ui->lblSumValue, ui->lblDDSValue, ui->lblAllValue})
        amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    {
        // The grand total is the one large bold figure among the totals.
        QFont big = ui->lblAllValue->font();
        big.setPixelSize(22);
        big.setBold(true);
        ui->lblAllValue->setFont(big);
    }
    ui->spSkinButton1 = place(new QPushButton(m_central), "spSkinButton1", 652, 499, 32, 26, RB);
    ui->spSkinButton1->setText(QStringLiteral("€"));

    // Button bar.
    ui->btnFDevice = place(new QPushButton(QStringLiteral("Фискален бон"), m_central), "btnFDevice", 200, 578, 148, 30, LB);
    ui->btnNewDocument = place(new QPushButton(QStringLiteral("Нов документ"), m_central), "btnNewDocument", 354, 578, 120, 30, RB);
    ui->btnNewDocument->setEnabled(false);
    ui->btnPDF = place(new QPushButton(QStringLiteral("Оригинал"), m_central), "btnPDF", 480, 578, 96, 30, RB);
    ui->btnPDFCopy = place(new QPushButton(QStringLiteral("Копие"), m_central), "btnPDFCopy", 580, 578, 96, 30, RB);
    ui->btnPrint = place(new QPushButton(m_central), "btnPrint", 682, 578, 96, 30, RB);
    ui->btnPrintCopy = place(new QPushButton(m_central), "btnPrintCopy", 782, 578, 96, 30, RB);
    ui->btnPrintBoth = place(new QPushButton(m_central), "btnPrintBoth", 882, 578, 100, 30, RB);
    ui->btnPrintBoth->setToolTip(QStringLiteral("Печат на оригинал и копие"));
    for (QPushButton *b : {ui->btnPrint, ui->btnPrintCopy})
        b->setIcon(buttonIcon(ButtonPicture::Printer));
    ui->btnPrintBoth->setIcon(buttonIcon(ButtonPicture::TwoPages));
    for (QPushButton *b : {ui->btnPDF, ui->btnPDFCopy})
        b->setIcon(buttonIcon(ButtonPicture::Pdf));

    // Floating controls.
    ui->mcDocument = new CalendarPopup(m_central);
    ui->mcDocument->setObjectName(QStringLiteral("mcDocument"));
    ui->mcDocument->setGeometry(0, 0, 260, 250); // the month, its caption and the today button
    ui->mcDocument->hide();
    // The autocomplete list and the calendar are not recorded in m_anchored, so layoutAnchored
    // never moves them; both start hidden.
    ui->lvAutocomplete = new QTreeWidget(m_central);
    ui->lvAutocomplete->setObjectName(QStringLiteral("lvAutocomplete"));
    ui->lvAutocomplete->setRootIsDecorated(false);
    ui->lvAutocomplete->setColumnCount(4);
    ui->lvAutocomplete->setGeometry(0, 0, 600, 200);
    ui->lvAutocomplete->hide();
    // The warning strip is anchored bottom right with the totals and starts hidden; a click on its
    // label runs Label1Click.
    ui->pnlWarning = place(new QFrame(m_central), "pnlWarning", 690, 530, 293, 32, RB);
    ui->pnlWarning->setFrameShape(QFrame::StyledPanel);
    ui->pnlWarning->setCursor(Qt::PointingHandCursor);
    ui->pnlWarning->hide();
    ui->Label1 = new ClickableLabel(ui->pnlWarning);
    ui->Label1->setObjectName(QStringLiteral("Label1"));
    ui->Label1->setGeometry(0, 0, 293, 32);
    ui->Label1->setAlignment(Qt::AlignCenter);
    {
        QFont warn = ui->Label1->font();
        warn.setPixelSize(15);
        warn.setBold(true);
        ui->Label1->setFont(warn);
        ui->Label1->setStyleSheet(QStringLiteral("color: #8b0000;"));
    }
    ui->Label1->setText(QStringLiteral("Липсва файл с настройки."));
    connect(ui->Label1, &ClickableLabel::clicked, this, &TfrmDocument::Label1Click);
}

QMenu *TfrmDocument::submenu(QMenu *parent, const char *name, const QString &caption)
{
    // A menu without a parent menu is parented to the window, so it lives as long as the window
    // and findChildren reaches its actions; a submenu is parented to and added into its parent
    // menu.
    auto *menu = new QMenu(caption, parent ? static_cast<QWidget *>(parent) : this);
    menu->setObjectName(QString::fromLatin1(name));
    // The submenu's own action carries the same name, so menuItem finds submenus by name as well.
    menu->menuAction()->setObjectName(QString::fromLatin1(name));
    if (parent)
        parent->addMenu(menu);
    return menu;
}

QAction *TfrmDocument::item(QMenu *menu, const char *name, const QString &caption, int tag,
                            bool checkable, QActionGroup *group)
{
    auto *action = new QAction(caption, menu);
    action->setObjectName(QString::fromLatin1(name));
    // A negative tag leaves the action's data empty, so data() stays an invalid QVariant.
    if (tag >= 0)
        action->setData(tag);
    // An action placed in a group is made checkable even when checkable is false, which the
    // exclusive group needs.
    action->setCheckable(checkable || group);
    if (group)
        group->addAction(action);
    menu->addAction(action);
    return action;
}

QAction *TfrmDocument::menuItem(const QString &name) const
{
    const QList<QAction *> actions = findChildren<QAction *>(name);
    // An unknown name gives null, which callers check as the loop in FormCreate does; with two
    // actions of one name the first in findChildren's order is returned.
    return actions.isEmpty() ? nullptr : actions.first();
}

void TfrmDocument::buildMenus()
{
    auto radioGroup = [this](QObject *owner) {
        // Parented to the submenu it serves, so it goes with that menu.
        auto *g = new QActionGroup(owner ? owner : this);
        g->setExclusive(true);
        return g;
    };

    // The window's context menu; contextMenuEvent opens it for any right click that no child
    // handles.
    ui->PopupMenu1 = submenu(nullptr, "PopupMenu1", QString());

    // 1. Rows to add.
    ui->InsertRows1 = submenu(ui->PopupMenu1, "InsertRows1", QStringLiteral("Добавяне на редове"));
    // The tag, kept in the action's data, is the number of rows to add: 1, 5 or 10.
    ui->N11 = item(ui->InsertRows1, "N11", QStringLiteral("1"), 1);
    ui->N51 = item(ui->InsertRows1, "N51", QStringLiteral("5"), 5);
    ui->N101 = item(ui->InsertRows1, "N101", QStringLiteral("10"), 10);
    ui->PopupMenu1->addSeparator();

    // 2. Cancellation, counter, trade document.
    ui->miAnul = item(ui->PopupMenu1, "miAnul", QStringLiteral("Анулиране"), -1, true);
    ui->miAutoInc = item(ui->PopupMenu1, "miAutoInc", QStringLiteral("Автоматичен брояч"), -1, true);
    ui->miAutoInc->setChecked(true);
    ui->miTradeDocument = item(ui->PopupMenu1, "miTradeDocument", QStringLiteral("Търговски документ"), -1, true);
    ui->PopupMenu1->addSeparator();

    // 3. General settings.
    ui->miGeneralSettings = submenu(ui->PopupMenu1, "miGeneralSettings", QStringLiteral("Основни настройки"));
    ui->miLanguage = submenu(ui->miGeneralSettings, "miLanguage", QStringLiteral("Език на интерфейса"));
    {
        QActionGroup *g = radioGroup(ui->miLanguage);
        // Bulgarian carries tag 1 and English tag 0.
        ui->miLanguageBG = item(ui->miLanguage, "miLanguageBG", QStringLiteral("Български"), 1, true, g);
        ui->miLanguageEN = item(ui->miLanguage, "miLanguageEN", QStringLiteral("English"), 0, true, g);
        ui->miLanguageBG->setChecked(true);
    }
    ui->miPrimaryDocument = submenu(ui->miGeneralSettings, "miPrimaryDocument", QStringLiteral("Основен документ"));
    {
        QActionGroup *g = radioGroup(ui->miPrimaryDocument);
        // Each kind's tag is its position in this submenu, 0 to 7.
        ui->miDocInvoice = item(ui->miPrimaryDocument, "miDocInvoice", QStringLiteral("Фактура"), 0, true, g);
        ui->miDocCreditNote = item(ui->miPrimaryDocument, "miDocCreditNote", QStringLiteral("Кредитно известие"), 1, true, g);
        ui->miDocDebitNote = item(ui->miPrimaryDocument, "miDocDebitNote", QStringLiteral("Дебитно известие"), 2, true, g);
        ui->miDocProinvoice = item(ui->miPrimaryDocument, "miDocProinvoice", QStringLiteral("Проформа-фактура"), 3, true, g);
        ui->miDocReceipt = item(ui->miPrimaryDocument, "miDocReceipt", QStringLiteral("Стокова разписка"), 4, true, g);
        ui->miDocProtocol = item(ui->miPrimaryDocument, "miDocProtocol", QStringLiteral("Протокол"), 5, true, g);
        ui->miDocOffer = item(ui->miPrimaryDocument, "miDocOffer", QStringLiteral("Оферта"), 6, true, g);
        ui->miDocOrder = item(ui->miPrimaryDocument, "miDocOrder", QStringLiteral("Поръчка"), 7, true, g);
    }
    ui->miPrimaryCurrency = submenu(ui->miGeneralSettings, "miPrimaryCurrency", QStringLiteral("Основна валута"));
    {
        struct CurrencyItem {
            const char *name;
            const char *caption;
            int tag;
        };
        // Listed in menu order; each tag is that currency's own number and so does not follow the
        // order (BGN carries 0). The entry without a caption becomes the separator after the first
        // three.
        static const CurrencyItem currencies[] = {
            {"EUR1", "EUR (Euro)", 1},
            {"USD1", "USD (United States dollar)", 2},
            {"GBP1", "GBP (British Pound)", 3},
            {"N13", nullptr, -1},
            {"AUD1", "AUD (Australian dollar)", 4},
            {"BGN1", "BGN (Bulgarian lev)", 0},
            {"CAD1", "CAD (Canadian dollar)", 5},
            {"CHF1", "CHF (Swiss franc)", 11},
            {"INR1", "INR (Indian rupee)", 16},
            {"NOK1", "NOK (Norwegian krone)", 7},
            {"NZD1", "NZD (New Zealand dollar)", 6},
            {"PLN1", "PLN (Polish złoty)", 14},
            {"RON1", "RON (Romanian leu)", 8},
            {"RUB1", "RUB (Russian ruble)", 9},
            {"SGD1", "SGD (Singapore dollar)", 15},
            {"TRY1", "TRY (Turkish lira)", 10},
            {"JPY1", "JPY (Japanese yen)", 13},
            {"ZAR1", "ZAR (South African rand)", 12},
        };
        QActionGroup *g = radioGroup(ui->miPrimaryCurrency);
        for (const CurrencyItem &c : currencies) {
            if (!c.caption) {
                QAction *sep = ui->miPrimaryCurrency->addSeparator();
                // The separator is named too, so it can be found by name like the items.
                sep->setObjectName(QString::fromLatin1(c.name));
                continue;
            }
            // Only the 17 real currencies go into currencyItems; the separator does not.
            ui->currencyItems << item(ui->miPrimaryCurrency, c.name, QString::fromUtf8(c.caption), c.tag, true, g);
        }
    }
    ui->miActiveInput = submenu(ui->miGeneralSettings, "miActiveInput", QStringLiteral("Поле на фокус"));
    {
        QActionGroup *g = radioGroup(ui->miActiveInput);
        ui->miActiveInputNumber = item(ui->miActiveInput, "miActiveInputNumber", QStringLiteral("ЕИК"), 0, true, g);
        ui->miActiveInputVAT = item(ui->miActiveInput, "miActiveInputVAT", QStringLiteral("ДДС №"), 1, true, g);
        ui->miActiveInputClient = item(ui->miActiveInput, "miActiveInputClient", QStringLiteral("Клиент"), 2, true, g);
    }
    ui->miFormatDigits = submenu(ui->miGeneralSettings, "miFormatDigits", QStringLiteral("Форматиране на числа"));
    {
        // The caption shows the format and the tag i is its number of decimals, 0 to 6.
        static const char *const captions[7] = {"0", "0.0", "0.00", "0.000", "0.0000", "0.00000", "0.000000"};
        auto digits = [&](QMenu *&menu, std::array<QAction *, 7> &items, const char *name, const QString &caption) {
            menu = submenu(ui->miFormatDigits, name, caption);
            QActionGroup *g = radioGroup(menu);
            for (int i = 0; i < 7; ++i) {
                // Each item's name is the submenu's name with its digit count appended, so
                // miFormatPrices2 is two decimals for unit prices.
                const QByteArray itemName = QByteArray(name) + QByteArray::number(i);
                items[i] = item(menu, itemName.constData(), QString::fromLatin1(captions[i]), i, true, g);
            }
        };
        digits(ui->miFormatQuantities, ui->miFormatQuantitiesItems, "miFormatQuantities", QStringLiteral("Количества"));
        digits(ui->miFormatPrices, ui->miFormatPricesItems, "miFormatPrices", QStringLiteral("Единични цени"));
        digits(ui->miFormatTotals, ui->miFormatTotalsItems, "miFormatTotals", QStringLiteral("Суми на редове"));
    }
    ui->miPricesWithVAT = item(ui->miGeneralSettings, "miPricesWithVAT", QStringLiteral("Работа с цени с ДДС"), -1, true);
    ui->miNewRowEnter = item(ui->miGeneralSettings, "miNewRowEnter", QStringLiteral("Нов ред с Enter"), -1, true);
    ui->miAddItemCode = item(ui->miGeneralSettings, "miAddItemCode", QStringLiteral("Добавяне на арт. № при избор"), -1, true);
    ui->miCheckClient = item(ui->miGeneralSettings, "miCheckClient", QStringLiteral("Проверка на клиентски полета"), -1, true);
    ui->miCheckClient->setChecked(true);
    ui->miCheckClientNumber = item(ui->miGeneralSettings, "miCheckClientNumber", QStringLiteral("Проверка на ЕИК/ЕГН"), -1, true);
    ui->miSaveToTXT = item(ui->miGeneralSettings, "miSaveToTXT", QStringLiteral("Запис на фактури в TXT файл"), -1, true);

    // 4. Print settings.
    ui->miPrintSettings = submenu(ui->PopupMenu1, "miPrintSettings", QStringLiteral("Настройки при печат"));
    ui->miPrintSettingsBeforePrint = item(ui->miPrintSettings, "miPrintSettingsBeforePrint",
                                      QStringLiteral("Диалог с настройки преди печат"), -1, true);
    ui->miDirectPrint = item(ui->miPrintSettings, "miDirectPrint", QStringLiteral("Директен печат без предварителен преглед"), -1, true);
    ui->miOriginalCopyBoth = item(ui->miPrintSettings, "miOriginalCopyBoth", QStringLiteral("Оригинал и копие на една страница"), -1, true);
    ui->miOriginalCopyBothPDF = item(ui->miPrintSettings, "miOriginalCopyBothPDF", QStringLiteral("Оригинал и копие в един PDF файл"), -1, true);
    ui->miPrintCopies = submenu(ui->miPrintSettings, "miPrintCopies", QStringLiteral("Брой копия при печат"));
    ui->miPrintCopies->menuAction()->setData(1);
    // Copies 1 to 5, named miPrintCopies1 to miPrintCopies5 with the count as tag; they are
    // checkable but in no group, so ticking one does not untick the others by itself.
    for (int i = 0; i < 5; ++i) {
        const QByteArray name = "miPrintCopies" + QByteArray::number(i + 1);
        ui->miPrintCopiesItems[i] = item(ui->miPrintCopies, name.constData(), QString::number(i + 1), i + 1, true);
    }
    ui->miIncludeDiscountInPriceInvoice = item(ui->miPrintSettings, "miIncludeDiscountInPriceInvoice",
                                           QStringLiteral("Включване на ТО в ед. цена във фактура"), -1, true);
    ui->miPrintSettings->addSeparator();
    ui->miPrintBarcodes = item(ui->miPrintSettings, "miPrintBarcodes", QStringLiteral("Печат на баркодове"), -1, true);
    ui->miBarcodeType = submenu(ui->miPrintSettings, "miBarcodeType", QStringLiteral("Баркод стандарт"));
    {
        static const char *const barcodes[25] = {
            "2_5_interleaved", "2_5_industrial", "2_5_matrix", "Code39", "Code39Extended", "Code128", "Code128A",
            "Code128B", "Code128C", "Code93", "Code93 Extended", "MSI", "PostNet", "Codabar", "EAN8", "EAN13",
            "UPC_A", "UPC_E0", "UPC_E1", "UPC_Supp2", "UPC_Supp5", "EAN128", "EAN128A", "EAN128B", "EAN128C"};
        QActionGroup *g = radioGroup(ui->miBarcodeType);
        for (int i = 0; i < 25; ++i) {
            // Barcode items are named miBarcode0 to miBarcode24 after their index, which is also
            // their tag.
            const QByteArray name = "miBarcode" + QByteArray::number(i);
            ui->miBarcodeItems[i] = item(ui->miBarcodeType, name.constData(), QString::fromLatin1(barcodes[i]), i, true, g);
        }
    }
    ui->miPrintSettings->addSeparator();
    ui->miPrintMode = submenu(ui->miPrintSettings, "miPrintMode", QStringLiteral("Режим на печат"));
    {
        QActionGroup *g = radioGroup(ui->miPrintMode);
        ui->miPrintMode0 = item(ui->miPrintMode, "miPrintMode0", QStringLiteral("Едновалутен"), 0, true, g);
        ui->miPrintMode1 = item(ui->miPrintMode, "miPrintMode1", QStringLiteral("лв./€"), 1, true, g);
        ui->miPrintMode2 = item(ui->miPrintMode, "miPrintMode2", QStringLiteral("€/лв."), 2, true, g);
        // The English mode is checkable but outside the group, so it can be ticked on top of one
        // of the three currency modes.
        ui->miPrintMode3 = item(ui->miPrintMode, "miPrintMode3", QStringLiteral("Английски език"), 3, true);
    }

    // 5. Sales export.
    ui->miExport = submenu(ui->PopupMenu1, "miExport", QStringLiteral("Експорт на данни"));
    ui->miSoftware = submenu(ui->miExport, "miSoftware", QStringLiteral("Счетоводен софтуер"));
    // A group of one: the single item starts ticked, and an exclusive group does not untick it
    // when it is clicked again.
    ui->MicroinvestPro1 = item(ui->miSoftware, "MicroinvestPro1", QStringLiteral("Microinvest Делта Pro"), -1, true,
                           radioGroup(ui->miSoftware));
    ui->MicroinvestPro1->setChecked(true);
    ui->miExportPeriod = submenu(ui->miExport, "miExportPeriod", QStringLiteral("Експорт на период"));
    ui->miExportYearPrev = submenu(ui->miExportPeriod, "miExportYearPrev", QStringLiteral("Миналата година"));
    ui->miExportYearNow = submenu(ui->miExportPeriod, "miExportYearNow", QStringLiteral("Тази година"));
    {
        static const char *const months[12] = {"Януари", "Февруари", "Март", "Април", "Май", "Юни",
                                               "Юли", "Август", "Септември", "Октомври", "Ноември", "Декември"};
        static const char *const prevNames[12] = {"N1", "N28", "N29", "N30", "N31", "N32",
                                                  "N33", "N34", "N35", "N36", "N37", "N38"};
        static const char *const nowNames[12] = {"miExportDataThisYearMonth1", "N2", "N5", "N7", "N9", "N21",
                                                 "N22", "N23", "N24", "N25", "N26", "N27"};
        QList<QAction *> prev;
        for (int m = 0; m < 12; ++m)
            prev << item(ui->miExportYearPrev, prevNames[m], QString::fromUtf8(months[m]), 13 + m);
        // exportMonthItems ends up with this year's months first (tags 1 to 12), then last year's
        // (tags 13 to 24), even though last year's submenu is filled first.
        for (int m = 0; m < 12; ++m)
            ui->exportMonthItems << item(ui->miExportYearNow, nowNames[m], QString::fromUtf8(months[m]), 1 + m);
        ui->exportMonthItems << prev;
    }

    // 6. Fiscal device.
    ui->miFDevices = submenu(ui->PopupMenu1, "miFDevices", QStringLiteral("Фискално устройство"));
    ui->miErpNet = item(ui->miFDevices, "miErpNet", QStringLiteral("Настройки ..."));
    ui->miFDevicePrintInvoice = item(ui->miFDevices, "miFDevicePrintInvoice", QStringLiteral("Печат № и дата на фактура"), -1, true);
    ui->miFDevicePrintLongNames = item(ui->miFDevices, "miFDevicePrintLongNames", QStringLiteral("Печат на дълги имена в коментар"), -1, true);
    ui->miFDeviceUSN = item(ui->miFDevices, "miFDeviceUSN", QStringLiteral("Генериране на УНП"), -1, true);
    ui->miFDevices->addSeparator();
    ui->miMoneyIn = item(ui->miFDevices, "miMoneyIn", QStringLiteral("Служебно въвеждане"));
    ui->miMoneyOut = item(ui->miFDevices, "miMoneyOut", QStringLiteral("Служебно извеждане"));
    ui->miFDevices->addSeparator();
    ui->N12 = item(ui->miFDevices, "N12", QStringLiteral("Дневен отчет без нулиране"));
    ui->N10 = item(ui->miFDevices, "N10", QStringLiteral("Дневен отчет с нулиране"));
    // The fiscal menu starts hidden; step 13 of FormCreate shows it once the fiscal connections
    // are made.
    ui->miFDevices->menuAction()->setVisible(false);

    // 7. Company register.
    ui->miCompanyRegister = submenu(ui->PopupMenu1, "miCompanyRegister", QStringLiteral("Фирмен регистър"));
    ui->miCompanyRegisterSave = submenu(ui->miCompanyRegister, "miCompanyRegisterSave", QStringLiteral("Изпращане на данни към"));
    {
        QActionGroup *g = radioGroup(ui->miCompanyRegisterSave);
        ui->miCompanyRegisterGlobal = item(ui->miCompanyRegisterSave, "miCompanyRegisterGlobal",
                                       QStringLiteral("Глобален фирмен регистър"), -1, true, g);
        // Only the local register carries a tag (1); the global item has none.
        ui->miCompanyRegisterLocal = item(ui->miCompanyRegisterSave, "miCompanyRegisterLocal",
                                      QStringLiteral("Локален фирмен регистър"), 1, true, g);
    }
    ui->miUpdateCompanyRegister = item(ui->miCompanyRegister, "miUpdateCompanyRegister", QStringLiteral("Обновяване на фирмен регистър"));
    ui->miSentToCompanyRegister = item(ui->miCompanyRegister, "miSentToCompanyRegister", QStringLiteral("Участие във фирмен регистър"));
    ui->PopupMenu1->addSeparator();

    // 8. Analysis and update.
    ui->miAnalyze = item(ui->PopupMenu1, "miAnalyze", QStringLiteral("Анализ на софтуера"));
    ui->miUpdate = item(ui->PopupMenu1, "miUpdate", QStringLiteral("Обновяване..."));

    // The other context menus.
    ui->pmCorrectPrice = submenu(nullptr, "pmCorrectPrice", QString());
    ui->miCorrectPriceUp = item(ui->pmCorrectPrice, "miCorrectPriceUp", QStringLiteral("Увеличаване с 0.01 лв."));
    ui->miCorrectPriceDown = item(ui->pmCorrectPrice, "miCorrectPriceDown", QStringLiteral("Намаляване с 0.01 лв."));
    // A right click on the VAT amount or its currency opens the price correction menu at the
    // clicked point.
    for (QLabel *vat : {ui->lblDDSValue, ui->lblDDSValueCurrency}) {
        vat->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(vat, &QWidget::customContextMenuRequested, this,
                [this, vat](const QPoint &pos) { ui->pmCorrectPrice->popup(vat->mapToGlobal(pos)); });
    }
    ui->pmAccounts = submenu(nullptr, "pmAccounts", QString());
}

void TfrmDocument::buildStatusBar()
{
    ui->StatusBar1 = new QStatusBar(this);
    ui->StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    ui->StatusBar1->setFixedHeight(StatusBarHeight);
    ui->StatusBar1->setSizeGripEnabled(false);
    ui->StatusBar1->setCursor(Qt::PointingHandCursor);
    // The first two panels keep at least their widths; the third gets stretch 1 and takes the rest
    // of the bar.
    static const int widths[3] = {130, 120, 50};
    for (int i = 0; i < 3; ++i) {
        auto *panel = new QLabel(ui->StatusBar1);
        panel->setObjectName(QStringLiteral("StatusBar1Panel%1").arg(i));
        panel->setMinimumWidth(widths[i]);
        ui->StatusBar1->addWidget(panel, i == 2 ? 1 : 0);
        m_statusPanels[i] = panel;
    }
    setStatusBar(ui->StatusBar1);
}

void TfrmDocument::layoutAnchored()
{
    // dw and dh are the central area's growth over the design, negative in a smaller window.
    // Example: a 1206×713 central area gives dw = 200 and dh = 100, so the RT date picture at x
    // 957 moves to 1157 and the LRT client name edit, 332 wide, becomes 532.
    const int dw = m_central->width() - DesignWidth;
    const int dh = m_central->height() - DesignCentralHeight;
    for (const Anchored &a : m_anchored) {
        if (!a.widget)
            continue;
        QRect r = a.design;
        const bool left = a.edges & Qt::LeftEdge, right = a.edges & Qt::RightEdge;
        const bool top = a.edges & Qt::TopEdge, bottom = a.edges & Qt::BottomEdge;
        if (left && right)
            r.setWidth(qMax(0, r.width() + dw));
        else if (right)
            r.moveLeft(r.left() + dw);
        if (top && bottom)
            r.setHeight(qMax(0, r.height() + dh));
        else if (bottom)
            r.moveTop(r.top() + dh);
        a.widget->setGeometry(r);
    }
    // In a window narrower than drawn the right-hand buttons move left; the fiscal button
    // then gives way to the left, where only the bank fields sit, which never show with it.
    const int room = ui->btnNewDocument->x() - 6 - ui->btnFDevice->width();
    if (ui->btnFDevice->x() > room)
        ui->btnFDevice->move(qMax(8, room), ui->btnFDevice->y());
}

void TfrmDocument::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    // The anchors are applied first, so AlignRowsHeader runs against the rows box in its new size.
    layoutAnchored();
    AlignRowsHeader();
}

void TfrmDocument::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    layoutAnchored();
    AlignRowsHeader(); // the rows have their final layout only once they are shown
    // Focus is placed only on the first show; later shows keep it where the user left it.
    if (!m_shownOnce) {
        m_shownOnce = true;
        FocusInputField(); // FormShow
    }
}

void TfrmDocument::closeEvent(QCloseEvent *event)
{
    if (m_fiscalWork > 0) {
        // A fiscal request may be on its way: ending now would lose the device's answer
        // (a message box cannot show while the program ends) and leave the user not
        // knowing whether the sale was rung. The window closes once the answer is shown.
        m_closeAfterFiscalWork = true;
        ui->StatusBar1->showMessage(InterfaceText(
            "Фискалното устройство още не е отговорило: програмата ще се затвори след отговора му.",
            "The fiscal device has not answered yet: the program will close after its answer."));
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
    // The calculator is a window of its own: left open or hidden it would keep the
    // program running without its main window.
    if (event->isAccepted())
        frmCalculatorEURO.reset();
}

void TfrmDocument::mousePressEvent(QMouseEvent *event)
{
    // FormClick: a click on the background closes the pop-up calendar.
    if (event->button() == Qt::LeftButton && ui->mcDocument->isVisible())
        ui->mcDocument->hide();
    QMainWindow::mousePressEvent(event);
}

void TfrmDocument::contextMenuEvent(QContextMenuEvent *event)
{
    // A right click that no child takes opens the main menu at the pointer; accepting stops it
    // from going on to a parent.
    ui->PopupMenu1->popup(event->globalPos());
    event->accept();
}

void TfrmDocument::FocusInputField()
{
    QWidget *target = nullptr;
    // InputOnFocus 0, 1 and 2 pick the identifier, VAT number or client name; any other value, or
    // a hidden or disabled target, leaves focus alone.
    switch (SystemOptions.InputOnFocus) {
    case 0: target = ui->edtClientEIK; break;
    case 1: target = ui->edtClientDDS; break;
    case 2: target = ui->edtClientName; break;
    default: return;
    }
    if (target->isVisible() && target->isEnabled())
        target->setFocus(Qt::OtherFocusReason);
}

void TfrmDocument::runStep(const char *name, const std::function<void()> &step)
{
    // ZENTAVOR_STARTUP_TIMES=1 lists how long each step took (for the start-up benchmark).
    static const bool timed = qEnvironmentVariableIsSet("ZENTAVOR_STARTUP_TIMES");
    QElapsedTimer clock;
    if (timed)
        clock.start();
    // The report lives in a destructor so it prints on every exit from runStep, after the catch
    // blocks, and the time covers a failed step as well.
    struct Report {
        const char *name;
        QElapsedTimer &clock;
        ~Report()
        {
            // The figure with "." whatever the system's locale, as QString::number writes it.
            if (timed)
                std::fprintf(stderr, "%-20s %6s ms\n", name,
                             qPrintable(QString::number(clock.nsecsElapsed() / 1e6, 'f', 2)));
        }
    } report{name, clock};
    // Every exception is logged and swallowed, so one failed step, such as a missing picture in
    // setPicture, does not stop the steps after it.
    try {
        step();
    } catch (const std::exception &e) {
        qWarning("start-up step \"%s\" failed: %s", name, e.what());
    } catch (...) {
        qWarning("start-up step \"%s\" failed", name);
    }
}

void TfrmDocument::FormCreate()
{
    // 1.
    runStep("fixing image", [&] {
        FOldCurrencyIndex = 0;
        // setPicture throws on a missing picture; FOldCurrencyIndex is set first, so it is in
        // place either way.
        setPicture(ui->imgFixing, "ICO_DOWNLOAD");
    });
    // 2.
    runStep("lists", [&] {
        SettingsStore.SettingsAreJSON = false;
        // The window's counters start at "1" until the settings are read.
        Numbering.reset();
        ClientList.Clients.clear();
        FMeasures.clear();
        FAccounts.clear();
        FCompanyRegister.reset();
        FMaxRows = 100;
    });
    // 3.
    runStep("VAT rates", [&] {
        LoadVATRates();
        setPicture(ui->imgMaximize, "DOC_ROWS_MAXIMIZE");
    });
    // 4.
    runStep("defaults", [&] {
        // The options take their start values here, before step 11 reads the configuration.
        SystemOptions.setStartValues();
        FDocType = btInvoice;
        m_primaryKind = btInvoice;
    });
    // 5.
    runStep("autocomplete", [&] {
        FLockArticleChange = false;
        FAllArticles.clear();
    });
    // 6. The data folder is the program's own unless the start-up (or a test) chose one.
    runStep("data folder", [&] {
        if (DataFiles.DataFolder.isEmpty())
            SetDataFolder(QCoreApplication::applicationDirPath());
    });
    // 7.
    runStep("date formats", [&] {
        // Step 14 sets the same three date settings again after the configuration has been read.
        AppFormatSettings.DateSeparator = QLatin1Char('.');
        AppFormatSettings.ShortDateFormat = QStringLiteral("dd.mm.yyyy");
        AppFormatSettings.LongDateFormat = QStringLiteral("dd.mm.yyyy");
    });
    // 8.
    runStep("dates", [&] {
        const QString today = QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"));
        ui->edtDate->setText(today);
        ui->edtEventDate->setText(today);
    });
    // 9. The start values are set with the defaults (4).
    // 10.
    runStep("client list", [&] {
        SetDataFolder(DataFiles.DataFolder);
        LoadClientList();
    });
    // 11.
    runStep("configuration", [&] {
        LoadConfiguration();
        // The on/off items show the options in effect. A reading ticks them from the file;
        // without one the options keep their start values, and "Нов ред с Enter" starts on
        // while its item was drawn unticked.
        for (const TMenuSwitch &s : menuSwitches())
            if (QAction *item = s.flag ? menuItem(s.name) : nullptr)
                item->setChecked(*s.flag);
    });
    // An issue that a power cut or a killed copy stopped midway is finished or taken back,
    // as its journal says, before anything reads the archive; the series continues from
    // the counter it leaves. One that cannot be settled now is told, with what to do; the
    // series continues as it will be settled, and one another copy has under way counts as
    // not yet issued.
    runStep("interrupted issue", [&] {
        bool counterRead = false;
        // counterRead tells whether the counter was read even when nothing needed settling; either
        // that or any settled outcome other than Failed and Nothing refreshes the shown number.
        const SettledIssue settled = Numbering.settleLeftoverIssue(DataFiles.DataFolder, &counterRead);
        if (settled.status == SettledIssue::Failed)
            ShowSysMessage(settled.error);
        if (counterRead || (settled.status != SettledIssue::Failed && settled.status != SettledIssue::Nothing))
            ShowNextNumber();
    });
    // 12.
    runStep("VAT list", [&] {
        FillVATPercent();
    });
    // 13.
    runStep("fiscal controls", [&] {
        ui->btnFDevice->setVisible(true);
        ui->miFDevices->menuAction()->setVisible(true);
        connectFiscal();
    });
    // 14.
    runStep("language texts", [&] {
        // Any language other than slBG ticks English.
        const bool bg = SystemOptions.SystemLanguage == slBG;
        (bg ? ui->miLanguageBG : ui->miLanguageEN)->setChecked(true);
        AppFormatSettings.DateSeparator = QLatin1Char('.');
        AppFormatSettings.ShortDateFormat = QStringLiteral("dd.mm.yyyy");
        AppFormatSettings.LongDateFormat = QStringLiteral("dd.mm.yyyy");
        BuildZeroTexts();
        ShowStatusTexts();
    });
    // 15.
    runStep("zero totals", [&] {
        FSumArticles = 0;
        ui->lblSumValue->setText(AppFormatSettings.TotalFormat);
        ui->lblDDSValue->setText(AppFormatSettings.TotalFormat);
        ui->lblAllValue->setText(AppFormatSettings.TotalFormat);
    });
    // 16.
    runStep("language", [&] {
        connectHeaderAndMenus();
        ConnectArchive();
        ConnectIssueCommands();
        RefreshWindow(RefreshLanguage);
        // The English texts leave the rate field as designed: empty.
        ShowStoredFixing();
    });
    // 17.
    runStep("rows box", [&] {
        FRows.clear();
        ConnectRowsAndTotals();
        FsbArticlesHeight = ui->sbArticles->height();
        FLastEIKCorrect = false;
        // Index 0 when the list has any methods, −1 (none) when it is empty; step 22 later selects
        // the stored choice.
        ui->cbPaymentMethod->setCurrentIndex(ui->cbPaymentMethod->count() ? 0 : -1);
    });
    // 18.
    runStep("images", [&] {
        setPicture(ui->imgDocRowAdd, "DOC_ROW_ADD");
        // The four calendar buttons share one picture.
        for (QLabel *calendar : {ui->imgEventDate, ui->imgDate, ui->imgProInvDate, ui->imgPayUntil})
            setPicture(calendar, "M_CALENDAR");
        setPicture(ui->imgRows, "DOC_ROWS_HEADER");
        setPicture(ui->imgMaximize, "DOC_ROWS_MAXIMIZE");
        setPicture(ui->imgCheckEIK, "TICK_RED");
        setPicture(ui->imgAddToRegisterOK, "TICK_GREEN");
        setPicture(ui->imgVIES, "ICO_SEARCH");
        setPicture(ui->imgClear, "ICO_CLEAR");
        setPicture(ui->imgAddRegister, "ICO_ADD");
        setPicture(ui->imgSelect, "ICO_SELECT");
    });
    // 19.
    runStep("document kind", [&] {
        // FDocType doubles as the kind combo's index.
        ui->cbDocKind->setCurrentIndex(FDocType);
        Initialize(FDocType);
    });
    // 20.
    runStep("rows", [&] {
        AddInitialRows();
    });
    // 21.
    runStep("bank details", [&] {
        RefreshWindow(RefreshBank);
    });
    // 22.
    runStep("payment", [&] {
        // A stored method past the end of the list selects nothing rather than a wrong entry.
        ui->cbPaymentMethod->setCurrentIndex(SystemOptions.PaymentMethod < ui->cbPaymentMethod->count() ? SystemOptions.PaymentMethod : -1);
        UpdatePaymentControls();
    });
    // 23.
    runStep("output list", [&] { FOutPutList.clear(); });
    // 24.
    runStep("company register", [&] {
        // The file name is appended straight to DataFolder, so the folder path ends with its
        // separator; the download starts only when the register file is missing and a starter was
        // passed to the constructor.
        if (!QFile::exists(DataFiles.DataFolder + QStringLiteral("brisol.dat")) && m_startRegisterDownload)
            m_startRegisterDownload(DataFiles.DataFolder);
    });
    // 25.
    runStep("catalogue", [&] {
        if (QFile::exists(DataFiles.DataFolder + QStringLiteral("catalog.cnf")))
            LoadCatalogue(DataFiles.DataFolder + QStringLiteral("catalog.cnf"));
    });
    // Set after every step has run, whether or not each one succeeded.
    m_created = true;
}

int TfrmDocument::ConfirmDialog(const QString &Msg, const QStringList &ButtonCaptions, const QString &Caption)
{
    // The caption and buttons apply to this one confirmation: they are set before it and cleared
    // after, so later confirmations get the plain look.
    setConfirmDialogLook(Caption, ButtonCaptions);
    // The answer is whatever messageSink's confirm returns, passed back unchanged.
    const int result = messageSink().confirm(Msg);
    setConfirmDialogLook(QString(), QStringList());
    return result;
}

void TfrmDocument::Label1Click()
{
    // Reading the settings again is a change of every option at once: the window is
    // refreshed as by the settings items, from the options it showed before.
    const ShownOptions before = shownOptions();
    // An issued document is not converted: issued again, its record would change
    // currency. Decided before the reading, which leaves such a document's number alone.
    const bool issuedDocument = IsIssuedAgain();
    // When the reading fails nothing is refreshed; the warning check below still runs.
    if (LoadConfiguration()) {
        // The price mode and digits read are the ones in effect, also for the next new
        // document; a reopened document open now stays in the mode it is shown in and in
        // the digits its rows were issued with, as reopening it after a start with these
        // settings shows it.
        m_priceModeBeforeDocument.reset();
        if (m_documentDigits)
            TakeDocumentPriceMode(before.pricesWithVAT, *m_documentDigits);
        // Only the parts whose shown options changed are refreshed, plus the bank part in every
        // case.
        unsigned parts = changedParts(before, shownOptions()) | RefreshBank;
        // The document this window issued or reopened stays in its currency, as it comes
        // back from the archive after a start with these settings; the currency read is
        // the one "Нов документ" selects. (A currency chosen from the menu still converts
        // it: that is the user's own edit.)
        if (issuedDocument)
            parts &= ~unsigned(RefreshCurrency);
        RefreshWindow(parts);
    }
    // A warning still showing after the reading opens the configuration page with OpenURL.
    if (!ui->pnlWarning->isHidden()) {
        OpenURL(ConfigurationPageURL());
    }
}

void TfrmDocument::ShowNextNumber()
{
    // Invoices, credit and debit notes share one series.
    const int slot = FDocType <= btDebit ? 0 : int(FDocType);
    // A kind at or past DocKindCount has no slot; the number field then keeps its current text.
    if (slot < DocKindCount)
        ui->edtDocNumber->setText(Numbering.LastNumbers[slot]);
}
