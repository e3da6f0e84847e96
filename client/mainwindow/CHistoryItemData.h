#pragma once

#include <QColor>
#include <QImage>
#include <QString>

// One row of the history-style lists as its owner describes it (CKxHistoryController). The
// owner creates it with new; the controller's item-building thread releases it after use.
class CHistoryItemData
{
public:
    CHistoryItemData() = default;
    // Virtual: owners may keep more of a row in a record of their own.
    virtual ~CHistoryItemData() = default;
    CHistoryItemData(const CHistoryItemData &) = default;
    CHistoryItemData &operator=(const CHistoryItemData &) = default;

    // The row's jid: a conversation, group, notice or page id.
    QString id;
    // A head photo owned elsewhere; shown only while the controller's photo flag is set.
    QImage *photo = nullptr;
    // A user-defined head photo; used with the photo flag when it is not empty.
    QImage image;
    QString name;
    QString sign;
    QString message;
    QString time;
    bool reply = false;
    // When not empty the row is drawn in the status style.
    QString replyStatus;
    bool header = false;
    // A header row's name is centred vertically.
    bool headerCentred = true;
    // A header's background under the mouse or selected (states 2 and 5) and normally (0, 3).
    QColor headerColour = QColor(207, 228, 246);
    QColor headerColour2 = QColor(207, 228, 246);
};
