/*
 * Implements copying, clearing and cloning of the ID-and-Name records, and TIDList, the owning
 * list of display lines and records. Each record class clones itself as its own type, so a copied
 * TIDList holds new records of the same classes and shares none with the source. TIDList keeps
 * each line and record together as one pair in a vector. NameByID and IndexOfID search the list by
 * record ID and skip null records.
 */
#include "foundation/records.h"

void TIDObject::Assign(const TIDObject &Source)
{
    ID = Source.ID;
    Name = Source.Name;
}

void TIDObject::Clear()
{
    ID = 0;
    Name.clear();
}

std::unique_ptr<TIDObject> TIDObject::clone() const
{
    // The copy constructor is protected, so make_unique cannot reach it; the new expression here
    // runs inside the class, where it can.
    return std::unique_ptr<TIDObject>(new TIDObject(*this));
}

std::unique_ptr<TIDObject> TFUDeviceObject::clone() const
{
    return std::make_unique<TFUDeviceObject>(*this);
}

std::unique_ptr<TIDObject> TCurrencyObject::clone() const
{
    return std::make_unique<TCurrencyObject>(*this);
}

std::unique_ptr<TIDObject> TAccountObject::clone() const
{
    return std::make_unique<TAccountObject>(*this);
}

std::unique_ptr<TIDObject> TClientObject::clone() const
{
    return std::make_unique<TClientObject>(*this);
}

void TArticleObject::Assign(const TIDObject &Source)
{
    TIDObject::Assign(Source);
    // When Source is some other class, the cast gives null and only ID and Name are copied.
    const auto *a = dynamic_cast<const TArticleObject *>(&Source);
    if (!a)
        return;
    Code = a->Code;
    Barcode = a->Barcode;
    MeasureID = a->MeasureID;
    Price = a->Price;
    Discount = a->Discount;
    PriceWithVAT = a->PriceWithVAT;
    PriceRetail = a->PriceRetail;
    Quantity = a->Quantity;
    Notes = a->Notes;
}

void TArticleObject::Clear()
{
    TIDObject::Clear();
    Code.clear();
    Barcode.clear();
    MeasureID = 0;
    Price = 0;
    Discount = 0;
    PriceWithVAT = 0;
    PriceRetail = 0;
    // Quantity returns to 1, the field's default, not to 0.
    Quantity = 1;
    Notes.clear();
}

std::unique_ptr<TIDObject> TArticleObject::clone() const
{
    return std::make_unique<TArticleObject>(*this);
}

TIDList::TIDList(const TIDList &other)
{
    *this = other;
}

TIDList &TIDList::operator=(const TIDList &other)
{
    if (this == &other)
        return *this;
    // The clones are built in a separate vector and only then moved in, so a failure while cloning
    // leaves this list as it was. Null records stay null in the copy.
    std::vector<std::pair<QString, std::unique_ptr<TIDObject>>> copy;
    copy.reserve(other.m_items.size());
    for (const auto &[line, obj] : other.m_items)
        copy.emplace_back(line, obj ? obj->clone() : nullptr);
    m_items = std::move(copy);
    return *this;
}

int TIDList::append(const QString &line, std::unique_ptr<TIDObject> object)
{
    m_items.emplace_back(line, std::move(object));
    return count() - 1;
}

void TIDList::insert(int index, const QString &line, std::unique_ptr<TIDObject> object)
{
    // The index is clamped instead of rejected: in a 3-line list, -5 inserts at the front and 10
    // appends at index 3.
    index = qBound(0, index, count());
    m_items.emplace(m_items.begin() + index, line, std::move(object));
}

void TIDList::removeAt(int index)
{
    if (index >= 0 && index < count())
        m_items.erase(m_items.begin() + index);
}

QString TIDList::line(int index) const
{
    return (index >= 0 && index < count()) ? m_items[static_cast<size_t>(index)].first : QString();
}

TIDObject *TIDList::object(int index) const
{
    return (index >= 0 && index < count()) ? m_items[static_cast<size_t>(index)].second.get()
                                           : nullptr;
}

QStringList TIDList::lines() const
{
    QStringList out;
    out.reserve(count());
    for (const auto &item : m_items)
        out << item.first;
    return out;
}

int TIDList::indexOf(const QString &line) const
{
    for (int i = 0; i < count(); ++i)
        if (m_items[static_cast<size_t>(i)].first == line)
            return i;
    return -1;
}

QString NameByID(const TIDList &List, int ID)
{
    for (int i = 0; i < List.count(); ++i)
        if (const TIDObject *o = List.object(i); o && o->ID == ID)
            return o->Name;
    return QString();
}

int IndexOfID(int ID, const TIDList &List)
{
    for (int i = 0; i < List.count(); ++i)
        if (const TIDObject *o = List.object(i); o && o->ID == ID)
            return i;
    // Falling back to 0 lets a combo box select its first entry when no ID matches.
    return List.isEmpty() ? -1 : 0;
}
