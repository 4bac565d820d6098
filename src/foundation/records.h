#pragma once
// Small records with an integer ID and a Name (units, accounts, currencies, clients,
// the fiscal device, document rows and catalogue articles), and TIDList, the list that
// pairs display lines with the records they stand for.
#include <QString>
#include <QStringList>
#include <QList>
#include <memory>
#include <utility>
#include <vector>

class TIDObject {
public:
    TIDObject() = default;
    virtual ~TIDObject() = default;

    int ID = 0;
    QString Name;

    // Copies what this class knows of Source: ID and Name here. A descendant copies its
    // own fields only when Source is of its kind (see TArticleObject).
    virtual void Assign(const TIDObject &Source);
    // Back to ID 0 and an empty name.
    virtual void Clear();
    // A full copy of the record, of its own class.
    virtual std::unique_ptr<TIDObject> clone() const;

protected:
    TIDObject(const TIDObject &) = default;
    TIDObject &operator=(const TIDObject &) = default;
};

// The fiscal device found on the fiscal server.
class TFUDeviceObject : public TIDObject {
public:
    QString SerialNumber;
    QString FMNumber;
    QString Model;
    QString Manufacturer;
    QString ServerFullURL;
    QString URI;
    int ItemTextMaxLength = 0;
    int CommentTextMaxLength = 0;
    std::unique_ptr<TIDObject> clone() const override;
};

// An entry of the print-currency list.
class TCurrencyObject : public TIDObject {
public:
    QString Code;
    QString NameEN;
    double Fixing = 0;
    bool Active = false;
    bool AutoUpdate = false;
    std::unique_ptr<TIDObject> clone() const override;
};

// A bank account of the company.
class TAccountObject : public TIDObject {
public:
    QString IBAN;
    QString Bank;
    QString BIC;
    std::unique_ptr<TIDObject> clone() const override;
};

// One document row or catalogue article.
class TArticleObject : public TIDObject {
public:
    TArticleObject() = default;
    QString Code;
    QString Barcode;
    int MeasureID = 0;
    QString MeasureForPrint;
    double PriceWithVAT = 0;
    double Price = 0;
    double Discount = 0;
    double PriceRetail = 0;
    double Quantity = 1;
    QString Notes;
    QString Account;
    QString Expiration;

    // Also copies the row values of another article; MeasureForPrint, Account and
    // Expiration are the target's own and stay.
    void Assign(const TIDObject &Source) override;
    // Empties the row values, Quantity back to 1; MeasureForPrint, Account and
    // Expiration stay.
    void Clear() override;
    std::unique_ptr<TIDObject> clone() const override;
};

// A client picked from the client list.
class TClientObject : public TIDObject {
public:
    QString Place;
    QString Address;
    QString EIK;
    QString VAT;
    QString Face;
    QString Receiver;
    std::unique_ptr<TIDObject> clone() const override;
};

// Display lines, each with the record it stands for; the list owns the records.
// Out-of-range indices give an empty line and a null record instead of crashing.
class TIDList {
public:
    TIDList() = default;
    TIDList(const TIDList &other);
    TIDList &operator=(const TIDList &other);
    TIDList(TIDList &&) noexcept = default;
    TIDList &operator=(TIDList &&) noexcept = default;

    int count() const { return static_cast<int>(m_items.size()); }
    bool isEmpty() const { return m_items.empty(); }

    // Appends a line with its record (which may be null); returns the line's index.
    int append(const QString &line, std::unique_ptr<TIDObject> object);
    // Convenience: appends a new record of type T with the given ID and Name, line = Name.
    template <class T = TIDObject>
    T *appendNew(int id, const QString &name)
    {
        auto obj = std::make_unique<T>();
        obj->ID = id;
        obj->Name = name;
        T *raw = obj.get();
        append(name, std::move(obj));
        return raw;
    }
    void insert(int index, const QString &line, std::unique_ptr<TIDObject> object);
    void removeAt(int index);
    void clear() { m_items.clear(); }

    QString line(int index) const;
    TIDObject *object(int index) const;
    template <class T>
    T *objectAs(int index) const
    {
        return dynamic_cast<T *>(object(index));
    }
    // The display lines, in order (to fill a combo box or list).
    QStringList lines() const;
    // Index of the first exact line, -1 when none.
    int indexOf(const QString &line) const;

private:
    std::vector<std::pair<QString, std::unique_ptr<TIDObject>>> m_items;
};

// Name of the first record whose ID is ID; empty when none matches.
QString NameByID(const TIDList &List, int ID);
// Index of the first record whose ID is ID; when none matches 0 for a list with lines
// (so a combo box selects its first entry) and -1 for an empty list.
int IndexOfID(int ID, const TIDList &List);
