#pragma once

#include <QImage>
#include <QString>

// One row of a common list (CKxCommonController) as its owner describes it. It belongs to the
// build job that carries it and is released on the GUI thread after use.
class CCommonItemData
{
public:
    CCommonItemData() = default;
    // Virtual: owners may keep more of a row in a record of their own.
    virtual ~CCommonItemData() = default;
    CCommonItemData(const CCommonItemData &) = default;
    CCommonItemData &operator=(const CCommonItemData &) = default;

    // The row's identity (its jid).
    QString m_id;
    // The head photo of the normal state, and of draw states 1 and 2; not owned.
    QImage *m_headPhoto = nullptr;
    QImage *m_secondHeadPhoto = nullptr;
    // Carried for the owner; not drawn.
    QImage m_image;
    QString m_name;
    // History rows: the name centred horizontally.
    bool m_flag = false;
};
