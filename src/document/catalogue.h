#pragma once
// The article catalogue catalog.cnf: a Base64 line holding the ciphered bytes of 16
// ignored bytes and a JSON array of articles, supplied from outside and read once at
// start. Searching is a walk over the articles in file order, stopped at a limit.
#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <cstdlib>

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
Q_DECLARE_TYPEINFO(CatalogueArticle, Q_RELOCATABLE_TYPE);

// The articles are kept compactly: their texts stay where the deciphered catalogue holds
// them (UTF-8) and become strings only when an article is shown, and the upper-case form
// the search compares is made once while reading, all articles in one block.
class Catalogue {
public:
    // Reads catalog.cnf. A file that cannot be read leaves the catalogue empty (false).
    // Damaged content loads what it can: reading stops at the first bad element and the
    // articles before it stay.
    bool load(const QString &fileName, const QByteArray &passPhrase);
    // The same from the file's bytes.
    void loadFromBytes(QByteArray fileBytes, const QByteArray &passPhrase);
    // Reads the deciphered JSON text that starts at From in Buffer (UTF-8, or the 8-bit
    // code page) into the catalogue, which keeps the buffer.
    void loadJson(QByteArray buffer, qsizetype from = 0);
    void clear();

    // True when the last reading stopped at damage (bad JSON, an element that is not an
    // article, nesting where a value belongs) instead of at the end of the array.
    bool isDamaged() const { return m_damaged; }

    int articleCount() const { return int(entryCount()); }
    bool hasNoArticles() const { return entryCount() == 0; }
    CatalogueArticle article(int index) const;
    void append(const CatalogueArticle &article);

    // Indices of the articles whose name, code or barcode contains Text regardless of
    // letter case, in file order, at most Limit of them. An empty Text finds nothing.
    QList<int> search(const QString &Text, int Limit = CatalogueSearchLimit) const;

private:
    friend class CatalogueReader;
    // Where an article's text lies: in the deciphered catalogue or in the catalogue's own
    // block (texts that had to be rewritten: escapes, numbers, cleaned barcodes).
    struct TextRef {
        std::uint32_t offset = 0;
        std::uint32_t length : 31;
        std::uint32_t own : 1;
        TextRef() : length(0), own(0) {}
    };
    struct Entry {
        double price = 0;
        TextRef code, name, barcode;
        std::uint32_t folded = 0; // start of the article's upper-case texts
        int measureID = CatalogueDefaultMeasureID;
    };

    // A growing block of bytes whose new room is not cleared first.
    class Bytes {
    public:
        Bytes() = default;
        Bytes(const Bytes &) = delete;
        Bytes &operator=(const Bytes &) = delete;
        ~Bytes() { std::free(m_data); }
        const char *base() const { return m_data; }
        std::size_t used() const { return m_size; }
        // Room for N more bytes after the end; the caller writes and then advances over them.
        char *spareRoom(std::size_t n);
        void advance(std::size_t n) { m_size += n; }
        void append(const char *bytes, std::size_t n);
        void truncate(std::size_t n) { m_size = n; }
        void ensureCapacity(std::size_t n);
        void clear() { m_size = 0; }

    private:
        char *m_data = nullptr;
        std::size_t m_size = 0, m_capacity = 0;
    };

    QString text(const TextRef &ref) const;
    TextRef ownText(QByteArrayView utf8);
    void appendFolded(QByteArrayView utf8);
    const char *plainText() const { return m_plain.constData() + m_plainFrom; }
    const Entry *entries() const { return reinterpret_cast<const Entry *>(m_entries.base()); }
    std::size_t entryCount() const { return m_entries.used() / sizeof(Entry); }
    void addEntry(const Entry &e) { m_entries.append(reinterpret_cast<const char *>(&e), sizeof e); }

    QByteArray m_plain;         // the deciphered catalogue, its JSON text as UTF-8 from m_plainFrom
    qsizetype m_plainFrom = 0;
    Bytes m_own;                // rewritten texts, UTF-8
    Bytes m_folded;             // per article: code, name, barcode in upper case, each ended by a NUL
    Bytes m_entries;            // the articles' Entry records
    bool m_damaged = false;
};

// Parses a deciphered JSON text (UTF-8, the 16 leading bytes already dropped) into
// articles, keeping those before the first element that is not a proper article.
QList<CatalogueArticle> ParseCatalogueJson(QByteArrayView utf8);

// Text without its no-break spaces (U+00A0).
QString RemoveNoBreakSpaces(const QString &Text);
// Value × (1 + the rate of the company's default VAT code, SystemOptions.VATPercent):
// 0 → 1.2, 1 → 1.09, 2 → 1, 3 → 1.19, any other → 1.
double PriceWithVatFactor(double Value);

// The line the autocomplete list shows for an article: code, name, price with VAT,
// unit price (both in the price digits).
QStringList CatalogueListTexts(const CatalogueArticle &article);
