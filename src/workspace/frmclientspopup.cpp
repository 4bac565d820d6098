/*
 * Builds the client picker dialog and fills its six-column list from the shared ClientList lines,
 * each a record of fields separated by "^". LoadClients is the only path that fills the list:
 * ShowClientsPopup runs it with the initial filter, the filter button and Enter in the search
 * field run it with the typed text, and the clear button runs it with an empty one. A click on a
 * row runs TakeSelectedClient, which copies the row's six cells into the Selected fields and
 * accepts; ShowClientsPopup then copies them into the caller's TClientObject. Key presses reach
 * FormKeyPress both through the dialog's own keyPressEvent and through the event filter on the
 * search field and the list, so Esc and Enter act the same wherever focus is.
 */
#include "workspace/frmclientspopup.h"
#include "foundation/clientlist.h"
#include "foundation/options.h"
#include "foundation/texthelpers.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>

namespace {

// Pictures are decoration here: a missing one must not keep the picker from opening.
void setPictureIfPresent(QLabel *target, const char *name)
{
    // A std::exception from loading leaves the button without a picture; any other exception still
    // propagates out of the constructor.
    try {
        QPixmap picture;
        LoadPngResource(picture, QString::fromLatin1(name));
        target->setPixmap(picture);
    } catch (const std::exception &) {
    }
}

bool isEnter(const QKeyEvent *event)
{
    // Return is the main keyboard key and Enter the keypad one; both count.
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

} // namespace

TfrmClientsPopup::TfrmClientsPopup(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    // FormCreate
    setObjectName(QStringLiteral("frmClientsPopup"));
    setWindowTitle(QStringLiteral("Избор на клиент"));
    resize(916, 371);
    setMinimumSize(687, 371);

    Label1 = new QLabel(QStringLiteral("Търсене:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(10, 12, 60, 21);

    edtSearch = new QLineEdit(this);
    edtSearch->setObjectName(QStringLiteral("edtSearch"));
    edtSearch->setGeometry(72, 10, 300, 24);

    imgVIES = new ImageButton(this);
    imgVIES->setObjectName(QStringLiteral("imgVIES"));
    imgVIES->setToolTip(QStringLiteral("Филтър"));
    imgVIES->setGeometry(378, 10, 24, 24);
    setPictureIfPresent(imgVIES, "ICO_SEARCH");

    imgClear = new ImageButton(this);
    imgClear->setObjectName(QStringLiteral("imgClear"));
    imgClear->setToolTip(QStringLiteral("Изчистване на полето"));
    imgClear->setGeometry(406, 10, 24, 24);
    setPictureIfPresent(imgClear, "ICO_CLEAR");

    lvClients = new QTreeWidget(this);
    lvClients->setObjectName(QStringLiteral("lvClients"));
    lvClients->setRootIsDecorated(false);
    lvClients->setUniformRowHeights(true);
    lvClients->setSelectionMode(QAbstractItemView::SingleSelection);
    lvClients->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvClients->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvClients->setAlternatingRowColors(true);
    lvClients->setHeaderLabels({QStringLiteral("ЕИК"), QStringLiteral("ИН по ДДС"), QStringLiteral("Име"),
                                QStringLiteral("Адрес"), QStringLiteral("МОЛ"), QStringLiteral("Получател")});
    QHeaderView *header = lvClients->header();
    // Column 2, the name, takes whatever width is left; the last column no longer stretches, so
    // the other columns keep the fixed widths set below.
    header->setStretchLastSection(false);
    // Lets the user narrow any column down to a single pixel.
    header->setMinimumSectionSize(1);
    header->setSectionResizeMode(2, QHeaderView::Stretch);
    lvClients->setColumnWidth(0, 102);
    lvClients->setColumnWidth(1, 102);
    lvClients->setColumnWidth(3, 180);
    lvClients->setColumnWidth(4, 150);
    lvClients->setColumnWidth(5, 150);

    connect(imgVIES, &ImageButton::clicked, this, &TfrmClientsPopup::btnFilterClick);
    connect(imgClear, &ImageButton::clicked, this, &TfrmClientsPopup::imgClearClick);
    // A single click chooses: with single selection of whole rows the clicked row is the selected
    // one by the time TakeSelectedClient reads the selection.
    connect(lvClients, &QTreeWidget::itemClicked, this, [this] { lvClientsClick(); });
    // The filters route key presses in the two children through FormKeyPress before the children
    // act on them, so Esc and Enter are handled the same in the field and in the list.
    edtSearch->installEventFilter(this);
    lvClients->installEventFilter(this);

    edtSearch->setFocus();
}

TfrmClientsPopup::~TfrmClientsPopup()
{
    // The search field and the list are deleted after this body; their last events must
    // not reach a half-destroyed popup.
    edtSearch->removeEventFilter(this);
    lvClients->removeEventFilter(this);
}

void TfrmClientsPopup::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // The list fills the dialog below the 44-pixel search row at any size; the search controls
    // keep their fixed places.
    lvClients->setGeometry(0, 44, width(), height() - 44);
}

void TfrmClientsPopup::LoadClients(const QString &AText)
{
    lvClients->clear();
    // Both sides are uppercased, so the match ignores letter case and runs against the whole raw
    // line: a search text can hit any field.
    const QString needle = AText.toUpper();
    QList<QTreeWidgetItem *> items;
    for (const QString &line : std::as_const(ClientList.Clients)) {
        // An empty filter lets every client through.
        if (!needle.isEmpty() && !line.toUpper().contains(needle))
            continue;
        // The first of two empty fields in a row shows as a blank, as it always has; only
        // the shown copy changes, never the client list itself.
        QString shown = line;
        // Replacement does not rescan its own output: "A^^^D" becomes "A^ ^^D", so only the first
        // of two adjacent empty fields gets the blank.
        shown.replace(QLatin1String("^^"), QLatin1String("^ ^"));
        SplitToStrings(QLatin1Char('^'), shown, OutPutList);
        PadFields(OutPutList, 7);
        // Only the first six fields become columns, matching the six header labels; mid(0, 6)
        // gives fewer when the list is shorter.
        auto *item = new QTreeWidgetItem(QStringList(OutPutList.mid(0, 6)));
        items.append(item);
    }
    // The items are collected first and added to the view in one call.
    lvClients->addTopLevelItems(items);
}

void TfrmClientsPopup::TakeSelectedClient()
{
    const QList<QTreeWidgetItem *> selected = lvClients->selectedItems();
    // With nothing selected the dialog stays open and the Selected fields keep their values.
    if (selected.isEmpty())
        return;
    const QTreeWidgetItem *item = selected.first();
    // The cells are read in header order: identifier, VAT number, name, address, face, receiver.
    SelectedEIK = item->text(0);
    SelectedVAT = item->text(1);
    SelectedClient = item->text(2);
    SelectedAddress = item->text(3);
    SelectedFace = item->text(4);
    SelectedReceiver = item->text(5);
    // accept() makes exec() in ShowClientsPopup return Accepted, the only way a choice reaches the
    // caller.
    accept();
}

void TfrmClientsPopup::btnFilterClick()
{
    LoadClients(edtSearch->text());
}

void TfrmClientsPopup::imgClearClick()
{
    edtSearch->clear();
    LoadClients(QString());
}

void TfrmClientsPopup::lvClientsClick()
{
    TakeSelectedClient();
}

bool TfrmClientsPopup::FormKeyPress(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        reject();
        return true;
    }
    // Enter in the search field refilters and keeps the dialog open; Enter on the list or anywhere
    // else cancels instead of choosing the highlighted row, so choosing takes a click.
    if (isEnter(event)) {
        if (edtSearch->hasFocus())
            LoadClients(edtSearch->text()); // edtSearchKeyPress
        else
            reject();
        return true;
    }
    return false;
}

bool TfrmClientsPopup::eventFilter(QObject *watched, QEvent *event)
{
    // Returning true consumes the key, so the watched child never sees the Esc or Enter handled
    // here.
    if (event->type() == QEvent::KeyPress && FormKeyPress(static_cast<QKeyEvent *>(event)))
        return true;
    return QDialog::eventFilter(watched, event);
}

void TfrmClientsPopup::keyPressEvent(QKeyEvent *event)
{
    // Keys FormKeyPress does not take get QDialog's usual handling.
    if (!FormKeyPress(event))
        QDialog::keyPressEvent(event);
}

bool ShowClientsPopup(TClientObject &Client, const QString &Filter, QWidget *parent)
{
    // Without a parent the active window is used, so the modal dialog belongs to the window the
    // user is in; it lives on the stack and is destroyed when the function returns.
    TfrmClientsPopup popup(parent ? parent : QApplication::activeWindow());
    popup.edtSearch->setText(Filter);
    // The list is filled here rather than in the constructor, so it opens already narrowed by
    // Filter.
    popup.LoadClients(Filter);
    // Esc, Enter outside the search field and the window's close button all give Rejected, and
    // Client is returned untouched.
    if (popup.exec() != QDialog::Accepted)
        return false;
    Client.EIK = popup.SelectedEIK;
    Client.VAT = popup.SelectedVAT;
    Client.Name = popup.SelectedClient;
    Client.Address = popup.SelectedAddress;
    Client.Face = popup.SelectedFace;
    Client.Receiver = popup.SelectedReceiver;
    return true;
}
