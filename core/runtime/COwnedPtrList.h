#pragma once

#include <QList>

#include <utility>

// A list of heap records that the holder owns: copying the holder copies the records, so two
// holders never share (and never both delete) one record.
template <class T> class COwnedPtrList
{
public:
    COwnedPtrList() = default;
    COwnedPtrList(const COwnedPtrList &other)
    {
        for (const T *item : other.m_items)
            m_items << new T(*item);
    }
    COwnedPtrList &operator=(const COwnedPtrList &other)
    {
        if (this != &other) {
            COwnedPtrList copy(other);
            std::swap(m_items, copy.m_items);
        }
        return *this;
    }
    ~COwnedPtrList() { qDeleteAll(m_items); }

    const QList<T *> &items() const { return m_items; }
    int size() const { return m_items.size(); }
    bool isEmpty() const { return m_items.isEmpty(); }
    T *at(int i) const { return m_items.at(i); }
    // Takes ownership of item.
    void append(T *item) { m_items << item; }
    void clear()
    {
        qDeleteAll(m_items);
        m_items.clear();
    }
    // Takes ownership of the new records; records of the old list that are not among them are
    // deleted, duplicates and nulls dropped.
    void replace(const QList<T *> &items)
    {
        for (T *old : qAsConst(m_items)) {
            if (!items.contains(old))
                delete old;
        }
        m_items.clear();
        for (T *item : items) {
            if (item && !m_items.contains(item))
                m_items << item;
        }
    }

private:
    QList<T *> m_items;
};
