#pragma once
// The banded report model: a page, the bands in print order and the objects on them.
// A template is loaded into a Report, the fill writes into its objects, and prepare()
// lays it out into pages (reportlayout.h). The model knows nothing about documents.
#include <QColor>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

namespace report {

// An error a caller can catch: a name of the wrong kind, a missing object, a bad template.
class ReportError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class ObjectKind { Text, Line, Rect, Picture, Barcode };
enum class HAlign { Left, Center, Right, Justify };
enum class VAlign { Top, Center, Bottom };
enum class BandKind { ReportTitle, Header, MasterData, Footer, ReportSummary };

// Boxes are in millimetres from the top-left corner of the object's band.
class ReportObject {
public:
    virtual ~ReportObject() = default;
    virtual ObjectKind kind() const = 0;
    virtual std::unique_ptr<ReportObject> clone() const = 0;

    QString name;
    QRectF box;
    bool visible = true;
    bool printable = true;  // false: shown in the preview and in files, not on paper
    bool bandHigh = false;  // stretched to the height of its band instance
};

struct FontSpec {
    QString family = QStringLiteral("Arial Narrow");
    double size = 10;
    bool bold = false;
    bool italic = false;
};

class ReportText : public ReportObject {
public:
    ObjectKind kind() const override { return ObjectKind::Text; }
    std::unique_ptr<ReportObject> clone() const override { return std::make_unique<ReportText>(*this); }

    QString text;
    FontSpec font;
    HAlign hAlign = HAlign::Left;
    VAlign vAlign = VAlign::Top;
    bool wordWrap = true;
    bool grows = false;     // grows downwards with its text and pushes what lies below
    bool boxed = false;     // a frame on all four sides
    bool clipped = true;
    bool allowTags = false; // <sup>, <sub>, <b>, <i> in the text
    QColor fill;            // invalid: transparent
    double lineSpacing = 0; // extra space between lines, mm
    double paragraphGap = 0;
};

class ReportLine : public ReportObject {
public:
    ObjectKind kind() const override { return ObjectKind::Line; }
    std::unique_ptr<ReportObject> clone() const override { return std::make_unique<ReportLine>(*this); }
};

class ReportRect : public ReportObject {
public:
    ObjectKind kind() const override { return ObjectKind::Rect; }
    std::unique_ptr<ReportObject> clone() const override { return std::make_unique<ReportRect>(*this); }
    QColor fill; // invalid: only the frame
};

class ReportPicture : public ReportObject {
public:
    ObjectKind kind() const override { return ObjectKind::Picture; }
    std::unique_ptr<ReportObject> clone() const override { return std::make_unique<ReportPicture>(*this); }
    QImage image;
    bool autoSize = false; // takes the picture's own size (96 px per inch)
    bool centered = false;
    QString beforePrint;   // name of a registered routine run before the object prints
};

class ReportBarcode : public ReportObject {
public:
    ObjectKind kind() const override { return ObjectKind::Barcode; }
    std::unique_ptr<ReportObject> clone() const override { return std::make_unique<ReportBarcode>(*this); }
    int barType = 5;       // index of the program's barcode menu (5 = Code 128)
    QString value;
    double zoom = 1;
    double wideBarRatio = 2;
    bool showText = false;
};

class Band {
public:
    Band() = default;
    Band(const Band &other);
    Band &operator=(const Band &other);

    QString name;
    BandKind kind = BandKind::MasterData;
    double height = 0; // mm
    bool stretches = true;
    int rowCount = 1;          // master data band without a data source
    bool keepHeader = false;   // the header never stands alone at the foot of a page
    bool keepFooter = false;   // the footer never starts a page without the last row
    std::vector<std::unique_ptr<ReportObject>> objects;
};

struct PageSetup {
    double width = 210, height = 297;
    double left = 15, right = 15, top = 5, bottom = 5;
    FontSpec font;
    bool printOnPreviousPage = false;
};

struct ReportOptions {
    bool showPrintDialog = true;
    int copies = 1;
    QString printer; // empty: the default printer
    double previewZoom = 1.0;
    QStringList previewButtons; // the preview's commands the template offers
    int pagesPerSheet = 1;
};

} // namespace report
