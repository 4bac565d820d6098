#pragma once
// The program's one main window: a view over the open document. Its controls are its
// own (frmdocument_controls.h, included only by the window's files); the rest of the
// program reads the document through document(), gives it one through setDocument(),
// and drives the window through its commands, the things a button or menu item does.
// Printing, the fiscal receipts and the online services work on a Document value and
// never see a control. Every control carries its name as its Qt object name, so the
// window is driven from outside as a user drives it. The window's behaviour is spread
// over several files of this class (frmdocument_*.cpp), one per concern; this file
// builds the window and runs its start-up, shutdown and configuration loading.
#include "foundation/http.h"
#include "foundation/product.h"
#include "foundation/records.h"
#include "document/dockinds.h"
#include "document/document.h"
#include "document/numbering.h"

#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class TfrmArticleRowBrisol;
class TfrmCalculatorEURO;
class QActionGroup;
class QAction;
class QLabel;
class QMenu;
class QWidget;
class LineEdit;
class ImageButton;
struct TfrmDocumentControls;
struct TWindowSettings;
enum class MenuGroup;

class TfrmDocument : public QMainWindow {
    Q_OBJECT
public:
    // Starts the company-register download for a data folder; the window calls it during
    // its creation when "brisol.dat" is missing from the folder (empty: nothing starts).
    using RegisterDownloadStarter = std::function<void(const QString &dataFolder)>;
    explicit TfrmDocument(QWidget *parent = nullptr, RegisterDownloadStarter startRegisterDownload = {});
    ~TfrmDocument() override;
    // The program's HTTP client for the register download and the company-information
    // submission (not owned); without one the window makes a client of its own.
    void setHttpClient(THttpClient *client) { m_httpClient.hand(client); }
    // The program's client for the currency-rate requests (not owned); without one the
    // window makes a client of its own.
    void setRatesHttpClient(THttpClient *client) { m_ratesHttpClient.hand(client); }
    // When set, replaces the new-document command that an unknown typed number starts
    // (the window cleared for a new document keeping that number); tests watch it here.
    std::function<void()> StartNewDocumentKeepingNumber;
    // The document counters this window offers numbers from and commits issued ones to,
    // read with its settings.
    TNumbering &numbering() { return Numbering; }

    // --- the open document as a value (frmdocument_document.cpp) ---
    // Everything a user typed or chose, read from the controls.
    Document document() const;
    // Shows a document: its language, kind, rows, totals (with their manual VAT
    // corrections), payment, bank, print currency and client. Prices are taken as they
    // are, never converted. At least one row and at most a hundred rows are shown.
    void setDocument(const Document &document);

    // --- commands: what a button or a menu item does ---
    // Click on the warning text: reload, and open the configuration page when the
    // settings are still missing or damaged.
    void Label1Click();
    // Puts the focus in the client field chosen by SystemOptions.InputOnFocus, as a
    // new document and the first showing do.
    void FocusInputField();
    // A yes/no question; 6 for yes, 7 for no. The captions name the buttons in their
    // order (yes, no); missing ones keep the standard texts, extra ones are ignored.
    int ConfirmDialog(const QString &Msg, const QStringList &ButtonCaptions, const QString &Caption);
    // "Insert rows": ACount rows of the default unit, all or none (at most a hundred).
    void AddRows(int ACount);
    // The add-row button: one more row, taking the discount of the row above.
    void imgDocRowAddClick();
    // The client block's buttons: clear the client; the VIES check of the VAT number
    // (after a valid answer, a second click fills the client from it); offer the
    // client to the global register or save it to the local client list.
    void imgClearClick();
    void imgVIESClick();
    void imgAddRegisterClick();
    // Fetches the rate of the print currency from the currency-rate service.
    void imgFixingClick();
    // The VAT correction menu: the VAT one cent up or down.
    void miCorrectPriceUpClick();
    void miCorrectPriceDownClick();
    // Writes the open document to the monthly archive (issuing does it when archiving
    // is on, before printing). False when it could not be written: the user has been
    // told why, and nothing should print.
    bool ArchiveDocument();
    // The fiscal button: the open document as a fiscal receipt, a credit note as a
    // reversal receipt, through the fiscal server or as a command file; the fiscal
    // menu's cash in and out and daily reports (X without, Z with zeroing, after a
    // question).
    void btnFDeviceClick();
    void miMoneyInClick();
    void miMoneyOutClick();
    void N12Click();
    void N10Click();
    // Issuing: cancel, the automatic counter, a new document (Sender null when
    // reopening by number starts it: the number field keeps its text then), print,
    // PDF, and original and copy into one PDF file.
    void miAnulClick();
    void miAutoIncClick();
    void btnNewDocumentClick(QObject *Sender);
    void btnPrintClick();
    void btnPrintCopyClick();
    void btnPrintBothClick();
    void btnPDFClick();
    void btnPDFCopyClick();
    void miPrintBothPDFClick();
    // Register download, client submission, configuration analysis and self-update.
    void miUpdateCompanyRegisterClick();
    void miSentToCompanyRegisterClick();
    void miAnalyzeClick();
    void miUpdateClick();

private:
    // The event filters of the window's files reach its controls and handlers.
    friend class NumberFieldEvents;
    friend class AutocompleteFilter;
    friend class ClientKeyFilter;
    friend class HeaderEvents;
    friend class StatusBarClicks;
    friend class RowsBoxEvents;

    std::unique_ptr<TfrmDocumentControls> ui;

    // Helpers of the window's files that work on a window (header wiring, settings
    // menus, configuration reading).
    static void connectHeader(TfrmDocument *w);
    static int currentValue(const TfrmDocument *w, MenuGroup group);
    static void setValue(TfrmDocument *w, MenuGroup group, int value);
    static void selectPrintCurrency(TfrmDocument *w, int index);
    static QMenu *groupMenu(const TfrmDocument *w, MenuGroup group);
    static void applyToWindow(TfrmDocument &w, TWindowSettings &state);
    static TWindowSettings currentWindowSettings(const TfrmDocument &w);
    // The window's part of the options in effect, with the ticks of the flags that only
    // a menu item holds.
    static TWindowSettings windowSettingsInEffect(const TfrmDocument &w);
    // Reads one configuration file into the window: the reader starts from the window's
    // current state, and whatever it applied before a failure stays applied.
    using DocumentReader = std::function<bool(const QString &, TWindowSettings &, QString *)>;
    static bool readIntoWindow(TfrmDocument &window, DocumentReader reader, const QString &fileName,
                               const char *what);

    // --- window state (frmdocument.cpp) ---
    TNumbering Numbering;
    int FOldCurrencyIndex = 0;
    // The price mode and the digits in effect before a document given to the window (a
    // reopened one) brought its own mode or needed more digits to show its rows as they
    // were issued: the next new document goes back to them, so an old document never
    // decides how the user's next prices are read. A choice the user makes from the
    // menus meanwhile replaces what it chose here.
    struct PriceMode {
        bool withVAT;
        int priceDigits;
        int printDigits;
        int quantityDigits;
        int rowTotalDigits;
    };
    std::optional<PriceMode> m_priceModeBeforeDocument;
    // Remembers the mode and digits in effect now, unless a given document already did.
    void KeepPriceModeBeforeDocument();
    // The digits the rows of a given document were issued with, until the next new
    // document: reading the settings again keeps that document in them and in its price
    // mode, and what was read becomes what the next new document goes back to.
    std::optional<DocumentDigits> m_documentDigits;
    // Shows the open document in the price mode `withVAT` and raises the digits to
    // `needed` (never lowers them), remembering what was in effect before.
    void TakeDocumentPriceMode(bool withVAT, const DocumentDigits &needed);
    TBrisolType FDocType = btInvoice;
    // The kind the settings (or the primary-document menu) chose: a change of it takes
    // the open document along, the open kind alone is the user's choice.
    TBrisolType m_primaryKind = btInvoice;
    QList<TfrmArticleRowBrisol *> FRows; // the row frames in display order (not owned)
    TfrmArticleRowBrisol *FLastRow = nullptr;
    TIDList FAllArticles; // TArticleObject
    int FsbArticlesHeight = 0;
    bool FLastEIKCorrect = false;
    bool FLockArticleChange = false;
    TIDList FMeasures; // TIDObject
    TIDList FAccounts; // TAccountObject
    QWidget *FCalendarCaller = nullptr;
    double FSumArticles = 0;
    int FMaxRows = 100;
    QString FLastVIESCompanyName;
    QString FLastVIESCompanyAddress;
    QStringList FOutPutList;
    // The document's VAT rate as VATRates holds it ("20", "2.1", "0"; empty: none) and
    // the manual corrections of its VAT in cents; the totals' captions only show them.
    QString m_vatRate;
    int m_vatCorrectionCents = 0;

    // The creation sequence, run by the constructor.
    void FormCreate();
    // The configuration: settings.json, else zentavor.cnf, else the warning panel.
    // True when a file was read, in whole or up to a damaged key: its values are in effect.
    bool LoadConfiguration();

    // What a change of the options asks the window to bring up to date. RefreshWindow
    // does the parts asked for in one order, whichever way the options changed (a
    // settings item, the language menu, reading the settings again), so the window then
    // shows what a start in the new state shows for the same document.
    enum RefreshPart : unsigned {
        RefreshLanguage = 1,     // texts, lists and units in the interface language
        RefreshKind = 2,         // the open document takes the primary kind, with its number
        RefreshCurrency = 4,     // the document currency of the options, prices converted
        RefreshDigits = 8,       // every row re-formatted with the digits in effect
        RefreshTotalsMode = 16,  // the totals in the price mode in effect
        RefreshKindButtons = 32, // the print and PDF buttons of the open kind
        RefreshBank = 64,        // the company's bank details and place, the account button
    };
    void RefreshWindow(unsigned parts);
    // The options RefreshWindow follows, as they stand: taken before a change, compared
    // after it, they say which parts to refresh.
    struct ShownOptions {
        int language; // TSystemLanguage
        TBrisolType primaryKind;
        int documentCurrency;
        bool pricesWithVAT;
        int quantityDigits;
        int priceDigits;
        int rowTotalDigits;
        bool onePdf;
    };
    ShownOptions shownOptions() const;
    static unsigned changedParts(const ShownOptions &before, const ShownOptions &after);
    // Reads a settings document into the options and this window; false when it failed.
    bool ReadSettingsJson(const QString &FileName);
    // Reads the legacy INI configuration DataFiles.ConfigFileName.
    bool ReadLegacyConfig(); // false when a last number is not a whole number
    // The text of one of the three status-bar panels (0 to 2).
    QLabel *statusPanel(int index) const { return m_statusPanels[index]; }
    // The next number of the open document's kind as the number field shows it.
    void ShowNextNumber();

    // --- the open document as a value (frmdocument_document.cpp) ---
    // Selects the print currency `index` (the lev when out of range) and shows its
    // texts and exchange-rate field, converting no price.
    void showPrintCurrency(int index);
    // Whether the rows' prices include VAT.
    bool pricesIncludeVAT() const;

    // The menu item of the given name (an item or a submenu's parent item); nullptr when
    // there is none.
    QAction *menuItem(const QString &name) const;

    // --- rows and totals (frmdocument_rows.cpp) ---
    // The row list: adding (at most FMaxRows rows), numbering, stacking, scrolling and
    // deleting rows (frmdocument_rows.cpp).
    void AddRow(int AMeasureID);
    // One more row, the focus in its name, the box scrolled to the bottom.
    void btnAddArticleClick();
    void N11Click(QAction *Sender);
    void LayoutRows();
    // The row asks to be deleted: true lets it go (it is then out of FRows); the only
    // row is never deleted.
    bool RowClose(TfrmArticleRowBrisol *row);
    bool RowAfterClose(TfrmArticleRowBrisol *row);
    void RowChangeArticle(TfrmArticleRowBrisol *row);
    void RowAddRow(TfrmArticleRowBrisol *row);
    void RowSelectNextFrame(TfrmArticleRowBrisol *row);
    // The wheel over the rows box scrolls the rows; true when it was used.
    bool ArticlesMouseWheel(class QWheelEvent *event);
    void sbArticlesResize();
    // Keeps the column titles over the columns of the rows (which follow the width of the
    // rows box and its scroll bar) and the header's pictures at its right end.
    void AlignRowsHeader();
    void pnlDocumentClick();
    // Appends the units of the interface language to AMeasures (not cleared first).
    void LoadMeasures(TIDList &AMeasures, int AMeasureModes);
    // Wires the rows box, the VAT and currency boxes and the correction menu (creation).
    void ConnectRowsAndTotals();
    // Fills cbDDSPercent with the VAT rates and selects the one of VATPercent (creation).
    void FillVATPercent();
    // The creation's rows: RowsInDocument rows, each showing the default unit.
    void AddInitialRows();
    // Frees every row, the last first, and empties FRows (a new document).
    void ClearRows();

    // VAT, totals and print currency (frmdocument_totals.cpp).
    // The rows changed (or the rate, or the price mode): the totals afresh, without the
    // manual corrections.
    void RecalculateTotals();
    // Shows the totals of the rows at m_vatRate with m_vatCorrectionCents.
    void ShowTotals();
    // The rows' line-total captions, in row order.
    QStringList LineTotalCaptions() const;
    // cbDDSPercent shows m_vatRate (no rate: no line selected).
    void ShowVatRate();
    // The VAT one cent up (+1) or down (-1); nothing when there is no VAT to correct.
    void CorrectVatByOneCent(int direction);
    // Gives every row the current rate and re-formats it with the current digits.
    void RefreshRows();
    void UpdateNullValueNote();
    void GetNullVatReason(QString &Text);
    void cbDDSPercentChange();
    void cbPrintCurrencyEnter();
    void cbPrintCurrencyChange();
    void edtFixingExit();
    // The print currency of a new document: the first currency of a two-currency print
    // mode (the lev for "лв./€", the euro for "€/лв."), else the primary currency.
    int DocumentCurrency() const;
    // The rate field shows the stored rate of the selected print currency, and is shown
    // for a foreign one only. For selections made without the currency's change handler
    // (start-up, reloading the configuration): a field left empty, or showing another
    // currency's rate, would store that as this currency's rate when the user passes
    // through it.
    void ShowStoredFixing();
    // The document's VAT rate as VATRates holds it ("20", "2.1"); empty when none is
    // chosen.
    QString SelectedVATRateText() const;
    // Its value; 0 when none is selected.
    double SelectedVATRate() const;
    // The widget inside sbArticles whose children are the row frames.
    QWidget *RowsContent() const;


    // --- client block (frmdocument_client.cpp) ---
    // Client list, client fields, bank code and the company register. The creation calls
    // ConnectClientBlock once, after the controls exist.
    void ConnectClientBlock();
    // The creation's client step: wires the client block and the autocomplete list, then
    // loads the client list (throws when the file exists but cannot be read).
    void LoadClientList();
    void edtClientEIKChange();
    void edtClientDDSChange();
    void cbFillDDSClick();
    void edtClientNameChange();
    void edtClientFaceChange();
    // F4, or Ctrl+Enter, in the name or identifier: the client picker. True when handled.
    bool edtClientNameKeyDown(class QKeyEvent *event);
    // Enter moves to the next field (Shift+Enter to the previous one). True when handled.
    bool edtKeyPress(QWidget *Sender, class QKeyEvent *event);
    void edtIBANChange();
    void HideRegisterSentTick();
    // Fills the client from the client list, else from the company register.
    void FillClientByEIK();
    // The register line of that identifier (matched on the identifier field), or empty.
    // The register is read at the first lookup that finds the file, then kept.
    QString FindCompanyRegisterLine(const QString &EIK);
    std::shared_ptr<class CompanyRegister> FCompanyRegister;

    // Article catalogue and the autocomplete list under a row's name
    // (frmdocument_catalogue.cpp). The articles are kept in FCatalogue as plain records.
    std::shared_ptr<class Catalogue> FCatalogue;
    // Columns and handlers of lvAutocomplete (called once by the creation).
    void SetupAutocomplete();
    void LoadCatalogue(const QString &AFileName);
    // Gives a new row its name handlers (search, Enter, focus and keys of memName).
    void ConnectRowToCatalogue(TfrmArticleRowBrisol *row);
    // A row that goes away: the list stops serving it.
    void ForgetAutocompleteRow(TfrmArticleRowBrisol *row);
    void SearchArticles(TfrmArticleRowBrisol *row);
    void TakeAutocompleteChoice();
    void ClearAutocomplete();
    void RowNameEnter(QObject *Sender);
    void RowNameExit(QObject *Sender);
    // Esc and Down while the list shows. True when the key was used.
    bool RowNameKeyDown(QObject *Sender, class QKeyEvent *event);
    // Enter in a row's name: the only hit is taken, and the focus moves on.
    void RowNameReturn(TfrmArticleRowBrisol *row);
    void lvAutocompleteClick();


    // --- header and document kinds (frmdocument_header.cpp) ---
    // Shows, hides and captions the header fields and buttons for a document kind.
    void Initialize(TBrisolType ADocType);
    // Bank fields, account button and fiscal-receipt controls after the payment method.
    void UpdatePaymentControls();
    // The company's bank details (the English set for English documents) and place.
    void ShowBankDetails();
    void SelectBankAccount(QAction *Sender);
    void cbDocKindChange();
    void cbPaymentMethodChange();
    void cbPaymentUntilCloseUp(int index);
    void pmAccountsPopup();
    void imgSelectClick();
    void mcDocumentNumberClick(const QDate &date);
    // The change check of the number fields: a text with a non-digit is emptied.
    void edtAttachedDocChange(LineEdit *Sender);
    void miTradeDocumentClick();
    // The month calendar beside a date field (closed on a second request from it).
    void showCalendar(QWidget *field, QWidget *anchor, bool below, bool centered);

    // --- archive and sales export (frmdocument_archive.cpp) ---
    // Wires the number field and the export month items (creation).
    void ConnectArchive();
    // Leaving the number field after typing a number: an archived document of the kind
    // shown comes back into the window; an unknown number starts a new document that
    // keeps it.
    void edtDocNumberExit();
    // A month item of the export menu: that month's sales for the accounting program.
    void miExportDataThisYearMonth1Click(QAction *Sender);
    // The number field was typed in since it was last acted on.
    bool FDocNumberEdited = false;

    // --- language (frmdocument_language.cpp) ---
    // Every language-dependent text, list and unit of the window in the interface language.
    void SetLanguage();
    // The print and PDF buttons and the referred document's caption of the open kind, in
    // the interface language and with the option of one PDF file for original and copy.
    void ShowKindButtons();
    // The currency of `index` beside the totals and the rows' prices, as the interface
    // language names it.
    void ShowCurrencySuffix(int index);
    // The status bar and the settings warning in the interface language.
    void ShowStatusTexts();
    // The warning panel's text: the settings file is missing, or damaged.
    void ShowSettingsWarning();
    // The settings warning shown is about a damaged file (else a missing one).
    bool m_settingsDamaged = false;
    void miLanguageClick();
    void miLanguageENClick(QAction *Sender);

    // --- fiscal device (frmdocument_fiscal.cpp) ---
    // Connects the fiscal button and the fiscal menu (creation).
    void connectFiscal();
    // The same as a command file for the fiscal driver.
    void PrintFiscalReceiptFile();
    // The fiscal menu: its three switches store their tick; cash in and out; the daily
    // reports (X without, Z with zeroing, after a question).
    void fiscalSwitchClick(QAction *Sender);
    // A fiscal operation of this window under way, from its command to its last message:
    // a request may be waiting for the device meanwhile. A close asked for then waits for
    // it (closeEvent) and comes once the last one has ended and shown its outcome.
    class FiscalWork;
    int m_fiscalWork = 0;
    bool m_closeAfterFiscalWork = false;
    // Asks before a second fiscal receipt of the open document; `why` says why one may
    // already have been printed. True to go on.
    bool ConfirmAnotherReceipt(const QString &why);

    // --- settings menus (frmdocument_menus.cpp) ---
    // Connects the handlers of the header, the language menu and the settings menus.
    void connectHeaderAndMenus();
    // An on/off settings item was clicked (its tick already turned over).
    void settingsSwitchClick(QAction *Sender);
    // A value item of a settings submenu was clicked.
    void settingsValueClick(int group, QAction *Sender);
    // Ticks the items of the current values as a submenu opens.
    void settingsMenuOpen(int group);
    // Stores one key of the section "settings" for a menu; when it cannot be stored the
    // user is told and the result is false, so the caller can keep the value in effect.
    bool storeMenuSetting(const QString &key, const QString &value);
    void miGeneralSettingsClick();

    // --- issuing (frmdocument_issue.cpp) ---
    // The checks before issuing; on the first failure its message and the focus on its field.
    bool ValidateDocument();
    // Settles the number before anything the user can still cancel: a number that the
    // counter shows as issued is either taken by another copy since this window looked
    // (the next free one is used, with a message) or typed by the user (who is asked
    // whether to issue with the next free number). False: the user chose to stop.
    bool DecideDocumentNumber();
    // Issued again while another copy issued it again since this window reopened or
    // issued it: the user is asked whether that version is to be replaced (holding no
    // lock). False: the user declined and was told nothing was stored. `replacing` takes
    // the record the user agreed to replace.
    bool ConfirmReplacingRecord(QString &replacing);
    // The issue itself (TNumbering::issue): `deliver` prints or writes the document with
    // its settled number (a file beside its target), then the record, the counter and the
    // client are stored, and `finish` puts the file in place. `withdraw` takes back a file
    // that is not to be put in place; `deliveredFile` names the file made and its
    // fingerprint, by which a stop is settled. False when the document did not go out,
    // or its counter could not be stored (the user has been told); a document renumbered
    // meanwhile shows its new number.
    using Delivery = std::function<bool(const struct Document &numbered, QString *error)>;
    // `replacing`: the record another copy stored that the user agreed to replace.
    bool CommitDocumentNumber(bool archiving, const Delivery &deliver = {},
                              const std::function<void()> &withdraw = {},
                              const std::function<bool(QString *error)> &finish = {},
                              const std::function<DeliveredFile()> &deliveredFile = {},
                              const QString &replacing = QString());
    // The open document is the one this window issued or reopened: same kind and number.
    bool IsIssuedAgain() const;
    // The kind that prints: the trade document while its item is ticked.
    TBrisolType IssueKind() const;
    // English when a foreign print currency is chosen and the print mode is English.
    TPrintLanguage printLanguage() const;
    // Validate, enable "Нов документ", commit the number and archive when asked; false
    // ends the command.
    // `askFirst` asks what the user can still cancel (the PDF path, the printer dialog)
    // once the number is settled; false from it ends the command with nothing committed.
    // `deliver`, `withdraw`, `finish` and `deliveredFile` as for CommitDocumentNumber.
    bool IssueRoad(bool archive, const std::function<bool()> &askFirst = {}, const Delivery &deliver = {},
                   const std::function<void()> &withdraw = {},
                   const std::function<bool(QString *error)> &finish = {},
                   const std::function<DeliveredFile()> &deliveredFile = {});
    void IssuePrint(int mode, bool archive);
    // The PDF file of `kind` in `mode` and `language`, through the issuing road.
    void IssuePDF(TBrisolType kind, int mode, bool archive, TPrintLanguage language);
    struct PrintChoice CurrentPrintChoice() const;
    void TakePrintResult(TPrintLanguage language, const struct PrintResult &result);
    void ConnectIssueCommands();
    // Archives the open document under `number` (the one it goes out with); remembers
    // it as this window's document when the record was written. False: not written, and
    // `error` says why (shown by the caller).
    bool ArchiveDocumentAs(const QString &number, QString *error);

    // --- register download, self-update, analysis and web pages
    // (frmdocument_maintenance.cpp) ---
    // Wires the menu items and the status bar's click (construction).
    void ConnectMaintenanceCommands();
    // A click on the status bar at X in the window's client coordinates.
    void StatusBar1Click(int X);

protected:
    void showEvent(QShowEvent *event) override;
    // Closing the window ends the program: the change calculator goes with it. While a
    // fiscal operation is under way the close waits for its end.
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    struct Anchored {
        QPointer<QWidget> widget;
        QRect design;
        int edges; // Qt::Edges the widget keeps its distance to
    };
    void buildControls();
    void buildMenus();
    void buildStatusBar();
    void layoutAnchored();
    // Runs one start-up step; an exception ends that step only, never the start-up.
    void runStep(const char *name, const std::function<void()> &step);
    template <class T>
    T *place(T *widget, const char *name, int x, int y, int w, int h, int edges);
    QLabel *label(const char *name, const QString &caption, int x, int y, int w, int h, int edges);
    LineEdit *edit(const char *name, int maxLength, int x, int y, int w, int edges);
    ImageButton *image(const char *name, int x, int y, int size, int edges);
    QAction *item(QMenu *menu, const char *name, const QString &caption, int tag = -1,
                  bool checkable = false, QActionGroup *group = nullptr);
    QMenu *submenu(QMenu *parent, const char *name, const QString &caption);

    THttpClient &httpClient();
    THttpClient &ratesHttpClient();

    THttpClientChoice m_httpClient{MainUserAgent};
    RegisterDownloadStarter m_startRegisterDownload;
    THttpClientChoice m_ratesHttpClient{ImagesUserAgent};
    // The change calculator of the € button: none until the button first opens it, and
    // none again after the button closes it.
    std::unique_ptr<TfrmCalculatorEURO> frmCalculatorEURO;
    QWidget *m_central = nullptr;
    std::vector<Anchored> m_anchored;
    std::array<QLabel *, 3> m_statusPanels{};
    bool m_shownOnce = false;
    // The creation has run: a configuration read from now on is a reload.
    bool m_created = false;
};


// The address of the product's configuration page, opened from the warning panel.
QString ConfigurationPageURL();
