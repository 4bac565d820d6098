/*
 * A plain aggregate of raw pointers to every widget, menu and menu item of the document window,
 * each null until the window builds it. The std::array members are value-initialised by {}, so
 * each of their slots also starts as null. The document code reads these controls into a Document
 * value and writes one back into them. The fiscal code reads switch ticks and the document number
 * from them, and enables or disables the fiscal button. Grouping follows the window's areas; only
 * the menus hold nested submenus.
 */
#pragma once
// The main window's controls, as the window builds them. Only the window's own files
// include this: everything else reaches the open document through TfrmDocument's
// document() and setDocument() and its commands, and a test finds a control by its
// object name, as a user would. Every control carries its member's name as its Qt
// object name.
#include "foundation/controls.h"

#include <QAction>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QList>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QTreeWidget>
#include <array>

struct TfrmDocumentControls {
    // --- client area ---
    QLabel *lblClientEIK = nullptr;
    LineEdit *edtClientEIK = nullptr;
    ImageButton *imgCheckEIK = nullptr;
    // setDocument sets this tick with its signals blocked, so that restoring a document does not
    // rewrite edtClientDDS.
    QCheckBox *cbFillDDS = nullptr;
    LineEdit *edtClientDDS = nullptr;
    ImageButton *imgVIES = nullptr;
    ImageButton *imgClear = nullptr;
    QLabel *lblClientName = nullptr;
    LineEdit *edtClientName = nullptr;
    QLabel *lblClientAddress = nullptr;
    MemoEdit *memClientAddress = nullptr;
    QLabel *lblClientFace = nullptr;
    LineEdit *edtClientFace = nullptr;
    QLabel *lblClientReceiver = nullptr;
    LineEdit *edtReceiver = nullptr;
    ImageButton *imgAddRegister = nullptr;
    ImageButton *imgAddToRegisterOK = nullptr;

    // --- document header ---
    QLabel *lblDocumentType = nullptr;
    // The current index is the document kind, from btInvoice up to DocKindCount. setDocument
    // selects it with signals blocked and calls Initialize itself. btnFDeviceClick uses the index
    // as the kind when looking up a pending receipt.
    QComboBox *cbDocKind = nullptr;
    QLabel *lblDocN = nullptr;
    // The document number also goes to the cash dialogs, the daily reports and the fiscal command
    // file's path, and keys the pending-receipt note.
    LineEdit *edtDocNumber = nullptr;
    QLabel *lblDate = nullptr;
    LineEdit *edtDate = nullptr;
    ImageButton *imgDate = nullptr;
    QLabel *lblPlace = nullptr;
    LineEdit *edtPlace = nullptr;
    QLabel *lblEventDate = nullptr;
    LineEdit *edtEventDate = nullptr;
    ImageButton *imgEventDate = nullptr;
    QLabel *lblPaymentNote = nullptr;
    MemoEdit *memPaymentNote = nullptr;
    QLabel *lblPrintCurrency = nullptr;
    // Index 0 is the home currency, and any other index shows edtFixing, lblFixing and imgFixing.
    // showPrintCurrency turns an index outside the list into 0, so index 99 with ten entries shows
    // the home currency.
    QComboBox *cbPrintCurrency = nullptr;
    QLabel *lblFixing = nullptr;
    // Holds the rate as typed; Document.fixing keeps this text unchanged in both directions.
    LineEdit *edtFixing = nullptr;
    ImageButton *imgFixing = nullptr;
    QLabel *lblProInvoice = nullptr;
    LineEdit *edtAttachedDoc = nullptr;
    QLabel *lblProInvoiceFrom = nullptr;
    LineEdit *edtAttachedDocDate = nullptr;
    ImageButton *imgProInvDate = nullptr;

    // --- rows area ---
    QFrame *pnlRowsHeader = nullptr;
    QLabel *imgRows = nullptr;
    QLabel *lblArticlesName = nullptr;
    QLabel *lblArticlesQuantity = nullptr;
    QLabel *lblArticlesMeasure = nullptr;
    QLabel *lblArticlesPrice = nullptr;
    QLabel *lblArticlesDiscount = nullptr;
    QLabel *lblArticlesSum = nullptr;
    ImageButton *imgMaximize = nullptr;
    ImageButton *imgDocRowAdd = nullptr;
    QScrollArea *sbArticles = nullptr;  // the row frames are children of sbArticles->widget()
    QScrollBar *sclArticles = nullptr;

    // --- payment and bank ---
    QLabel *lblPaymentMethod = nullptr;
    QComboBox *cbPaymentMethod = nullptr;
    QLabel *lblPayUntil = nullptr;
    // The document stores both the selected term index and the edit text. setDocument sets the
    // text after the index, so a typed date replaces the term's own text.
    QComboBox *cbPaymentUntil = nullptr;
    ImageButton *imgPayUntil = nullptr;
    QLabel *lblBankAccount = nullptr;
    LineEdit *edtIBAN = nullptr;
    ImageButton *imgSelect = nullptr;
    QLabel *lblBank = nullptr;
    LineEdit *edtBank = nullptr;
    QLabel *lblBIC = nullptr;
    LineEdit *edtBIC = nullptr;

    // --- notes and reasons ---
    QLabel *lblNullValue = nullptr;
    MemoEdit *memNullValue = nullptr;
    QLabel *lblReason = nullptr;
    MemoEdit *memReason = nullptr;

    // --- totals ---
    QLabel *lblSUM = nullptr;
    QLabel *lblSumValue = nullptr;
    QLabel *lblSumValueCurrency = nullptr;
    QLabel *lblDDS = nullptr;
    // Entries line up with VATRates by position. A document rate missing from that list leaves the
    // shown rate and only logs a warning.
    QComboBox *cbDDSPercent = nullptr;
    QLabel *lblDDSValue = nullptr;
    QLabel *lblDDSValueCurrency = nullptr;
    QLabel *lblAll = nullptr;
    // btnFDeviceClick treats text equal to AppFormatSettings.TotalFormat as an empty document and
    // sends nothing.
    QLabel *lblAllValue = nullptr;
    QLabel *lblAllValueCurrency = nullptr;
    QPushButton *spSkinButton1 = nullptr;

    // --- buttons ---
    QPushButton *btnFDevice = nullptr;
    QPushButton *btnNewDocument = nullptr;
    QPushButton *btnPDF = nullptr;
    QPushButton *btnPDFCopy = nullptr;
    QPushButton *btnPrint = nullptr;
    QPushButton *btnPrintCopy = nullptr;
    QPushButton *btnPrintBoth = nullptr;

    // --- status bar and floating controls ---
    QStatusBar *StatusBar1 = nullptr;
    // setDocument hides this and lvAutocomplete before refilling the rows.
    QCalendarWidget *mcDocument = nullptr;
    QTreeWidget *lvAutocomplete = nullptr;
    QFrame *pnlWarning = nullptr;
    ClickableLabel *Label1 = nullptr;

    // --- menus: PopupMenu1 is the program's main menu; a submenu's parent item is its
    // menuAction(), named like the submenu; a value item carries its value in data() ---
    QMenu *PopupMenu1 = nullptr;
    QMenu *InsertRows1 = nullptr;
    QAction *N11 = nullptr, *N51 = nullptr, *N101 = nullptr;
    // The checked states of miAnul and miTradeDocument are the document's cancelled and
    // tradeDocument flags.
    QAction *miAnul = nullptr;
    QAction *miAutoInc = nullptr;
    QAction *miTradeDocument = nullptr;
    QMenu *miGeneralSettings = nullptr;
    QMenu *miLanguage = nullptr;
    QAction *miLanguageBG = nullptr, *miLanguageEN = nullptr;
    QMenu *miPrimaryDocument = nullptr;
    QAction *miDocInvoice = nullptr, *miDocCreditNote = nullptr, *miDocDebitNote = nullptr,
            *miDocProinvoice = nullptr, *miDocReceipt = nullptr, *miDocProtocol = nullptr,
            *miDocOffer = nullptr, *miDocOrder = nullptr;
    QMenu *miPrimaryCurrency = nullptr;
    QList<QAction *> currencyItems; // EUR1 .. ZAR1 in menu order (separator N13 excluded)
    QMenu *miActiveInput = nullptr;
    QAction *miActiveInputNumber = nullptr, *miActiveInputVAT = nullptr, *miActiveInputClient = nullptr;
    QMenu *miFormatDigits = nullptr;
    QMenu *miFormatQuantities = nullptr, *miFormatPrices = nullptr, *miFormatTotals = nullptr;
    std::array<QAction *, 7> miFormatQuantitiesItems{}, miFormatPricesItems{}, miFormatTotalsItems{};
    // When a document brings another price mode, the tick is set to match
    // OptionFlags.PricesWithVAT.
    QAction *miPricesWithVAT = nullptr;
    QAction *miNewRowEnter = nullptr;
    QAction *miAddItemCode = nullptr;
    QAction *miCheckClient = nullptr;
    QAction *miCheckClientNumber = nullptr;
    QAction *miSaveToTXT = nullptr;
    QMenu *miPrintSettings = nullptr;
    QAction *miPrintSettingsBeforePrint = nullptr;
    QAction *miDirectPrint = nullptr;
    QAction *miOriginalCopyBoth = nullptr;
    QAction *miOriginalCopyBothPDF = nullptr;
    QMenu *miPrintCopies = nullptr; // its menuAction()->data() is the number of copies
    std::array<QAction *, 5> miPrintCopiesItems{};
    QAction *miIncludeDiscountInPriceInvoice = nullptr;
    QAction *miPrintBarcodes = nullptr;
    QMenu *miBarcodeType = nullptr;
    std::array<QAction *, 25> miBarcodeItems{};
    QMenu *miPrintMode = nullptr;
    QAction *miPrintMode0 = nullptr, *miPrintMode1 = nullptr, *miPrintMode2 = nullptr, *miPrintMode3 = nullptr;
    QMenu *miExport = nullptr;
    QMenu *miSoftware = nullptr;
    QAction *MicroinvestPro1 = nullptr;
    QMenu *miExportPeriod = nullptr;
    QMenu *miExportYearPrev = nullptr, *miExportYearNow = nullptr;
    QList<QAction *> exportMonthItems; // the 24 month items: this year 1..12, last year 13..24
    QMenu *miFDevices = nullptr;
    // Opens the fiscal device dialog.
    QAction *miErpNet = nullptr;
    // The tick of these three switches has already turned over when the handler runs. It is stored
    // under the setting key found by the item's object name, and turned back if that write fails.
    QAction *miFDevicePrintInvoice = nullptr;
    QAction *miFDevicePrintLongNames = nullptr;
    QAction *miFDeviceUSN = nullptr;
    // Each opens the cash dialog, in or out, for the current document number. A carried-out
    // operation is announced only when the window is about to close.
    QAction *miMoneyIn = nullptr, *miMoneyOut = nullptr;
    // N12 runs the daily report without zeroing. N10 runs it with zeroing, and only after a yes/no
    // confirmation.
    QAction *N12 = nullptr, *N10 = nullptr;
    QMenu *miCompanyRegister = nullptr;
    QMenu *miCompanyRegisterSave = nullptr;
    QAction *miCompanyRegisterGlobal = nullptr, *miCompanyRegisterLocal = nullptr;
    QAction *miUpdateCompanyRegister = nullptr;
    QAction *miSentToCompanyRegister = nullptr;
    QAction *miAnalyze = nullptr;
    QAction *miUpdate = nullptr;
    QMenu *pmCorrectPrice = nullptr;
    QAction *miCorrectPriceUp = nullptr, *miCorrectPriceDown = nullptr;
    QMenu *pmAccounts = nullptr;
};
