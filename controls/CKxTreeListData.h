#pragma once

#include "controls/KxControlsGlobal.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QString>

#include <cstdint>

// The draw state of a tree-list row: the index of every seven-entry per-state array of the row
// data. The painter produces 0, 2, 3 and 5 only.
enum KxTreeListState {
    KX_TLS_NORMAL = 0,
    KX_TLS_HOVER = 2, // under the mouse, or selected and not expandable
    KX_TLS_EXPAND = 3, // expanded; for check icons: checked
    KX_TLS_EXPAND_HOVER = 5, // expanded or checked, under the mouse
    KX_TLS_COUNT = 7,
};

// The client's kind of a row; the library stores and copies it only.
using LISTDATA_TYPE = int32_t;

// What frees the client's record of a row that owns it; null frees the memory the way an untyped
// pointer is freed (no destructor runs).
using KxUserDataDeleter = void (*)(void *);

// The client's record of a row with its ownership. A copy holds the same pointer but does not
// own it; an assignment frees what it owned unless the source holds the same pointer, which it
// then keeps owning.
class KXCONTROLS_EXPORT KxRowUserData
{
public:
    KxRowUserData() = default;
    KxRowUserData(const KxRowUserData &other);
    KxRowUserData &operator=(const KxRowUserData &other);
    ~KxRowUserData();

    void set(void *data, bool owned, KxUserDataDeleter deleter);
    void *data() const { return m_data; }
    bool owned() const { return m_owned; }

private:
    void release();

    void *m_data = nullptr;
    bool m_owned = false;
    KxUserDataDeleter m_deleter = nullptr;
};

// The seven head photos of a contact row and whether the row owns them. A copy holds the same
// pointers but owns none; an assignment deletes the owned images the source does not hold and
// owns none afterwards. Each distinct image is deleted once.
class KXCONTROLS_EXPORT KxRowHeadPhotos
{
public:
    KxRowHeadPhotos() = default;
    KxRowHeadPhotos(const KxRowHeadPhotos &other);
    KxRowHeadPhotos &operator=(const KxRowHeadPhotos &other);
    ~KxRowHeadPhotos();

    QImage *at(int state) const { return m_images[state]; }
    // Deletes the image the entry held when owned, unless it is the new one or another entry
    // still holds it.
    void set(QImage *image, int state);
    bool owned() const { return m_owned; }
    void setOwned(bool owned) { m_owned = owned; }

private:
    bool holds(const QImage *image, int skipState) const;
    void release(const KxRowHeadPhotos *keep);

    QImage *m_images[KX_TLS_COUNT] = {};
    bool m_owned = false;
};

// The data of one tree-list row: texts, fonts, colours, images and heights per draw state. The
// client builds it, on worker threads too (nothing here touches a pixmap, a widget or a model),
// and hands it to CTreeModel, whose node owns it from then on.
//
// Indexed getters outside 0..6 return their fallback, indexed setters outside 0..6 do nothing
// (the two colour setters take 7 for all seven states). Images passed by pointer stay the
// caller's, except the head photos of a contact row whose deleteHeadPhotoImage flag is set.
// A copy carries every field and pointer but owns nothing: neither the user data nor the head
// photos, so that a source and its copy never free the same thing twice.
//
// Row data is deleted through CKxTreeListItem::deleteListItemData, which deletes by the real
// class; the destructor is virtual all the same, so a plain delete through a base pointer is
// sound too.
class KXCONTROLS_EXPORT CKxTreeListData
{
public:
    CKxTreeListData();
    CKxTreeListData(const CKxTreeListData &other) = default;
    CKxTreeListData &operator=(const CKxTreeListData &other) = default;
    virtual ~CKxTreeListData() = default;

    virtual void setText(const QString &text);
    virtual QString getText() const;
    virtual QFont getTextFont() const;
    virtual QFont getExtendTextFont() const;
    virtual QColor getExtendTextColor() const;
    virtual QString getPreText() const;
    virtual void setPreText(const QString &text);
    virtual void setTextFont(const QFont &font);
    virtual QColor getTextColor(int state) const;
    virtual void setTextColor(QColor color, int state);
    virtual QString getExpandImg(int state) const;
    virtual void setExpandImg(const QString &path, int state);
    virtual QImage *getExpandImgPtr(int state) const;
    virtual void setExpandImgPtr(QImage *image, int state);
    virtual void setCheckIconImgPtr(QImage *image, int state);
    virtual QImage *getCheckIconImgPtr(int state) const;
    virtual void setRowHeight(int32_t height);
    virtual int32_t getRowHeight() const;
    virtual void setSelectRowHeight(int32_t height);
    virtual int32_t getSelectRowHeight() const;
    virtual int32_t getMouseHoverRowHeight() const;
    virtual void setMouseHoverRowHeight(int32_t height);
    virtual bool getItemMouseHover() const;
    virtual void setItemMouseHover(bool hover);
    virtual void setItemMouseHoverEx(bool hover);
    virtual bool getItemMouseHoverEx() const;
    virtual int32_t getMouseHoverRowHeightEx() const;
    virtual void setMouseHoverRowHeightEx(int32_t height);
    virtual void setItemBgColor(QColor color, int state);
    virtual QColor getItemBgColor(int state) const;
    virtual void setExpandable(bool expandable);
    virtual bool getExpandable() const;
    virtual void setIndentation(int32_t indentation);
    virtual int32_t getIndentation() const;
    // Takes effect only while the row is expandable.
    virtual void setExpand(bool expand);
    virtual bool getExpand() const;
    virtual void setInfoText(const QString &text);
    virtual QString getInfoText() const;
    virtual QFont getInfoTextFont() const;
    virtual void setInfoTextFont(const QFont &font);
    virtual QColor getInfoTextColor() const;
    virtual void setInfoTextColor(QColor color);
    virtual void setItemBgImage(QImage *image, int state);
    virtual QImage *getItemBgImage(int state) const;

    void enableCheck(bool enable);
    bool getEnableCheck() const;
    void setCheck(bool check);
    bool getCheck() const;
    void setDataType(LISTDATA_TYPE type);
    LISTDATA_TYPE getDataType() const;
    void setExtendString(const QString &text);
    QString getExtendString() const;
    void setExtraString(const QString &text);
    QString getExtraString() const;
    void setIconAnimate(bool animate);
    bool getIconAnimate() const;
    void setItemBgDividingLine(QImage *image);
    QImage *getItemBgDividingLine() const;
    void setJID(const QString &jid);
    QString getJID() const;
    void setOnlineType(int32_t type);
    int32_t getOnlineType() const;
    void setSelected(bool selected);
    bool getSelected() const;
    // With owned set, destroying the row frees `data` through `deleter`.
    void setUserData(void *data, bool owned, KxUserDataDeleter deleter = nullptr);
    void *getUserData() const;
    bool getUserDataOwned() const;

protected:
    static bool validState(int state) { return static_cast<unsigned>(state) < KX_TLS_COUNT; }

private:
    QFont textFont;
    QFont extendTextFont;
    QColor textColor[KX_TLS_COUNT];
    QString text;
    QString preText;
    QString extendString;
    QString expandImg[KX_TLS_COUNT];
    QImage *expandImgPtr[KX_TLS_COUNT] = {};
    QImage *checkIconImgPtr[KX_TLS_COUNT] = {};
    int32_t rowHeight = 20;
    int32_t selectRowHeight = -1;
    int32_t mouseHoverRowHeight = -1;
    int32_t mouseHoverRowHeightEx = -1;
    bool itemMouseHover = false;
    bool itemMouseHoverEx = false;
    bool selected = false;
    QColor itemBgColor[KX_TLS_COUNT];
    bool expandable = false;
    int32_t indentation = 0;
    bool expand = false;
    QFont infoTextFont;
    QColor infoTextColor;
    QString infoText;
    bool iconAnimate = false;
    QString JID;
    LISTDATA_TYPE dataType = 0;
    bool check = false;
    bool checkEnabled = false;
    KxRowUserData userData;
    QString extraString;
    QImage *itemBgDividingLine = nullptr;
    QImage *itemBgImage[KX_TLS_COUNT] = {};
    int32_t onlineType = -1;
};

// A person's row: signature, presence images, head photos, unread count and time.
class KXCONTROLS_EXPORT CKxContactsTreeListData : public CKxTreeListData
{
public:
    CKxContactsTreeListData();

    QString getUserSign() const;
    void setUserSign(const QString &sign);
    QString getUserStatusImg(int state) const;
    void setUserStatusImg(const QString &path, int state);
    QImage *getUserStatusImgPtr(int state) const;
    void setUserStatusImgPtr(QImage *image, int state);
    QFont getSignFont() const;
    void setSignFont(const QFont &font);
    QColor getSignFontColor(int state) const;
    void setSignFontColor(QColor color, int state);
    QImage *getHeadPhotoImgPixmap(int state) const;
    // With deleteHeadPhotoImage set, the image the entry held is deleted first, unless it is the
    // new image or another entry still holds it.
    void setHeadPhotoImgPixmap(QImage *image, int state);
    QImage getHeadPhotoUserDefineImg() const;
    void setHeadPhotoUserDefineImg(const QImage &image);
    QImage *getCoverImage() const;
    void setCoverImage(QImage *image);
    int32_t getMessageCount() const;
    void setMessageCount(int32_t count);
    QString getTime() const;
    void setTime(const QString &time);
    QFont getMessageFont() const;
    void setMessageFont(const QFont &font);
    QColor getMessageColor() const;
    void setMessageColor(QColor color);
    QFont getTimeFont() const;
    void setTimeFont(const QFont &font);
    QColor getTimerColor() const;
    void setTimeColor(QColor color);
    bool getHeadPhotoAnimate() const;
    void setHeadPhotoAnimate(bool animate);
    bool getHeadPhotoMouseHover() const;
    void setHeadPhotoMouseHover(bool hover);
    bool getDeleteHeadPhotoImage() const;
    void setDeleteHeadPhotoImage(bool own);
    QString getExtMessage() const;
    void setExtMessage(const QString &text);

private:
    QString userSign;
    QString userStatusImg[KX_TLS_COUNT];
    QImage *userStatusImgPtr[KX_TLS_COUNT] = {};
    QFont signFont;
    QColor signFontColor[KX_TLS_COUNT];
    KxRowHeadPhotos headPhotoImgPixmap; // with the deleteHeadPhotoImage flag
    QImage headPhotoUserDefineImg;
    QImage *coverImage = nullptr;
    int32_t messageCount = 0;
    QString time;
    QFont messageFont;
    QColor messageColor;
    QFont timeFont;
    QColor timeColor;
    bool headPhotoAnimate = false;
    bool headPhotoMouseHover = false;
    QString extMessage;
};

// A person's row with an image button and its text.
class KXCONTROLS_EXPORT CKxContactsTreeListDataEx : public CKxContactsTreeListData
{
public:
    CKxContactsTreeListDataEx();

    QString getImageButton(int state) const;
    void setImageButton(const QString &path, int state);
    QImage *getImageButtonPtr(int state) const;
    void setImageButtonPtr(QImage *image, int state);
    bool getButtonMouseHover() const;
    void setButtonMouseHover(bool hover);
    QString getButtonText() const;
    void setButtonText(const QString &text);
    QFont getButtonTextFont(int state) const;
    void setButtonTextFont(const QFont &font, int state);
    QColor getButtonTextFontColor(int state) const;
    void setButtonTextFontColor(QColor color, int state);
    bool getShowButtonWhenItemHover() const;
    void setShowButtonWhenItemHover(bool show);

private:
    QString imageButton[KX_TLS_COUNT];
    QImage *imageButtonPtr[KX_TLS_COUNT] = {};
    bool buttonMouseHover = false;
    QString buttonText;
    QFont buttonTextFont[KX_TLS_COUNT];
    QColor buttonTextFontColor[KX_TLS_COUNT];
    bool showButtonWhenItemHover = false;
};

// A team or discussion row, whose unread count can be switched off.
class KXCONTROLS_EXPORT CKxGroupTreeListData : public CKxContactsTreeListData
{
public:
    bool getShowMessageCount() const;
    void setShowMessageCount(bool show);

private:
    bool showMessageCount = true;
};

// A recent conversation: extra-sign font and colour, mute mark, title image.
class KXCONTROLS_EXPORT CKxConversationTreeListData : public CKxContactsTreeListData
{
public:
    QFont getExtSignFont() const;
    void setExtSignFont(QFont font);
    bool getShowDisturb() const;
    void setShowDisturb(bool show);
    QImage *getDisturbImage() const;
    void setDisturbImage(QImage *image);
    QImage *getTitleImage() const;
    void setTitleImage(QImage *image);
    QColor getExtSignColor() const;
    void setExtSignColor(QColor color);

private:
    QFont extSignFont;
    bool showDisturb = false;
    QImage *disturbImage = nullptr;
    QImage *titleImage = nullptr;
    QColor extSignColor;
};

// A history row: message text, reply mark and status, centring of the name.
class KXCONTROLS_EXPORT CKxHistoryTreeListData : public CKxConversationTreeListData
{
public:
    QString getMessageString() const;
    void setMessageString(const QString &text);
    bool getNameTextVCenter() const;
    void setNameTextVCenter(bool center);
    bool getNameTextHCenter() const;
    void setNameTextHCenter(bool center);
    bool getReply() const;
    void setReply(bool reply);
    QString getReplyStatusString() const;
    void setReplyStatusString(const QString &text);

private:
    QString messageString;
    bool nameTextVCenter = false;
    bool nameTextHCenter = false;
    bool reply = false;
    QString replyStatusString;
};

// A message-notice row: an extra signature before the signature.
class KXCONTROLS_EXPORT CKxMessageListData : public CKxContactsTreeListDataEx
{
public:
    QString getExtSign() const;
    void setExtSign(const QString &text);
    QFont getExtSignFont() const;
    void setExtSignFont(const QFont &font);
    QColor getExtSignColor() const;
    void setExtSignColor(QColor color);

private:
    QString extSign;
    QFont extSignFont;
    QColor extSignColor;
};

// An organisation row (department or person, with its check icon).
class KXCONTROLS_EXPORT CKxOrgTreeListData : public CKxContactsTreeListData
{
};

// A row of the common lists (member pickers).
class KXCONTROLS_EXPORT CKxCommonTreeListData : public CKxContactsTreeListData
{
};
