#include "workspace/frmarticlerow.h"
#include "document/measures.h"

#include "foundation/formatting.h"
#include "foundation/options.h"
#include "foundation/texthelpers.h"
#include "document/totals.h"

#include <QAbstractTextDocumentLayout>
#include <QKeyEvent>
#include <QLocale>
#include <QPixmap>
#include <QTextBlock>
#include <QTextLayout>

#include <exception>


namespace {

constexpr int DesignWidth = 981;
constexpr int DesignHeight = 30;

// Cleans a typed or pasted number until it is stable. A text that is no number gives
// the fallback (with the message of ValidatePastedNumber); the fallback is the row's
// own text and is taken as it is, so a fallback written with other digits than the
// current ones cannot make the edit bounce between texts.
QString validatedNumber(const QString &text, const QString &fallback, int maxDecimals)
{
    QString current = text;
    for (;;) {
        const QString next = ValidatePastedNumber(current, fallback, maxDecimals);
        if (next == current || next == fallback)
            return next;
        current = next;
    }
}

QString generalNumberText(double value)
{
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    return locale.toString(value, 'g', QLocale::FloatingPointShortest);
}

QFont pixelFont(const QFont &base, int pixels)
{
    QFont font(base);
    font.setPixelSize(pixels);
    return font;
}

} // namespace

TfrmArticleRowBrisol::TfrmArticleRowBrisol(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("frmArticleRowBrisol"));
    // A row is created hidden: the window fills it before its change handlers may act.
    setVisible(false);
    resize(DesignWidth, DesignHeight);
    setFrameShape(QFrame::NoFrame);
    const QFont editFont = pixelFont(font(), 13);
    const QFont labelFont = pixelFont(font(), 12);

    lblNumber = new QLabel(this);
    lblNumber->setObjectName(QStringLiteral("lblNumber"));
    lblNumber->setFont(labelFont);
    lblNumber->setGeometry(10, 5, 20, 18);

    memName = new MemoEdit(this);
    memName->setObjectName(QStringLiteral("memName"));
    memName->setFont(editFont);
    memName->setMaxLength(5000);
    memName->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    memName->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    memName->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memName->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memName->setTabChangesFocus(true);
    memName->setGeometry(30, 3, 470, RowLineHeight);
    m_nameRightGap = DesignWidth - (30 + 470);

    imgArticle = new QLabel(this);
    imgArticle->setObjectName(QStringLiteral("imgArticle"));

    auto numberEdit = [&](const char *name, int maxLength) {
        auto *edit = new LineEdit(this);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setFont(editFont);
        edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        edit->setMaxLength(maxLength);
        edit->installEventFilter(this);
        return edit;
    };
    edtQuantity = numberEdit("edtQuantity", 15);
    edtQuantity->setText(QStringLiteral("1"));

    cbMeasures = new QComboBox(this);
    cbMeasures->setObjectName(QStringLiteral("cbMeasures"));
    cbMeasures->setFont(editFont);
    cbMeasures->setMaxVisibleItems(16);
    cbMeasures->setEditable(false);
    cbMeasures->installEventFilter(this);

    edtPrice = numberEdit("edtPrice", 11);

    lblPriceCurrency = new QLabel(this);
    lblPriceCurrency->setObjectName(QStringLiteral("lblPriceCurrency"));
    lblPriceCurrency->setFont(labelFont);

    edtDiscount = numberEdit("edtDiscount", 5);

    lblSum = new QLabel(this);
    lblSum->setObjectName(QStringLiteral("lblSum"));
    lblSum->setFont(labelFont);
    lblSum->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    imgDel = new ImageButton(this);
    imgDel->setObjectName(QStringLiteral("imgDel"));
    imgDel->setCursor(Qt::PointingHandCursor);
    imgDel->setToolTip(QStringLiteral("Изтриване на ред"));
    imgDel->setAttribute(Qt::WA_TranslucentBackground);
    try {
        imgDel->setPixmap(PngResource(QStringLiteral("DOC_ROW_REMOVE")));
    } catch (const std::exception &) {
        imgDel->setText(QStringLiteral("×")); // the button still works without its picture
    }

    setTabOrder(memName, edtQuantity);
    setTabOrder(edtQuantity, cbMeasures);
    setTabOrder(cbMeasures, edtPrice);
    setTabOrder(edtPrice, edtDiscount);

    memName->installEventFilter(this);
    connect(memName, &QPlainTextEdit::textChanged, this, &TfrmArticleRowBrisol::memNameChange);
    connect(edtQuantity, &QLineEdit::textChanged, this, &TfrmArticleRowBrisol::edtQuantityChange);
    connect(edtPrice, &QLineEdit::textChanged, this, &TfrmArticleRowBrisol::edtPriceChange);
    connect(edtDiscount, &QLineEdit::textChanged, this, &TfrmArticleRowBrisol::edtDiscountChange);
    connect(cbMeasures, &QComboBox::currentIndexChanged, this, &TfrmArticleRowBrisol::cbMeasuresChange);
    connect(imgDel, &ImageButton::clicked, this, &TfrmArticleRowBrisol::imgDelClick);

    FLockCalculate = true;
    edtPrice->clear();
    lblSum->setText(AppFormatSettings.RowTotalFormat);
    FLockCalculate = false;
    HeightIndex = 1;
    lblPriceCurrency->setText(SystemOptions.CurrencySufix);
    layoutControls();
}

TfrmArticleRowBrisol::~TfrmArticleRowBrisol()
{
    // The fields are deleted after this body; their last focus events must not reach
    // a half-destroyed row.
    for (QObject *child : findChildren<QObject *>())
        child->removeEventFilter(this);
}

void TfrmArticleRowBrisol::layoutControls()
{
    // Everything right of the name keeps its distance to the right edge, so a wider
    // row widens only the name.
    const int w = width();
    auto right = [w](int designLeft) { return w - (DesignWidth - designLeft); };
    const int nameLeft = memName->x();
    memName->setGeometry(nameLeft, 3, qMax(20, w - m_nameRightGap - nameLeft), memName->height());
    imgArticle->setGeometry(right(505), 3, 24, 24);
    edtQuantity->setGeometry(right(534), 3, 61, 24);
    cbMeasures->setGeometry(right(605), 3, 82, 24);
    edtPrice->setGeometry(right(698), 3, 72, 24);
    // 30 px rather than the drawn 24, so "BGN" is not clipped; the gap to the discount allows it.
    lblPriceCurrency->setGeometry(right(774), 8, 30, 16);
    edtDiscount->setGeometry(right(804), 3, 40, 24);
    lblSum->setGeometry(right(937) - 90, 8, 90, 16);
    imgDel->setGeometry(right(950), 3, 24, 24);
}

void TfrmArticleRowBrisol::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    layoutControls();
}

void TfrmArticleRowBrisol::hideArticleImage()
{
    imgArticle->hide();
    m_nameRightGap -= 26;
    layoutControls();
}

int TfrmArticleRowBrisol::nameLineCount() const
{
    // Counted from the row's own geometry, not from the memo's viewport, so the count
    // is right while the row is still hidden and its viewport not laid out.
    const int nameWidth = width() - m_nameRightGap - memName->x();
    const qreal textWidth = nameWidth - 2 * memName->frameWidth()
        - 2 * memName->document()->documentMargin();
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    int lines = 0;
    for (QTextBlock block = memName->document()->begin(); block.isValid(); block = block.next()) {
        QTextLayout layout(block.text(), memName->font());
        layout.setTextOption(option);
        layout.beginLayout();
        int blockLines = 0;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(qMax<qreal>(1, textWidth));
            ++blockLines;
        }
        layout.endLayout();
        lines += qMax(1, blockLines);
    }
    return qMax(1, lines);
}

bool TfrmArticleRowBrisol::fitHeightToName()
{
    const int lines = nameLineCount();
    if (lines == HeightIndex)
        return false;
    HeightIndex = lines;
    memName->resize(memName->width(), RowLineHeight * lines);
    resize(width(), (RowLineHeight + RowMargin) * lines);
    return true;
}

void TfrmArticleRowBrisol::memNameChange()
{
    if (fitHeightToName())
        emit heightChanged();
    ArticleObject.Name = memName->toPlainText();
    emit nameChanged();
}

void TfrmArticleRowBrisol::ShowLineTotal()
{
    if (FLockCalculate)
        return;
    lblSum->setText(LineTotalCaption(ArticleObject.Price, ArticleObject.Discount, ArticleObject.Quantity));
}

void TfrmArticleRowBrisol::UpdatePriceWithVat()
{
    if (DDSPercent != 0) {
        double value = 0;
        const QString text = FormatFloatDigits(6, ArticleObject.Price * 100 / (DDSPercent + 100));
        ArticleObject.PriceWithVAT = TryParseNumber(text, value) ? value : 0;
    } else {
        ArticleObject.PriceWithVAT = ArticleObject.Price;
    }
}

void TfrmArticleRowBrisol::edtQuantityChange()
{
    if (!active())
        return;
    const QString text = edtQuantity->text();
    if (text.isEmpty())
        return;
    const QString valid = validatedNumber(text, QStringLiteral("1"), SystemOptions.QuantityDecimals);
    if (valid != text) {
        edtQuantity->setText(valid); // this handler runs again on the clean text
        return;
    }
    double value = 0;
    if (text != QLatin1String("-") && TryParseNumber(text, value))
        ArticleObject.Quantity = value;
    ShowLineTotal();
    emit quantityChanged();
}

void TfrmArticleRowBrisol::edtPriceChange()
{
    if (!active())
        return;
    const QString text = edtPrice->text();
    if (text.isEmpty() || text == QLatin1String("-")) {
        // An emptied price counts as no price, so the line total shows what is counted.
        ArticleObject.Price = 0;
    } else {
        const QString valid = validatedNumber(text, AppFormatSettings.PriceFormat, AppFormatSettings.CurrencyDecimals);
        if (valid != text) {
            edtPrice->setText(valid);
            return;
        }
        double value = 0;
        if (TryParseNumber(text, value))
            ArticleObject.Price = value;
    }
    UpdatePriceWithVat();
    ShowLineTotal();
    emit priceChanged();
}

void TfrmArticleRowBrisol::edtDiscountChange()
{
    if (!active())
        return;
    const QString text = edtDiscount->text();
    const QString valid = validatedNumber(text, QStringLiteral("0"), AppFormatSettings.CurrencyDecimals);
    if (valid != text) {
        edtDiscount->setText(valid);
        return;
    }
    double value = 0;
    ArticleObject.Discount = (text.isEmpty() || text == QLatin1String("-") || !TryParseNumber(text, value))
        ? 0
        : value;
    ShowLineTotal();
    emit discountChanged();
}

void TfrmArticleRowBrisol::cbMeasuresChange(int)
{
    // The unit shown is the unit of the row: a later re-formatting of the row must not
    // bring back the unit it was created with.
    ArticleObject.MeasureID = selectedMeasureID();
    emit unitChanged(ArticleObject.MeasureID);
}

void TfrmArticleRowBrisol::numberEditExit(LineEdit *edit)
{
    QString text = edit->text();
    if (text.endsWith(DecimalSeparator())) {
        text.chop(DecimalSeparator().size());
        edit->setText(text);
    }
    // A quantity left empty or as a lone "-" would keep counting the previous quantity.
    if (edit == edtQuantity && (text.isEmpty() || text == QLatin1String("-")))
        edit->setText(QStringLiteral("1"));
}

bool TfrmArticleRowBrisol::numberEditKeyPress(LineEdit *edit, QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (OptionFlags.NewRowEnter)
            emit addRowRequested();
        else
            RowSelectNextControl(edit, event->modifiers() & Qt::ShiftModifier);
        return true;
    }
    const QString typed = event->text();
    if (typed.isEmpty() || !typed.at(0).isPrint() || (event->modifiers() & Qt::ControlModifier))
        return false; // editing, selection and clipboard keys pass
    const QChar typedKey = typed.at(0);
    // A selection is replaced by what is typed, its sign and separator with it: the key is
    // judged by the text that stays.
    const QString kept = TextAfterTyping(edit);
    if (typedKey == QLatin1Char('-') && kept.contains(QLatin1Char('-')))
        return true;
    QChar key = typedKey;
    FilterNumericKey(kept, key);
    if (key.isNull())
        return true;
    if (key != typedKey) {
        // "." or "," typed: the locale's separator goes in instead.
        if (edit->hasSelectedText() || edit->text().size() < edit->maxLength())
            edit->insert(QString(key));
        return true;
    }
    return false;
}

bool TfrmArticleRowBrisol::functionKey(QKeyEvent *event)
{
    if (event->key() != Qt::Key_F10 && event->key() != Qt::Key_F11)
        return false;
    try {
        edtPrice->setText(event->key() == Qt::Key_F10 ? PriceWithoutVAT(edtPrice->text(), DDSPercent)
                                                      : EURToBGN(edtPrice->text()));
    } catch (const std::exception &) {
        // A price that is no number has nothing to convert.
    }
    updatePriceHint();
    return true;
}

void TfrmArticleRowBrisol::updatePriceHint()
{
    try {
        edtPrice->setToolTip(VATPriceHint(edtPrice->text(), DDSPercent));
    } catch (const std::exception &) {
        edtPrice->setToolTip(QString());
    }
}

void TfrmArticleRowBrisol::RowSelectNextControl(QWidget *sender, bool backwards)
{
    const QList<QWidget *> order{memName, edtQuantity, cbMeasures, edtPrice, edtDiscount};
    const int index = order.indexOf(sender);
    if (index < 0)
        return;
    if (backwards) {
        order[(index + order.size() - 1) % order.size()]->setFocus(Qt::BacktabFocusReason);
    } else if (sender == edtDiscount) {
        emit nextRowRequested();
    } else {
        order[index + 1]->setFocus(Qt::TabFocusReason);
    }
}

bool TfrmArticleRowBrisol::eventFilter(QObject *watched, QEvent *event)
{
    auto *edit = qobject_cast<LineEdit *>(watched);
    const bool numberEdit = edit && (edit == edtQuantity || edit == edtPrice || edit == edtDiscount);
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto *key = static_cast<QKeyEvent *>(event);
        if (watched == memName) {
            if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
                return false;
            emit nameEnterPressed();
            return true; // the name never takes a line break from the keyboard
        }
        if (watched == cbMeasures) {
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                RowSelectNextControl(cbMeasures, key->modifiers() & Qt::ShiftModifier);
                return true;
            }
            return false;
        }
        if (numberEdit) {
            if ((edit == edtPrice || edit == edtDiscount) && functionKey(key))
                return true;
            return numberEditKeyPress(edit, key);
        }
        break;
    }
    case QEvent::KeyRelease:
        if (watched == edtPrice)
            updatePriceHint();
        break;
    case QEvent::FocusOut:
        if (numberEdit)
            numberEditExit(edit);
        break;
    case QEvent::MouseButtonRelease:
        if (watched == edtQuantity && edtQuantity->text() == QLatin1String("1"))
            edtQuantity->selectAll();
        break;
    default:
        break;
    }
    return QFrame::eventFilter(watched, event);
}

void TfrmArticleRowBrisol::UpdateControls()
{
    if (memName->toPlainText() != ArticleObject.Name)
        memName->setPlainText(ArticleObject.Name);
    FLockCalculate = true;
    edtQuantity->setText(FormatQuantity(ArticleObject.Quantity));
    edtPrice->setText(FormatFloatDigits(-1, ArticleObject.Price));
    FLockCalculate = false;
    updatePriceHint();
    edtDiscount->setText(generalNumberText(ArticleObject.Discount));
    ShowLineTotal();
    if (Measures)
        setMeasures(Measures, ArticleObject.MeasureID);
}

void TfrmArticleRowBrisol::setMeasures(const TIDList *list, int measureID)
{
    Measures = list;
    {
        const QSignalBlocker blocker(cbMeasures);
        cbMeasures->clear();
        if (list) {
            for (int i = 0; i < list->count(); ++i) {
                const TIDObject *unit = list->object(i);
                cbMeasures->addItem(list->line(i), unit ? unit->ID : 0);
            }
        }
    }
    selectMeasure(measureID);
}

void TfrmArticleRowBrisol::selectMeasure(int measureID)
{
    const QSignalBlocker blocker(cbMeasures);
    // A unit added for an earlier choice goes: the list is the window's again.
    if (Measures)
        while (cbMeasures->count() > Measures->count())
            cbMeasures->removeItem(cbMeasures->count() - 1);
    int index = -1;
    for (int i = 0; i < cbMeasures->count() && index < 0; ++i)
        if (cbMeasures->itemData(i).toInt() == measureID)
            index = i;
    if (index < 0) {
        // A unit the interface language has no name for (a Bulgarian unit in the English
        // interface) stays the row's unit, shown by its name in the other table.
        if (const std::optional<MeasureItem> unit = MeasureItemOfAnyTable(measureID, 0)) {
            cbMeasures->addItem(unit->text, unit->id);
            index = cbMeasures->count() - 1;
        }
    }
    if (index < 0 && cbMeasures->count() > 0)
        index = 0; // a unit no table knows shows the first one
    cbMeasures->setCurrentIndex(index);
    ArticleObject.MeasureID = index >= 0 ? selectedMeasureID() : measureID;
}

int TfrmArticleRowBrisol::selectedMeasureID() const
{
    return cbMeasures->currentIndex() >= 0 ? cbMeasures->currentData().toInt() : 0;
}

void TfrmArticleRowBrisol::setArticle(const TArticleObject &article, const QString &nameText,
                                      const QString &priceText)
{
    ArticleObject.ID = article.ID;
    ArticleObject.Name = article.Name;
    ArticleObject.Price = article.Price;
    ArticleObject.PriceWithVAT = article.PriceWithVAT;
    ArticleObject.Code = article.Code;
    ArticleObject.Barcode = article.Barcode;
    memName->setPlainText(nameText);
    edtPrice->setText(priceText);
    // Also when the price text was already there and ran no handler.
    UpdatePriceWithVat();
    selectMeasure(article.MeasureID);
}

void TfrmArticleRowBrisol::imgDelClick()
{
    lblSum->setText(AppFormatSettings.RowTotalFormat);
    emit deleteRequested();
    if (!m_discarded)
        ShowLineTotal(); // a row that stays keeps its line total
}

void TfrmArticleRowBrisol::discard()
{
    // The click may still be being delivered to this row: it leaves the rows box now and
    // is destroyed once the event is over.
    m_discarded = true;
    hide();
    setParent(nullptr);
    deleteLater();
}
