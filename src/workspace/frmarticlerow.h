#pragma once
// The editor of one document line: name, quantity, unit of measure, unit price,
// discount and line total. A row knows nothing of the document around it: it keeps its
// values in its own ArticleObject, checks and formats what is typed, computes its line
// total, grows with a long name and announces everything else with its signals, which
// the main window connects.
#include "foundation/records.h"
#include "foundation/controls.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>

class TfrmArticleRowBrisol;

// Height of one line of a row's name and the margin around it; the window stacks the
// rows with them.
inline constexpr int RowLineHeight = 24;
inline constexpr int RowMargin = 3;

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

    // Fills the row from a catalogue article: ID, Name, Price, PriceWithVAT, MeasureID,
    // Code and Barcode into ArticleObject, `nameText` into the name and `priceText` into the
    // price; the edits' handlers run as for typed text and the unit is selected.
    void setArticle(const TArticleObject &article, const QString &nameText, const QString &priceText);

    // Fits the row's height to the name's line count at the current width (after a
    // resize); true when the height changed. Raises no event.
    bool fitHeightToName();

    // Hides the article picture and gives its place to the name (the window does this
    // for every row it adds).
    void hideArticleImage();

    // The click on the delete button: the line total shows zero while deleteRequested()
    // is answered; a row the window did not discard shows its total again.
    void imgDelClick();
    // Takes the row out of its parent and destroys it once the current event is over
    // (the answer to deleteRequested() that lets the row go).
    void discard();

signals:
    void nameChanged();      // every change of the name
    void nameEnterPressed(); // Enter in the name (the name itself never takes a line break)
    void quantityChanged();  // a checked change of the quantity
    void priceChanged();     // a checked change of the price
    void discountChanged();  // a checked change of the discount
    void unitChanged(int measureID); // the user picked another unit
    void heightChanged();    // the name's line count changed the row's height
    void addRowRequested();  // Enter in a number field while "new row with Enter" is on
    void nextRowRequested(); // Enter in the discount while it is off
    void deleteRequested();  // the delete button was clicked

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
    bool m_discarded = false;
    int m_nameRightGap = 0; // distance of the name's right edge to the row's right edge
    friend class TestRowFrame;
};
