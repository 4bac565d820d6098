#pragma once
// The article catalogue catalog.cnf: a Base64 line holding the ciphered bytes of 16
// ignored bytes and a JSON array of articles, supplied from outside and read once at
// start. Searching is a walk over the articles in file order, stopped at a limit.
#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

// Unit of measure an article gets when its "measure_id" does not convert ("Брой" / "pcs").
constexpr int CatalogueDefaultMeasureID = 70;
// Most hits the autocomplete list shows.
constexpr int CatalogueSearchLimit = 10;

struct CatalogueArticle {
    QString Code;
    QString Name;
    QString Barcode;
    double Price = 0;
    int MeasureID = CatalogueDefaultMeasureID;
};
// Moved as plain bytes when the list grows: a catalogue of 100,000 articles would otherwise
// be moved member by member at every growth.
Q_DECLARE_TYPEINFO(CatalogueArticle, Q_RELOCATABLE_TYPE);

class Catalogue {
public:
    // Reads catalog.cnf. A file that cannot be read leaves the catalogue empty (false).
    // Damaged content loads what it can: parsing stops at the first bad element and the
    // articles before it stay.
    bool load(const QString &fileName, const QByteArray &passPhrase);
    // The same from the file's bytes.
    void loadFromBytes(QByteArray fileBytes, const QByteArray &passPhrase);
    void clear();

    int size() const { return int(m_articles.size()); }
    bool isEmpty() const { return m_articles.isEmpty(); }
    const CatalogueArticle &at(int index) const { return m_articles.at(index); }
    void append(const CatalogueArticle &article);

    // Indices of the articles whose name, code or barcode contains Text regardless of
    // letter case, in file order, at most Limit of them. An empty Text finds nothing.
    QList<int> search(const QString &Text, int Limit = CatalogueSearchLimit) const;

private:
    struct Folded {
        QString code, name, barcode;
    };
    QList<CatalogueArticle> m_articles;
    mutable QList<Folded> m_folded; // upper-case copies, made at the first search
};

// Parses the deciphered JSON text (UTF-8, the 16 leading bytes already dropped) into
// articles, keeping those before the first element that is not a proper article.
QList<CatalogueArticle> ParseCatalogueJson(QByteArrayView utf8);

// Text without its no-break spaces (U+00A0).
QString RemoveNoBreakSpaces(const QString &Text);
// Value × the factor of the company's default VAT code (SystemOptions.VATPercent):
// 0 → 1.2, 1 → 1.09, 2 → 1, 3 → 1.19, any other → 1.
double PriceWithVatFactor(double Value);

// The line the autocomplete list shows for an article: code, name, price with VAT,
// unit price (both in the price digits).
QStringList CatalogueListTexts(const CatalogueArticle &article);
