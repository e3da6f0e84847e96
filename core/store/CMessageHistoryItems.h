#pragma once

#include "runtime/KxCore2Global.h"

#include <QList>
#include <QString>

class CMessageItem;

// A page of history: what the caller asks for and, after a paged read, the paging results and the
// messages. The items belong to the caller, who deletes them (this object does not).
class KXCORE2_EXPORT CMessageHistoryItems
{
public:
    // Not empty: only messages whose stored body contains it.
    QString m_strSearchText;
    // 0 any time, 1 the last month, 2 the last three months, 3 the last year.
    int m_nDateRange = 0;
    // 0 all messages, 1 pictures, 2 files.
    int m_nContentKind = 0;
    // "yyyy-MM-dd hh:mm:ss": the page that holds this time is wanted.
    QString m_strAnchorStamp;
    // 1 the oldest page; 0 asks for the newest. Set by the read.
    int m_nCurPage = 1;
    int m_nPageSize = 20;
    // 0 not known yet (the read counts), -1 no paging (every matching message).
    int m_nPageCount = 0;
    // New items go in front of what the list holds.
    QList<CMessageItem *> m_listItems;

    // Kept by the reads: where the last page read ended (its oldest row), so that the page
    // before it is read from there instead of counting its way past the newer ones. Valid for
    // the same conversation and filters only.
    QString m_strLastQuery;
    int m_nLastPage = 0;
    QString m_strLastStamp;
    qint64 m_nLastId = 0;
};
