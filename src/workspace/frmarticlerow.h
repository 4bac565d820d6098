#pragma once
// The editor of one document line: name, quantity, unit of measure, unit price,
// discount and line total. A row knows nothing of the document around it: it keeps its
// values in its own ArticleObject, checks and formats what is typed, computes its line
// total, grows with a long name and reports everything else through its event
// callbacks, which the main window assigns.
#include "foundation/records.h"
#include "workspace/controls.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <functional>

class TfrmArticleRowBrisol;

// Height of one line of a row's name and the margin around it; the window stacks the
// rows with them.
extern int RowLineHeight; // 24
extern int RowMargin;     // 3

// An event whose answer matters (the window may refuse to release a row).
using TNotifyEventFunc = std::function<bool(QObject *Sender)>;
using TNotifyEvent = std::function<void(QObject *Sender)>;
// A typed character; setting Key to QChar(0) swallows it.
using TKeyPressEvent = std::function<void(QObject *Sender, QChar &Key)>;

class TfrmArticleRowBrisol : public QFrame {
    Q_OBJECT
public:
    explicit TfrmArticleRowBrisol(QWidget *parent = nullptr);
    ~TfrmArticleRowBrisol() override;

    // Controls, left to right; each carries its name as its object name.
    QLabel *lblNumber = nullptr;
    MemoEdit *memName = nullptr;
    QLabel *imgArticle = nullptr;
    LineEdit *edtQuantity = nullptr;
    QComboBox *cbMeasures = nullptr;
    LineEdit *edtPrice = nullptr;
    QLabel *lblPriceCurrency = nullptr;
    LineEdit *edtDiscount = nullptr;
    QLabel *lblSum = nullptr;
    ImageButton *imgDel = nullptr;

    // The row's values. Name, Quantity, Price, Discount and PriceWithVAT follow the
    // edits; MeasureID follows the unit the user picks; ID and Barcode are set when
    // the row is filled from the catalogue.
    TArticleObject ArticleObject;
    // The window's units of measure (not owned), the source of cbMeasures.
    const TIDList *Measures = nullptr;
    // Number of lines of the name; the row is (RowLineHeight + RowMargin) × HeightIndex high.
    int HeightIndex = 1;
    // The document's VAT percentage; 0 means no VAT.
    double DDSPercent = 0;

    // Events. OnResizeHeight, OnAddRow, OnSelectNextFrame, OnClose and OnAfterClose
    // are expected to be assigned; the others are called only when they are.
    TNotifyEvent OnChangeArticle;   // a processed change of quantity, price or discount
    TNotifyEvent OnChangeName;      // every change of the name
    TKeyPressEvent OnKeyPress;      // every character typed in the name
    TNotifyEvent OnResizeHeight;    // the name's line count changed
    TNotifyEvent OnAddRow;          // Enter in a number edit while NewRowEnter is on
    TNotifyEvent OnSelectNextFrame; // Enter in the discount while NewRowEnter is off
    TNotifyEventFunc OnClose;       // delete clicked; true releases the row
    TNotifyEventFunc OnAfterClose;  // right after OnClose; must not touch a released row

    // Shows ArticleObject in the controls with the current digit settings.
    void UpdateControls();
    // PriceWithVAT := the typed price with the VAT share taken out (6 decimals).
    void UpdatePriceWithVat();
    // lblSum := the line total in the row-total digits (not while values are being loaded).
    void ShowLineTotal();

    // Replaces the unit list by `list` (not owned; kept as Measures) and selects the
    // unit `measureID` (the first one when it is not in the list); ArticleObject takes
    // that unit.
    void setMeasures(const TIDList *list, int measureID);
    // Selects the unit `measureID` in cbMeasures (the first one when unknown).
    void selectMeasure(int measureID);
    // The ID of the unit chosen in cbMeasures; 0 when none is chosen.
    int selectedMeasureID() const;

    // Fills the row from a catalogue article: ID, Name, Price, PriceWithVAT, MeasureID
    // and Barcode into ArticleObject, `nameText` into the name and `priceText` into the
    // price; the edits' handlers run as for typed text and the unit is selected.
    void setArticle(const TArticleObject &article, const QString &nameText, const QString &priceText);

    // Fits the row's height to the name's line count at the current width (after a
    // resize); true when the height changed. Raises no event.
    bool fitHeightToName();

    // Hides the article picture and gives its place to the name (the window does this
    // for every row it adds).
    void hideArticleImage();

    // The click on the delete button.
    void imgDelClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void edtQuantityChange();
    void edtPriceChange();
    void edtDiscountChange();
    void memNameChange();
    void cbMeasuresChange(int index);
    void numberEditExit(LineEdit *edit);
    bool numberEditKeyPress(LineEdit *edit, QKeyEvent *event);
    bool functionKey(QKeyEvent *event);
    void RowSelectNextControl(QWidget *sender, bool backwards);
    void updatePriceHint();
    void layoutControls();
    int nameLineCount() const;
    bool active() const { return !isHidden(); }

    bool FLockCalculate = false;
    int m_nameRightGap = 0; // distance of the name's right edge to the row's right edge
    friend class TestRowFrame;
};
