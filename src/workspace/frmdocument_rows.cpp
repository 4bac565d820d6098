// The window's side of the document rows: creating and wiring row frames, the limit of
// FMaxRows rows, numbering and stacking them in the rows box, scrolling, the commands
// that add rows and deleting a row.
#include "workspace/frmdocument.h"
#include "workspace/frmdocument_controls.h"

#include "foundation/messages.h"
#include "foundation/options.h"
#include "foundation/tables.h"
#include "workspace/frmarticlerow.h"
#include "workspace/frmcalculatoreuro.h"
#include "document/measures.h"

#include <QApplication>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>


// Events of the rows box and of every control in it: the wheel scrolls the rows (a unit
// list under the mouse must not change instead), a resize of the box resizes the rows
// and a click on its empty part closes the calendar. Also the focus entering the print
// currency and leaving the exchange rate.
class RowsBoxEvents : public QObject {
public:
    explicit RowsBoxEvents(TfrmDocument *window) : QObject(window), m_window(window)
    {
        setObjectName(QStringLiteral("rowsBoxEvents"));
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::Wheel:
            return m_window->ArticlesMouseWheel(static_cast<QWheelEvent *>(event));
        case QEvent::Resize:
            if (watched == m_window->ui->sbArticles->viewport())
                m_window->sbArticlesResize();
            break;
        case QEvent::MouseButtonPress:
            if (watched == m_window->RowsContent())
                m_window->pnlDocumentClick();
            break;
        case QEvent::FocusIn:
            if (watched == m_window->ui->cbPrintCurrency)
                m_window->cbPrintCurrencyEnter();
            break;
        case QEvent::FocusOut:
            if (watched == m_window->ui->edtFixing)
                m_window->edtFixingExit();
            break;
        default:
            break;
        }
        return false;
    }

private:
    TfrmDocument *m_window;
};

namespace {

RowsBoxEvents *rowsBoxEvents(TfrmDocument *window)
{
    if (auto *existing = window->findChild<RowsBoxEvents *>(QStringLiteral("rowsBoxEvents"),
                                                            Qt::FindDirectChildrenOnly))
        return existing;
    return new RowsBoxEvents(window);
}

// The width of a row: the box's inside. Before the window is first shown the box has
// not laid out its viewport yet, so its own inside stands for it.
int rowsWidth(const QScrollArea *box)
{
    return box->isVisible() ? box->viewport()->width() : box->contentsRect().width();
}

int rowPitch(const TfrmArticleRowBrisol *row)
{
    return row->HeightIndex * RowLineHeight + RowMargin + RowMargin;
}

} // namespace

QWidget *TfrmDocument::RowsContent() const
{
    return ui->sbArticles ? ui->sbArticles->widget() : nullptr;
}

void TfrmDocument::ConnectRowsAndTotals()
{
    RowsBoxEvents *events = rowsBoxEvents(this);
    ui->sbArticles->viewport()->installEventFilter(events);
    RowsContent()->installEventFilter(events);

    // The visible scroll bar of the box is the one its offset is read from; sclArticles
    // mirrors it for whoever looks at the rows by that name.
    QScrollBar *bar = ui->sbArticles->verticalScrollBar();
    connect(bar, &QScrollBar::rangeChanged, ui->sclArticles, &QScrollBar::setRange);
    connect(bar, &QScrollBar::valueChanged, ui->sclArticles, &QScrollBar::setValue);
    connect(ui->sclArticles, &QScrollBar::valueChanged, bar, &QScrollBar::setValue);

    connect(ui->imgDocRowAdd, &ImageButton::clicked, this, &TfrmDocument::imgDocRowAddClick);
    for (QAction *item : {ui->N11, ui->N51, ui->N101})
        connect(item, &QAction::triggered, this, [this, item] { N11Click(item); });

    connect(ui->cbDDSPercent, &QComboBox::currentIndexChanged, this, [this] { cbDDSPercentChange(); });
    connect(ui->cbPrintCurrency, &QComboBox::currentIndexChanged, this, [this] { cbPrintCurrencyChange(); });
    connect(ui->miCorrectPriceUp, &QAction::triggered, this, &TfrmDocument::miCorrectPriceUpClick);
    connect(ui->miCorrectPriceDown, &QAction::triggered, this, &TfrmDocument::miCorrectPriceDownClick);
    connect(ui->spSkinButton1, &QPushButton::clicked, this, [this] { ToggleCalculator(frmCalculatorEURO, ui->lblAllValue->text()); });
    ui->cbPrintCurrency->installEventFilter(events);
    ui->edtFixing->installEventFilter(events);
}

void TfrmDocument::LoadMeasures(TIDList &AMeasures, int AMeasureModes)
{
    LoadMeasureList(AMeasures, AMeasureModes);
}

void TfrmDocument::AddRow(int AMeasureID)
{
    QWidget *content = RowsContent();
    int y = 0;
    for (const TfrmArticleRowBrisol *row : FRows)
        y += rowPitch(row);

    auto *row = new TfrmArticleRowBrisol(content);
    FRows.append(row);
    row->move(0, y);
    row->lblNumber->setText(QString::number(FRows.size()));
    row->setMeasures(&FMeasures, AMeasureID);

    // A row that stays shows its line total again once the request is answered; the
    // totals change only when it goes.
    connect(row, &TfrmArticleRowBrisol::deleteRequested, this, [this, row] {
        if (RowClose(row)) {
            row->discard();
            RowAfterClose(row);
        }
    });
    for (auto change : {&TfrmArticleRowBrisol::quantityChanged, &TfrmArticleRowBrisol::priceChanged,
                        &TfrmArticleRowBrisol::discountChanged})
        connect(row, change, this, [this, row] { RowChangeArticle(row); });
    connect(row, &TfrmArticleRowBrisol::addRowRequested, this, [this, row] { RowAddRow(row); });
    connect(row, &TfrmArticleRowBrisol::heightChanged, this, &TfrmDocument::LayoutRows);
    connect(row, &TfrmArticleRowBrisol::nextRowRequested, this, [this, row] { RowSelectNextFrame(row); });
    ConnectRowToCatalogue(row);
    // Tab goes from the header through the rows, in their order, on to the payment:
    // the new row's fields follow the last field of the row above it.
    QWidget *previous = FRows.size() >= 2 ? static_cast<QWidget *>(FRows[FRows.size() - 2]->edtDiscount)
                                          : static_cast<QWidget *>(ui->edtAttachedDocDate);
    for (QWidget *field : {static_cast<QWidget *>(row->memName), static_cast<QWidget *>(row->edtQuantity),
                           static_cast<QWidget *>(row->cbMeasures), static_cast<QWidget *>(row->edtPrice),
                           static_cast<QWidget *>(row->edtDiscount)}) {
        setTabOrder(previous, field);
        previous = field;
    }
    RowsBoxEvents *events = rowsBoxEvents(this);
    row->installEventFilter(events);
    for (QWidget *child : row->findChildren<QWidget *>())
        child->installEventFilter(events);

    row->resize(rowsWidth(ui->sbArticles), row->height());
    row->hideArticleImage();

    // The name is set after the wiring, so the row's name handlers see it.
    if (FRows.size() == 1)
        row->memName->setPlainText(SystemOptions.Row1Text);
    else if (FRows.size() == 2)
        row->memName->setPlainText(SystemOptions.Row2Text);

    row->show();
    row->lblPriceCurrency->setText(ui->lblAllValueCurrency->text());
    row->DDSPercent = SelectedVATRate();
    if (FRows.size() >= FMaxRows)
        ui->imgDocRowAdd->hide();
    LayoutRows();
}

void TfrmDocument::AddRows(int ACount)
{
    if (ACount < 1 || FRows.size() + ACount > FMaxRows)
        return;
    for (int i = 0; i < ACount; ++i)
        AddRow(SystemOptions.MeasureID);
}

void TfrmDocument::AddInitialRows()
{
    AddRows(SystemOptions.RowsInDocument);
    for (TfrmArticleRowBrisol *row : FRows)
        row->setMeasures(&FMeasures, SystemOptions.MeasureID);
}

void TfrmDocument::ClearRows()
{
    while (!FRows.isEmpty()) {
        TfrmArticleRowBrisol *row = FRows.takeLast();
        ForgetAutocompleteRow(row);
        delete row;
    }
    ui->imgDocRowAdd->show();
    LayoutRows();
    RecalculateTotals();
}

void TfrmDocument::btnAddArticleClick()
{
    if (FRows.size() >= FMaxRows)
        return;
    AddRow(SystemOptions.MeasureID);
    FRows.last()->memName->setFocus(Qt::OtherFocusReason);
    QScrollBar *bar = ui->sbArticles->verticalScrollBar();
    bar->setValue(bar->maximum());
}

void TfrmDocument::imgDocRowAddClick()
{
    if (FRows.size() >= FMaxRows)
        return;
    btnAddArticleClick();
    if (FRows.size() >= 2)
        FRows.last()->edtDiscount->setText(FRows[FRows.size() - 2]->edtDiscount->text());
}

void TfrmDocument::N11Click(QAction *Sender)
{
    AddRows(Sender->data().toInt());
}

void TfrmDocument::LayoutRows()
{
    int y = 0;
    for (int i = 0; i < FRows.size(); ++i) {
        TfrmArticleRowBrisol *row = FRows[i];
        row->lblNumber->setText(QString::number(i + 1));
        row->lblNumber->setBackgroundRole(QPalette::Button);
        row->move(0, y);
        y += rowPitch(row);
    }
    // The box scrolls over exactly the stacked rows; resizing the content now (not at
    // the next layout pass) gives the scroll bar its new range at once.
    QWidget *content = RowsContent();
    content->setMinimumHeight(y);
    content->resize(rowsWidth(ui->sbArticles), qMax(y, ui->sbArticles->viewport()->height()));
    AlignRowsHeader();
    if (!FRows.isEmpty() && FRows.last()->memName->hasFocus()) {
        QScrollBar *bar = ui->sbArticles->verticalScrollBar();
        bar->setValue(bar->maximum());
    }
}

bool TfrmDocument::RowClose(TfrmArticleRowBrisol *row)
{
    ui->imgDocRowAdd->show();
    if (FRows.size() == 1) {
        ShowSysMessage(QStringLiteral("Документът трябва да има един или повече редове!"));
        return false;
    }
    if (!row || !FRows.contains(row))
        return false;
    row->lblSum->setText(AppFormatSettings.RowTotalFormat);
    FRows.removeOne(row);
    // The autocomplete list must never write into a row that is gone.
    ForgetAutocompleteRow(row);
    LayoutRows();
    return true;
}

bool TfrmDocument::RowAfterClose(TfrmArticleRowBrisol *)
{
    RecalculateTotals();
    return true;
}

void TfrmDocument::RowChangeArticle(TfrmArticleRowBrisol *)
{
    RecalculateTotals();
}

void TfrmDocument::RowAddRow(TfrmArticleRowBrisol *)
{
    btnAddArticleClick();
}

void TfrmDocument::RowSelectNextFrame(TfrmArticleRowBrisol *row)
{
    const int index = row ? FRows.indexOf(row) : -1;
    if (index >= 0 && index + 1 < FRows.size()) {
        FRows[index + 1]->memName->setFocus(Qt::TabFocusReason);
        return;
    }
    // After the last row the focus goes to the first control below the rows box.
    for (QWidget *next : {static_cast<QWidget *>(ui->cbPaymentMethod), static_cast<QWidget *>(ui->cbPaymentUntil),
                          static_cast<QWidget *>(ui->edtIBAN), static_cast<QWidget *>(ui->memNullValue),
                          static_cast<QWidget *>(ui->cbDDSPercent), static_cast<QWidget *>(ui->btnPrint)}) {
        if (next && next->isVisibleTo(this) && next->isEnabled()) {
            next->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

bool TfrmDocument::ArticlesMouseWheel(QWheelEvent *event)
{
    const QPoint local = ui->sbArticles->mapFromGlobal(event->globalPosition().toPoint());
    if (!ui->sbArticles->rect().contains(local))
        return false;
    QScrollBar *bar = ui->sbArticles->verticalScrollBar();
    const int lines = qMax(1, QApplication::wheelScrollLines());
    bar->setValue(bar->value() - event->angleDelta().y() * lines);
    event->accept();
    return true;
}

void TfrmDocument::sbArticlesResize()
{
    const int width = rowsWidth(ui->sbArticles);
    RowsContent()->setUpdatesEnabled(false);
    bool heightChanged = false;
    for (TfrmArticleRowBrisol *row : FRows) {
        row->resize(width, row->height());
        // A wider or narrower box wraps the names anew.
        heightChanged = row->fitHeightToName() || heightChanged;
    }
    if (heightChanged)
        LayoutRows();
    RowsContent()->setUpdatesEnabled(true);
    AlignRowsHeader();
}

void TfrmDocument::AlignRowsHeader()
{
    const int width = ui->pnlRowsHeader->width();
    const int height = ui->pnlRowsHeader->height();
    ui->imgRows->setGeometry(0, 0, width, height);
    ui->imgDocRowAdd->move(width - ui->imgDocRowAdd->width() - 4, ui->imgDocRowAdd->y());
    ui->imgMaximize->move(ui->imgDocRowAdd->x() - ui->imgMaximize->width() - 4, ui->imgMaximize->y());
    if (FRows.isEmpty())
        return;
    const TfrmArticleRowBrisol *row = FRows.first();
    const int origin = ui->pnlRowsHeader->mapTo(this, QPoint()).x();
    auto left = [&](const QWidget *c) { return c->mapTo(this, QPoint()).x() - origin; };
    auto right = [&](const QWidget *c) { return left(c) + c->width(); };
    auto place = [&](QLabel *title, int from, int to, Qt::Alignment alignment) {
        title->setGeometry(from, title->y(), qMax(0, to - from), title->height());
        title->setAlignment(alignment | Qt::AlignVCenter);
    };
    // Each title spans its column and the gap after it; the discount column is narrower
    // than its title, so that title is centred over it with some room either side.
    place(ui->lblArticlesName, left(row->memName) + 10, left(row->edtQuantity) - 4, Qt::AlignLeft);
    place(ui->lblArticlesQuantity, left(row->edtQuantity) - 4, left(row->cbMeasures), Qt::AlignHCenter);
    place(ui->lblArticlesMeasure, left(row->cbMeasures), left(row->edtPrice), Qt::AlignHCenter);
    place(ui->lblArticlesPrice, left(row->edtPrice), right(row->lblPriceCurrency), Qt::AlignHCenter);
    const int discountMiddle = left(row->edtDiscount) + row->edtDiscount->width() / 2;
    place(ui->lblArticlesDiscount, discountMiddle - 30, discountMiddle + 30, Qt::AlignHCenter);
    const int sumEnd = qMin(right(row->lblSum), ui->imgMaximize->x() - 4);
    place(ui->lblArticlesSum, sumEnd - 100, sumEnd, Qt::AlignRight);
}

void TfrmDocument::pnlDocumentClick()
{
    if (ui->mcDocument->isVisible())
        ui->mcDocument->hide();
}
