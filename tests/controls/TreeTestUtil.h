#pragma once

// Helpers of the tree-list tests: payloads that count their deletions, a filled image, a model
// with rows.

#include "controls/CKxTreeListData.h"
#include "controls/CKxTreeListItem.h"
#include "controls/CTreeModel.h"

#include <QImage>
#include <QModelIndex>

namespace kxtest {

// Counts how often payloads of one test were destroyed.
struct DeletionCounter
{
    int deletions = 0;
};

// The client's record of a row in the tests; its destructor counts.
struct CountedPayload
{
    explicit CountedPayload(DeletionCounter *counter)
        : counter(counter)
    {
    }
    ~CountedPayload() { ++counter->deletions; }
    DeletionCounter *counter;
};

inline void deleteCountedPayload(void *payload)
{
    delete static_cast<CountedPayload *>(payload);
}

// An image that counts its own deletion.
class CountedImage : public QImage
{
public:
    explicit CountedImage(DeletionCounter *counter, QColor color = Qt::red)
        : QImage(4, 4, QImage::Format_ARGB32_Premultiplied)
        , m_counter(counter)
    {
        fill(color);
    }
    ~CountedImage() { ++m_counter->deletions; }

private:
    DeletionCounter *m_counter;
};

inline QImage filledImage(int width, int height, QColor color)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return image;
}

// The variant a row's column holds.
inline QVariant rowValue(CKxTreeListData *data)
{
    return QVariant::fromValue(static_cast<void *>(data));
}

// Appends a row holding `data` under `parent` and returns its index.
inline QModelIndex appendRow(
    CTreeModel &model, CKxTreeListData *data, const QModelIndex &parent = QModelIndex())
{
    const int row = model.rowCount(parent);
    model.insertRows(row, 1, parent);
    const QModelIndex index = model.index(row, 0, parent);
    model.setData(index, rowValue(data), Qt::DisplayRole);
    return index;
}

// A row data of class T with a JID and a text.
template <class T> T *namedRow(const QString &jid, const QString &text = QString())
{
    auto *row = new T;
    row->setJID(jid);
    row->setText(text.isEmpty() ? jid : text);
    return row;
}

// A model with a root of one column, as the view builds it.
inline void initModel(CTreeModel &model, int columns = 1)
{
    model.setRootItem(new CKxTreeListItem(QVector<QVariant>(columns, QString())));
}

} // namespace kxtest
