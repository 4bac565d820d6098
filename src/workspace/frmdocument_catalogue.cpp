// The article catalogue of the main window and the list of matching articles shown under
// a row's name while it is typed; choosing an article fills the row.
#include "foundation/formatting.h"
#include "foundation/options.h"
#include "document/catalogue.h"
#include "document/cipher.h"
#include "workspace/frmarticlerow.h"
#include "workspace/frmdocument.h"
#include "workspace/frmdocument_controls.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>

namespace {

// lvAutocomplete's Tag: 1 while the focus is being handed from a name to the list, so
// that leaving the name does not hide the list.
const char *const TagProperty = "Tag";

// Column order of lvAutocomplete; the same indices pick the texts out of CatalogueListTexts, so
// its list must keep this order. ColumnCount comes last and counts the columns before it (6).
enum Column { ColCode, ColName, ColPriceWithVat, ColPrice, ColID, ColMeasureID, ColumnCount };

// Where the list sits in the design: 38 pixels from the left, 745 wide in a 1006 wide
// window, following the window's right edge.
constexpr int ListLeft = 38;
// 223 pixels: 1006 - 38 - 745.
constexpr int ListRightGap = 1006 - 38 - 745;

// The sender is a row's name edit, so the row is found by walking up its parents; the first
// TfrmArticleRowBrisol wins, and nullptr comes back when none is found.
TfrmArticleRowBrisol *rowOf(QObject *sender)
{
    for (QObject *o = sender; o; o = o->parent())
        if (auto *row = qobject_cast<TfrmArticleRowBrisol *>(o))
            return row;
    return nullptr;
}

int tagOf(const QWidget *w)
{
    return w->property(TagProperty).toInt();
}

// Focus to the next (or previous) control after `from` that takes the focus by Tab.
void focusNextFrom(QWidget *from, bool backwards)
{
    QWidget *w = from;
    // The guard bounds the walk even if the chain never leads back to `from`; coming back to
    // `from` without a match leaves the focus where it is.
    for (int guard = 0; guard < 10000; ++guard) {
        w = backwards ? w->previousInFocusChain() : w->nextInFocusChain();
        if (!w || w == from)
            return;
        if ((w->focusPolicy() & Qt::TabFocus) && w->isVisible() && w->isEnabled() && w->window() == from->window()
            && !w->focusProxy()) {
            w->setFocus(backwards ? Qt::BacktabFocusReason : Qt::TabFocusReason);
            return;
        }
    }
}

} // namespace

// Focus, keys and the mouse of the name edits and of the list.
class AutocompleteFilter : public QObject {
public:
    AutocompleteFilter(TfrmDocument *window, QObject *parent) : QObject(parent), m_window(window) {}

protected:
    // One filter serves the list and every row's name edit: events of the list are handled first,
    // and anything else watched counts as a name edit.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        QTreeWidget *list = m_window->ui->lvAutocomplete;
        if (watched == list) {
            if (event->type() == QEvent::KeyPress) {
                auto *key = static_cast<QKeyEvent *>(event);
                if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                    // lvAutocompleteKeyPress
                    if (!list->selectedItems().isEmpty())
                        m_window->TakeAutocompleteChoice();
                    // Enter is consumed even with no line selected, so it never reaches the list
                    // itself.
                    return true;
                }
                if (key->key() == Qt::Key_Escape) {
                    list->setProperty(TagProperty, 0);
                    list->hide();
                    if (m_window->FLastRow)
                        m_window->FLastRow->memName->setFocus();
                    return true;
                }
            } else if (event->type() == QEvent::KeyRelease) {
                // lvAutocompleteKeyUp: Up on the first line goes back to the name.
                auto *key = static_cast<QKeyEvent *>(event);
                const QList<QTreeWidgetItem *> selected = list->selectedItems();
                if (key->key() == Qt::Key_Up && !selected.isEmpty()
                    && list->indexOfTopLevelItem(selected.first()) == 0 && m_window->FLastRow) {
                    list->setProperty(TagProperty, 0);
                    m_window->FLastRow->memName->setFocus();
                    return true;
                }
            } else if (event->type() == QEvent::FocusOut) {
                // Focus leaving the list for anything but its row's name closes it.
                auto *focus = static_cast<QFocusEvent *>(event);
                if (focus->reason() != Qt::PopupFocusReason && m_window->FLastRow
                    && QApplication::focusWidget() != m_window->FLastRow->memName)
                    list->hide();
            }
            // The list's events are only watched here, never eaten, except the keys handled above.
            return false;
        }
        switch (event->type()) {
        case QEvent::FocusIn:
            m_window->RowNameEnter(watched);
            break;
        case QEvent::FocusOut:
            m_window->RowNameExit(watched);
            break;
        case QEvent::KeyPress:
            return m_window->RowNameKeyDown(watched, static_cast<QKeyEvent *>(event));
        default:
            break;
        }
        return false;
    }

private:
    TfrmDocument *m_window;
};

namespace {

// One filter per window, installed on the list and on every row's name; a second call finds the
// first by object name instead of creating another.
AutocompleteFilter *autocompleteFilter(TfrmDocument *window)
{
    // The filter has no meta-object of its own: find it by name, check it by type.
    const QString name = QStringLiteral("autocompleteFilter");
    if (auto *existing = dynamic_cast<AutocompleteFilter *>(
            window->findChild<QObject *>(name, Qt::FindDirectChildrenOnly)))
        return existing;
    auto *filter = new AutocompleteFilter(window, window);
    filter->setObjectName(name);
    return filter;
}

} // namespace

void TfrmDocument::SetupAutocomplete()
{
    if (!FCatalogue)
        FCatalogue = std::make_shared<Catalogue>();
    QTreeWidget *list = ui->lvAutocomplete;
    // Tag starts at 0, so leaving a name hides the list until Down hands the focus over.
    list->setProperty(TagProperty, 0);
    list->setColumnCount(ColumnCount);
    list->setHeaderLabels({QStringLiteral("Арт. №"), QStringLiteral("Име"), QStringLiteral("Цена с ДДС"),
                           QStringLiteral("Ед. цена"), QStringLiteral("ID"), QStringLiteral("MeasureID")});
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A click chooses without taking the focus from the name; Down hands the focus over.
    list->setFocusPolicy(Qt::NoFocus);
    list->viewport()->setCursor(Qt::PointingHandCursor);
    // itemEntered fires only with mouse tracking on, and the tracking has to be on the viewport as
    // well as on the list.
    list->setMouseTracking(true);
    list->viewport()->setMouseTracking(true);
    QHeaderView *header = list->header();
    header->setSectionsClickable(false);
    header->setStretchLastSection(false);
    header->setMinimumSectionSize(0);
    list->setColumnWidth(ColCode, 95);
    list->setColumnWidth(ColName, 475);
    list->setColumnWidth(ColPriceWithVat, 92);
    list->setColumnWidth(ColPrice, 83);
    list->headerItem()->setTextAlignment(ColPriceWithVat, Qt::AlignRight | Qt::AlignVCenter);
    list->headerItem()->setTextAlignment(ColPrice, Qt::AlignRight | Qt::AlignVCenter);
    // ID and MeasureID stay in the items but are never shown; the article's catalogue index
    // travels in each item's UserRole data instead.
    list->setColumnHidden(ColID, true);
    list->setColumnHidden(ColMeasureID, true);
    list->hide();

    connect(list, &QTreeWidget::itemClicked, this, [this] { lvAutocompleteClick(); });
    // lvAutocompleteMouseMove: the line under the mouse is the selected one.
    connect(list, &QTreeWidget::itemEntered, this,
            [list](QTreeWidgetItem *item) { list->setCurrentItem(item); });
    list->installEventFilter(autocompleteFilter(this));
}

void TfrmDocument::LoadCatalogue(const QString &AFileName)
{
    if (!FCatalogue)
        FCatalogue = std::make_shared<Catalogue>();
    // The pass-phrase settings are read before CataloguePassPhrase is asked for the key.
    ReadPassPhraseSettings();
    FCatalogue->load(AFileName, CataloguePassPhrase());
}

void TfrmDocument::ConnectRowToCatalogue(TfrmArticleRowBrisol *row)
{
    // The property marks a row as already wired, so calling this twice neither doubles the
    // connections nor installs the filter twice.
    if (!row || row->property("catalogueConnected").toBool())
        return;
    row->setProperty("catalogueConnected", true);
    connect(row, &TfrmArticleRowBrisol::nameChanged, this, [this, row] { SearchArticles(row); });
    connect(row, &TfrmArticleRowBrisol::nameEnterPressed, this, [this, row] { RowNameReturn(row); });
    row->memName->installEventFilter(autocompleteFilter(this));
    // However the row goes, the list must not write into it afterwards.
    connect(row, &QObject::destroyed, this, [this, row] { ForgetAutocompleteRow(row); });
}

void TfrmDocument::ForgetAutocompleteRow(TfrmArticleRowBrisol *row)
{
    // Only the row the list belongs to matters; losing any other row leaves the list alone.
    if (row != FLastRow)
        return;
    FLastRow = nullptr;
    ui->lvAutocomplete->setProperty(TagProperty, 0);
    ui->lvAutocomplete->hide();
    ClearAutocomplete();
}

void TfrmDocument::ClearAutocomplete()
{
    ui->lvAutocomplete->clear();
}

void TfrmDocument::SearchArticles(TfrmArticleRowBrisol *row)
{
    // True while TakeAutocompleteChoice writes into a row, so the nameChanged that writing raises
    // does not search again and reopen the list.
    if (FLockArticleChange)
        return;
    if (!row)
        return;
    // Each change of the name rebuilds the list from scratch.
    ClearAutocomplete();
    const QList<int> hits = FCatalogue ? FCatalogue->search(row->memName->toPlainText()) : QList<int>();
    QList<QTreeWidgetItem *> items;
    for (int index : hits) {
        const CatalogueArticle &a = FCatalogue->article(index);
        QStringList texts = CatalogueListTexts(a);
        // The hidden ID column is given "0"; the index that counts is stored as UserRole data on
        // column 0.
        texts << QStringLiteral("0") << QString::number(a.MeasureID);
        auto *item = new QTreeWidgetItem(texts);
        item->setTextAlignment(ColPriceWithVat, Qt::AlignRight | Qt::AlignVCenter);
        item->setTextAlignment(ColPrice, Qt::AlignRight | Qt::AlignVCenter);
        item->setData(0, Qt::UserRole, index);
        items.append(item);
    }
    if (items.isEmpty()) {
        ui->lvAutocomplete->hide();
        return;
    }
    ui->lvAutocomplete->addTopLevelItems(items);
    // Height grows with the hits, 17 * n + 33: three hits give 84 pixels.
    ui->lvAutocomplete->setFixedHeight(17 * int(items.size()) + 33);
    // Position and width are set only when the list appears, so it stays put while the user goes
    // on typing.
    if (!ui->lvAutocomplete->isVisible()) {
        QWidget *area = ui->lvAutocomplete->parentWidget();
        const QPoint below = row->memName->mapTo(area, QPoint(0, row->memName->height()));
        // Placed 4 pixels under the bottom of the name, in the coordinates of the list's parent.
        ui->lvAutocomplete->move(ListLeft, below.y() + 4);
        // Never narrower than 745: a 1006-wide area gives 1006 - 38 - 223 = 745, a 1200-wide one
        // 939.
        ui->lvAutocomplete->setFixedWidth(std::max(745, area->width() - ListLeft - ListRightGap));
        ui->lvAutocomplete->show();
        ui->lvAutocomplete->raise();
    }
}

void TfrmDocument::RowNameEnter(QObject *Sender)
{
    // Entering a name clears the handover mark and makes that name's row the one the list fills.
    ui->lvAutocomplete->setProperty(TagProperty, 0);
    if (TfrmArticleRowBrisol *row = rowOf(Sender))
        FLastRow = row;
}

void TfrmDocument::RowNameExit(QObject *Sender)
{
    Q_UNUSED(Sender);
    // Tag 1 means the focus is going to the list on purpose, so the list stays open.
    if (ui->lvAutocomplete->isVisible() && tagOf(ui->lvAutocomplete) != 1)
        ui->lvAutocomplete->hide();
}

bool TfrmDocument::RowNameKeyDown(QObject *Sender, QKeyEvent *event)
{
    Q_UNUSED(Sender);
    if (!ui->lvAutocomplete->isVisible())
        return false;
    if (event->key() == Qt::Key_Escape) {
        ui->lvAutocomplete->setProperty(TagProperty, 0);
        ui->lvAutocomplete->hide();
        return true;
    }
    if (event->key() == Qt::Key_Down) {
        // The mark is set before the focus moves, because moving it fires the name's FocusOut and
        // RowNameExit reads the mark.
        ui->lvAutocomplete->setProperty(TagProperty, 1);
        ui->lvAutocomplete->setFocus(Qt::OtherFocusReason);
        // With nothing chosen yet the first line is selected, so Enter in the list has something
        // to take.
        if (ui->lvAutocomplete->selectedItems().isEmpty() && ui->lvAutocomplete->topLevelItemCount() > 0)
            ui->lvAutocomplete->setCurrentItem(ui->lvAutocomplete->topLevelItem(0));
        return true;
    }
    return false;
}

void TfrmDocument::RowNameReturn(TfrmArticleRowBrisol *row)
{
    QWidget *name = row ? row->memName : nullptr;
    // Exactly one hit is taken without asking; with none or several nothing is chosen, but Enter
    // still moves the focus on.
    if (ui->lvAutocomplete->topLevelItemCount() == 1) {
        ui->lvAutocomplete->setCurrentItem(ui->lvAutocomplete->topLevelItem(0));
        TakeAutocompleteChoice();
    }
    // From the name, the next control is the row's quantity.
    if (name)
        focusNextFrom(name, QGuiApplication::keyboardModifiers().testFlag(Qt::ShiftModifier));
}

void TfrmDocument::lvAutocompleteClick()
{
    if (!ui->lvAutocomplete->selectedItems().isEmpty())
        TakeAutocompleteChoice();
}

void TfrmDocument::TakeAutocompleteChoice()
{
    // Read before the list is hidden and cleared, since clearing destroys the items.
    const QList<QTreeWidgetItem *> selected = ui->lvAutocomplete->selectedItems();
    TfrmArticleRowBrisol *row = FLastRow;
    ui->lvAutocomplete->setProperty(TagProperty, 0);
    ui->lvAutocomplete->hide();
    if (selected.isEmpty() || !row) {
        ClearAutocomplete();
        return;
    }
    // The line stands for the article at its index; the row is filled from the
    // article itself, with the texts the list showed for it.
    const int index = selected.first()->data(0, Qt::UserRole).toInt();
    // An index outside the catalogue's current article range fills nothing.
    if (!FCatalogue || index < 0 || index >= FCatalogue->articleCount()) {
        ClearAutocomplete();
        return;
    }
    const CatalogueArticle &chosen = FCatalogue->article(index);
    const QStringList texts = CatalogueListTexts(chosen);
    FLockArticleChange = true;

    // The row gets the price column that matches the window's price mode, with or without VAT.
    const QString priceText = texts.value(pricesIncludeVAT() ? ColPriceWithVat : ColPrice);
    TArticleObject article;
    article.Name = texts.value(ColName);
    double price = 0;
    TryParseNumber(priceText, price);
    article.Price = price;
    article.MeasureID = chosen.MeasureID;
    article.Code = chosen.Code;
    article.Barcode = chosen.Barcode;
    // With AddItemCode set, code "A12" and name "Bolt" give "A12 Bolt" in the row's name.
    const QString nameText = OptionFlags.AddItemCode ? texts.value(ColCode) + QLatin1Char(' ') + article.Name : article.Name;
    row->setArticle(article, nameText, priceText);

    row->edtQuantity->setFocus(Qt::OtherFocusReason);
    // The quantity is selected so that typing replaces it.
    row->edtQuantity->selectAll();
    row->selectMeasure(article.MeasureID);

    // Unlocked only after the row is filled and the measure selected, so none of these changes
    // starts a new search.
    FLockArticleChange = false;
    ClearAutocomplete();
}
