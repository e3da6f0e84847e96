#pragma once

#include "controls/CKxTreeListData.h"

#include <QImage>
#include <QString>

// The metrics of a row, copied as a whole. Pixel values are already multiplied by the UI factor
// by whoever fills them.
struct CTreeItemStyle
{
    int rowHeight = 0;
    // The height of a selected department row of the organisation (factory types 13 and 23).
    int selectRowHeight = 0;
    int indentation = 0;
    // Pixel size of the name font.
    int textPixelSize = 0;
    // Pixel size of the second font (signature, info text, time).
    int detailPixelSize = 0;
    // Contact rows with an image button: a transparent background under the mouse.
    bool noHighlight = false;
    // Contact rows with an image button: the dividing line under the row.
    bool dividingLine = false;
    // Common and history rows: the name in bold.
    bool boldText = false;
    // History rows: the time and message in bold.
    bool boldDetail = false;
};

// One row's description as the list builders fill it and the tree item factory reads it
// (createTreeListData). It owns its strings and its image; the image pointers point into the
// image cache or other long-lived pictures and are never freed through it. Records live on the
// stack of whoever builds a row; the factory copies what it needs.
class CTreeItemInfo
{
public:
    QString getName() const { return m_name; }
    QString getTime() const { return m_time; }
    QString getMessageCount() const { return m_messageCount; }

    // The row's identity: a JID, a group or department id, or a private id.
    QString m_jid;
    QString m_name;
    // A contact's signature, a conversation's last message, an organisation user's info text.
    QString m_sign;
    // Conversation and message rows: the session's extra text.
    QString m_extra;
    QString m_time;
    // The unread count as decimal text (anything else counts as 0); history rows show it as
    // their message text.
    QString m_messageCount;
    // Department rows: the info text, such as a member count.
    QString m_infoText;
    // A loaded head photo; contact and conversation rows use it only when it has a width.
    QImage m_userDefineHeadPhoto;
    // What the rest of the client reads back from the row (CKxTreeListData::getDataType).
    LISTDATA_TYPE m_dataType = 0;
    CTreeItemStyle m_style;
    // Built-in head photo of the normal state; not owned.
    QImage *m_headPhoto = nullptr;
    // Common rows: the head photo of draw states 1 and 2; not owned.
    QImage *m_secondHeadPhoto = nullptr;
    // The row's button, normal and under the mouse; not owned.
    QImage *m_imageButton = nullptr;
    QImage *m_imageButtonHover = nullptr;
    bool m_checkable = false;
    bool m_checked = false;
    // The button's text; used only when not empty.
    QString m_buttonText;
    // Contact rows with a button: read back by click handlers.
    QString m_extraString;
    // Conversation rows: the session is muted (read when the row's job was queued).
    bool m_muted = false;
    // Contact rows with a button: the row's cover image; not owned.
    QImage *m_coverImage = nullptr;
    // History rows: the name centred horizontally.
    bool m_nameHCenter = false;
    // Contact rows: the text drawn after the name.
    QString m_extendString;
};
