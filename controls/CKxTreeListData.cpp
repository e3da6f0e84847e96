/*
 * Stores what a list row shows and the state it is in: texts, fonts, colours, images and flags, in
 * a base class and more specialised row classes. The setters store values and ask for no repaint,
 * so a change shows when the row is next drawn. Values kept per state sit in arrays of
 * KX_TLS_COUNT entries, and the row accessors check the index before they touch an array. Two
 * small holders manage memory a row may own, its user data and its head photos; copying either one
 * copies pointers but not the ownership. Default fonts come from a small cache shared by all
 * threads.
 */
#include "controls/CKxTreeListData.h"

#include "controls/CKxControls.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMutex>
#include <QScreen>

#include <algorithm>
#include <iterator>

namespace {

// The default fonts of the rows, made once for each family, size and screen resolution (a
// font takes the resolution of its making) and shared: rows are made by the dozen, on several
// threads, and a row's copy shares the font's data.
enum class DefaultFont { Base, Row };

// Returns the cached font of the given kind, making it anew when a value it depends on has
// changed. There is one slot for each kind, so a new family, size or resolution replaces the
// earlier font; rows already made keep their copies.
QFont defaultFont(DefaultFont kind)
{
    // One cache slot: the font together with the values it was made from, which serve as its key.
    struct Made
    {
        QString family;
        int size = 0;
        const QScreen *screen = nullptr;
        qreal dpi = 0;
        bool fixedDpi = false;
        QFont font;
        // Tells an unused slot from a filled one. Without it, an empty family, size 0 and no
        // screen would match a fresh slot and return a font that was never set up.
        bool valid = false;
    };
    static QBasicMutex mutex;
    // Never freed: a font must not be destroyed after the application.
    static Made *const made = new Made[2];
    const QString family = CKxControls::getFontName();
    const int size = CKxControls::getFontSize();
    // The cast gives null when there is no application object yet or it is not a GUI one. Then
    // there is no screen to ask, and the key holds a null screen and a resolution of 0.
    const QScreen *screen = qobject_cast<QGuiApplication *>(QCoreApplication::instance())
        ? QGuiApplication::primaryScreen()
        : nullptr;
    const qreal dpi = screen ? screen->logicalDotsPerInchY() : 0;
    const bool fixedDpi = QCoreApplication::testAttribute(Qt::AA_Use96Dpi);
    // Held until the return, so the comparison, the replacement and the copying of the font happen
    // as one step. Another thread can't see a half-written slot.
    QMutexLocker lock(&mutex);
    Made &slot = made[kind == DefaultFont::Base ? 0 : 1];
    if (slot.valid && slot.size == size && slot.screen == screen && slot.dpi == dpi
        && slot.fixedDpi == fixedDpi && slot.family == family)
        return slot.font;
    QFont font(family);
    if (kind == DefaultFont::Base)
        // The base class's fonts: the library's family at 10 points.
        font.setPointSize(10);
    else if (size > 0)
        // The subclasses' fonts: the library's family at its pixel size.
        font.setPixelSize(size);
    slot = Made { family, size, screen, dpi, fixedDpi, font, true };
    return font;
}

QFont baseFont()
{
    return defaultFont(DefaultFont::Base);
}

QFont rowFont()
{
    return defaultFont(DefaultFont::Row);
}

// An alpha of 2 out of 255 is under 1 percent opacity, so an untouched row background looks
// transparent although it isn't fully so.
const QColor kDefaultBackground(255, 255, 255, 2);
const QColor kBlack(0, 0, 0);
const QColor kWhite(255, 255, 255);

} // namespace

// The copy points to the same data but does not take over the ownership flag, so the data isn't
// freed twice. The holder that owns the data must therefore outlive the use of its copies.
KxRowUserData::KxRowUserData(const KxRowUserData &other)
    : m_data(other.m_data)
    , m_deleter(other.m_deleter)
{
}

// Frees what this holder owns, then borrows the other's data. Afterwards this holder is not the
// owner, except in the case where it already owned that same data.
KxRowUserData &KxRowUserData::operator=(const KxRowUserData &other)
{
    if (this == &other)
        return *this;
    // Covers assigning a borrowing copy back to its owner. If A owns p and B is a copy of A, A = B
    // would otherwise free p in release() and then store the dangling pointer again.
    if (m_owned && m_data == other.m_data)
        return *this;
    // Must come before the new pointer and deleter are stored, since it needs the old pair. It
    // also clears the ownership flag, which leaves this holder a borrower.
    release();
    m_data = other.m_data;
    m_deleter = other.m_deleter;
    return *this;
}

KxRowUserData::~KxRowUserData()
{
    release();
}

void KxRowUserData::set(void *data, bool owned, KxUserDataDeleter deleter)
{
    m_data = data;
    m_owned = owned;
    m_deleter = deleter;
}

// Frees the data if this holder owns it. The pointer itself is left in place, so after this call
// it must be overwritten, as the assignment does, or no longer be used.
void KxRowUserData::release()
{
    if (m_owned && m_data) {
        if (m_deleter)
            m_deleter(m_data);
        else
            ::operator delete(m_data);
    }
    // Makes a second release() do nothing.
    m_owned = false;
}

// Copies the image pointers, not the images and not the ownership flag, so two holders don't
// delete the same pictures.
KxRowHeadPhotos::KxRowHeadPhotos(const KxRowHeadPhotos &other)
{
    std::copy(std::begin(other.m_images), std::end(other.m_images), std::begin(m_images));
}

KxRowHeadPhotos &KxRowHeadPhotos::operator=(const KxRowHeadPhotos &other)
{
    if (this == &other)
        return *this;
    // The other holder is passed so that images about to be copied from it survive. If this holder
    // owns A and B and the other one holds B, A is deleted and B is kept for the copy below.
    release(&other);
    std::copy(std::begin(other.m_images), std::end(other.m_images), std::begin(m_images));
    return *this;
}

KxRowHeadPhotos::~KxRowHeadPhotos()
{
    release(nullptr);
}

// Tells whether the image is stored at a state other than skipState. Passing -1 skips none, as no
// index equals it.
bool KxRowHeadPhotos::holds(const QImage *image, int skipState) const
{
    for (int i = 0; i < KX_TLS_COUNT; ++i)
        if (i != skipState && m_images[i] == image)
            return true;
    return false;
}

// Replaces the image of one state. An owned previous image is deleted unless it is the same
// picture or another state still uses it: with A at states 0 and 1, replacing state 0 keeps A, and
// replacing state 1 afterwards deletes it. The state is not checked here, so the caller must pass
// a valid index.
void KxRowHeadPhotos::set(QImage *image, int state)
{
    QImage *previous = m_images[state];
    if (m_owned && previous && previous != image && !holds(previous, state))
        delete previous;
    m_images[state] = image;
}

// Deletes the owned images, each one once, except those that `keep` also holds; a null `keep`
// spares none. When nothing is owned the entries stay as they are, since the images belong to
// someone else.
void KxRowHeadPhotos::release(const KxRowHeadPhotos *keep)
{
    if (m_owned) {
        for (int i = 0; i < KX_TLS_COUNT; ++i) {
            QImage *image = m_images[i];
            // An image held twice is deleted at its last entry only.
            if (image && !holds(image, i) && !(keep && keep->holds(image, -1)))
                delete image;
            // Clearing the entry at once is what makes the duplicate check work. An image at
            // states 0 and 1 is skipped at 0 because 1 still holds it; at 1 no other entry is
            // left, so it is deleted.
            m_images[i] = nullptr;
        }
    }
    m_owned = false;
}

// Members are initialised in the order of their declaration, so textFont must stay declared before
// the two fonts copied from it.
CKxTreeListData::CKxTreeListData()
    // One font made and copied (copies share their data): rows are made by the dozen.
    : textFont(baseFont())
    , extendTextFont(textFont)
    , infoTextFont(textFont)
    , infoTextColor(kBlack)
{
    std::fill(std::begin(textColor), std::end(textColor), kBlack);
    std::fill(std::begin(itemBgColor), std::end(itemBgColor), kDefaultBackground);
}

void CKxTreeListData::setText(const QString &value)
{
    text = value;
}

QString CKxTreeListData::getText() const
{
    return text;
}

QFont CKxTreeListData::getTextFont() const
{
    return textFont;
}

QFont CKxTreeListData::getExtendTextFont() const
{
    return extendTextFont;
}

// The same grey for every row; there is no stored value behind it.
QColor CKxTreeListData::getExtendTextColor() const
{
    return QColor(145, 145, 153);
}

QString CKxTreeListData::getPreText() const
{
    return preText;
}

void CKxTreeListData::setPreText(const QString &value)
{
    preText = value;
}

void CKxTreeListData::setTextFont(const QFont &font)
{
    textFont = font;
}

// Gives an invalid QColor for a state out of range, which callers can tell apart with isValid().
QColor CKxTreeListData::getTextColor(int state) const
{
    return validState(state) ? textColor[state] : QColor();
}

void CKxTreeListData::setTextColor(QColor color, int state)
{
    // KX_TLS_COUNT stands for all states at once. It is one past the last index, so it has to be
    // tested before the range check, which would otherwise drop it.
    if (state == KX_TLS_COUNT)
        std::fill(std::begin(textColor), std::end(textColor), color);
    else if (validState(state))
        textColor[state] = color;
}

QString CKxTreeListData::getExpandImg(int state) const
{
    return validState(state) ? expandImg[state] : QString();
}

void CKxTreeListData::setExpandImg(const QString &path, int state)
{
    if (validState(state))
        expandImg[state] = path;
}

QImage *CKxTreeListData::getExpandImgPtr(int state) const
{
    return validState(state) ? expandImgPtr[state] : nullptr;
}

// Stores the bare pointer and does not delete the image it replaces. Whoever made the image must
// keep it alive as long as it can be read back through the getter.
void CKxTreeListData::setExpandImgPtr(QImage *image, int state)
{
    if (validState(state))
        expandImgPtr[state] = image;
}

void CKxTreeListData::setCheckIconImgPtr(QImage *image, int state)
{
    if (validState(state))
        checkIconImgPtr[state] = image;
}

QImage *CKxTreeListData::getCheckIconImgPtr(int state) const
{
    return validState(state) ? checkIconImgPtr[state] : nullptr;
}

void CKxTreeListData::setRowHeight(int32_t height)
{
    rowHeight = height;
}

int32_t CKxTreeListData::getRowHeight() const
{
    return rowHeight;
}

void CKxTreeListData::setSelectRowHeight(int32_t height)
{
    selectRowHeight = height;
}

int32_t CKxTreeListData::getSelectRowHeight() const
{
    return selectRowHeight;
}

int32_t CKxTreeListData::getMouseHoverRowHeight() const
{
    return mouseHoverRowHeight;
}

void CKxTreeListData::setMouseHoverRowHeight(int32_t height)
{
    mouseHoverRowHeight = height;
}

bool CKxTreeListData::getItemMouseHover() const
{
    return itemMouseHover;
}

void CKxTreeListData::setItemMouseHover(bool hover)
{
    itemMouseHover = hover;
}

void CKxTreeListData::setItemMouseHoverEx(bool hover)
{
    itemMouseHoverEx = hover;
}

bool CKxTreeListData::getItemMouseHoverEx() const
{
    return itemMouseHoverEx;
}

int32_t CKxTreeListData::getMouseHoverRowHeightEx() const
{
    return mouseHoverRowHeightEx;
}

void CKxTreeListData::setMouseHoverRowHeightEx(int32_t height)
{
    mouseHoverRowHeightEx = height;
}

// Unlike setTextColor(), this has no value that means all states: KX_TLS_COUNT is ignored here
// like other states out of range.
void CKxTreeListData::setItemBgColor(QColor color, int state)
{
    if (validState(state))
        itemBgColor[state] = color;
}

// A state out of range gives the near-transparent default and not an invalid colour, so the result
// can be painted with in either case.
QColor CKxTreeListData::getItemBgColor(int state) const
{
    return validState(state) ? itemBgColor[state] : kDefaultBackground;
}

void CKxTreeListData::setExpandable(bool value)
{
    expandable = value;
}

bool CKxTreeListData::getExpandable() const
{
    return expandable;
}

void CKxTreeListData::setIndentation(int32_t value)
{
    indentation = value;
}

int32_t CKxTreeListData::getIndentation() const
{
    return indentation;
}

// Ignored in both directions while the row is not expandable, so call setExpandable(true) first.
// Turning expandable off later does not reset the flag: a row that was expanded still reports true
// from getExpand().
void CKxTreeListData::setExpand(bool value)
{
    if (expandable)
        expand = value;
}

bool CKxTreeListData::getExpand() const
{
    return expand;
}

void CKxTreeListData::setInfoText(const QString &value)
{
    infoText = value;
}

QString CKxTreeListData::getInfoText() const
{
    return infoText;
}

QFont CKxTreeListData::getInfoTextFont() const
{
    return infoTextFont;
}

void CKxTreeListData::setInfoTextFont(const QFont &font)
{
    infoTextFont = font;
}

QColor CKxTreeListData::getInfoTextColor() const
{
    return infoTextColor;
}

void CKxTreeListData::setInfoTextColor(QColor color)
{
    infoTextColor = color;
}

void CKxTreeListData::setItemBgImage(QImage *image, int state)
{
    if (validState(state))
        itemBgImage[state] = image;
}

QImage *CKxTreeListData::getItemBgImage(int state) const
{
    return validState(state) ? itemBgImage[state] : nullptr;
}

void CKxTreeListData::enableCheck(bool enable)
{
    checkEnabled = enable;
}

bool CKxTreeListData::getEnableCheck() const
{
    return checkEnabled;
}

// Stored even while checking is disabled, in contrast to setExpand(), so the mark survives turning
// the check box off and on again.
void CKxTreeListData::setCheck(bool value)
{
    check = value;
}

bool CKxTreeListData::getCheck() const
{
    return check;
}

void CKxTreeListData::setDataType(LISTDATA_TYPE type)
{
    dataType = type;
}

LISTDATA_TYPE CKxTreeListData::getDataType() const
{
    return dataType;
}

void CKxTreeListData::setExtendString(const QString &value)
{
    extendString = value;
}

QString CKxTreeListData::getExtendString() const
{
    return extendString;
}

void CKxTreeListData::setExtraString(const QString &value)
{
    extraString = value;
}

QString CKxTreeListData::getExtraString() const
{
    return extraString;
}

void CKxTreeListData::setIconAnimate(bool animate)
{
    iconAnimate = animate;
}

bool CKxTreeListData::getIconAnimate() const
{
    return iconAnimate;
}

void CKxTreeListData::setItemBgDividingLine(QImage *image)
{
    itemBgDividingLine = image;
}

QImage *CKxTreeListData::getItemBgDividingLine() const
{
    return itemBgDividingLine;
}

void CKxTreeListData::setJID(const QString &jid)
{
    JID = jid;
}

QString CKxTreeListData::getJID() const
{
    return JID;
}

void CKxTreeListData::setOnlineType(int32_t type)
{
    onlineType = type;
}

int32_t CKxTreeListData::getOnlineType() const
{
    return onlineType;
}

void CKxTreeListData::setSelected(bool value)
{
    selected = value;
}

bool CKxTreeListData::getSelected() const
{
    return selected;
}

// Hands the pointer to the holder, which frees it in its destructor or on assignment if `owned` is
// true. The deleter is used only for owned data; with a null deleter the memory must come from
// ::operator new and need no destructor call.
void CKxTreeListData::setUserData(void *data, bool owned, KxUserDataDeleter deleter)
{
    userData.set(data, owned, deleter);
}

void *CKxTreeListData::getUserData() const
{
    return userData.data();
}

bool CKxTreeListData::getUserDataOwned() const
{
    return userData.owned();
}

// Starts from the library's pixel-sized font, where the base class uses 10 points. As there,
// signFont must stay declared before messageFont and timeFont, which copy it.
CKxContactsTreeListData::CKxContactsTreeListData()
    : signFont(rowFont())
    , messageFont(signFont)
    , messageColor(kBlack)
    , timeFont(signFont)
    , timeColor(kBlack)
{
    std::fill(std::begin(signFontColor), std::end(signFontColor), kBlack);
}

QString CKxContactsTreeListData::getUserSign() const
{
    return userSign;
}

void CKxContactsTreeListData::setUserSign(const QString &sign)
{
    userSign = sign;
}

QString CKxContactsTreeListData::getUserStatusImg(int state) const
{
    return validState(state) ? userStatusImg[state] : QString();
}

void CKxContactsTreeListData::setUserStatusImg(const QString &path, int state)
{
    if (validState(state))
        userStatusImg[state] = path;
}

QImage *CKxContactsTreeListData::getUserStatusImgPtr(int state) const
{
    return validState(state) ? userStatusImgPtr[state] : nullptr;
}

void CKxContactsTreeListData::setUserStatusImgPtr(QImage *image, int state)
{
    if (validState(state))
        userStatusImgPtr[state] = image;
}

QFont CKxContactsTreeListData::getSignFont() const
{
    return signFont;
}

void CKxContactsTreeListData::setSignFont(const QFont &font)
{
    signFont = font;
}

QColor CKxContactsTreeListData::getSignFontColor(int state) const
{
    return validState(state) ? signFontColor[state] : QColor();
}

void CKxContactsTreeListData::setSignFontColor(QColor color, int state)
{
    // As with the text colour, KX_TLS_COUNT sets every state and has to be tested before the range
    // check.
    if (state == KX_TLS_COUNT)
        std::fill(std::begin(signFontColor), std::end(signFontColor), color);
    else if (validState(state))
        signFontColor[state] = color;
}

QImage *CKxContactsTreeListData::getHeadPhotoImgPixmap(int state) const
{
    return validState(state) ? headPhotoImgPixmap.at(state) : nullptr;
}

// The range check is needed here because the holder indexes its array unchecked. If the row owns
// its photos, the replaced image may be deleted during this call, so pointers to it from the
// getter must not be used afterwards.
void CKxContactsTreeListData::setHeadPhotoImgPixmap(QImage *image, int state)
{
    if (validState(state))
        headPhotoImgPixmap.set(image, state);
}

// Returned by value at little cost, as QImage shares its pixels until one copy is changed. The row
// holds this picture itself, so the ownership flag of the photo pointers does not affect it.
QImage CKxContactsTreeListData::getHeadPhotoUserDefineImg() const
{
    return headPhotoUserDefineImg;
}

void CKxContactsTreeListData::setHeadPhotoUserDefineImg(const QImage &image)
{
    headPhotoUserDefineImg = image;
}

QImage *CKxContactsTreeListData::getCoverImage() const
{
    return coverImage;
}

void CKxContactsTreeListData::setCoverImage(QImage *image)
{
    coverImage = image;
}

int32_t CKxContactsTreeListData::getMessageCount() const
{
    return messageCount;
}

void CKxContactsTreeListData::setMessageCount(int32_t count)
{
    messageCount = count;
}

QString CKxContactsTreeListData::getTime() const
{
    return time;
}

void CKxContactsTreeListData::setTime(const QString &value)
{
    time = value;
}

QFont CKxContactsTreeListData::getMessageFont() const
{
    return messageFont;
}

void CKxContactsTreeListData::setMessageFont(const QFont &font)
{
    messageFont = font;
}

QColor CKxContactsTreeListData::getMessageColor() const
{
    return messageColor;
}

void CKxContactsTreeListData::setMessageColor(QColor color)
{
    messageColor = color;
}

QFont CKxContactsTreeListData::getTimeFont() const
{
    return timeFont;
}

void CKxContactsTreeListData::setTimeFont(const QFont &font)
{
    timeFont = font;
}

QColor CKxContactsTreeListData::getTimerColor() const
{
    return timeColor;
}

void CKxContactsTreeListData::setTimeColor(QColor color)
{
    timeColor = color;
}

bool CKxContactsTreeListData::getHeadPhotoAnimate() const
{
    return headPhotoAnimate;
}

void CKxContactsTreeListData::setHeadPhotoAnimate(bool animate)
{
    headPhotoAnimate = animate;
}

bool CKxContactsTreeListData::getHeadPhotoMouseHover() const
{
    return headPhotoMouseHover;
}

void CKxContactsTreeListData::setHeadPhotoMouseHover(bool hover)
{
    headPhotoMouseHover = hover;
}

bool CKxContactsTreeListData::getDeleteHeadPhotoImage() const
{
    return headPhotoImgPixmap.owned();
}

// Switches ownership for the photos of all states together, both those already stored and those
// set later. Turn it on only for images made with new and owned by no one else, because they are
// then deleted when replaced or when the row goes.
void CKxContactsTreeListData::setDeleteHeadPhotoImage(bool own)
{
    headPhotoImgPixmap.setOwned(own);
}

QString CKxContactsTreeListData::getExtMessage() const
{
    return extMessage;
}

void CKxContactsTreeListData::setExtMessage(const QString &text)
{
    extMessage = text;
}

CKxContactsTreeListDataEx::CKxContactsTreeListDataEx()
{
    // rowFont() is called once and its result copied to each state, so the entries share one
    // font's data and the cache is locked a single time.
    std::fill(std::begin(buttonTextFont), std::end(buttonTextFont), rowFont());
    std::fill(std::begin(buttonTextFontColor), std::end(buttonTextFontColor), kWhite);
}

QString CKxContactsTreeListDataEx::getImageButton(int state) const
{
    return validState(state) ? imageButton[state] : QString();
}

void CKxContactsTreeListDataEx::setImageButton(const QString &path, int state)
{
    if (validState(state))
        imageButton[state] = path;
}

QImage *CKxContactsTreeListDataEx::getImageButtonPtr(int state) const
{
    return validState(state) ? imageButtonPtr[state] : nullptr;
}

void CKxContactsTreeListDataEx::setImageButtonPtr(QImage *image, int state)
{
    if (validState(state))
        imageButtonPtr[state] = image;
}

bool CKxContactsTreeListDataEx::getButtonMouseHover() const
{
    return buttonMouseHover;
}

void CKxContactsTreeListDataEx::setButtonMouseHover(bool hover)
{
    buttonMouseHover = hover;
}

QString CKxContactsTreeListDataEx::getButtonText() const
{
    return buttonText;
}

void CKxContactsTreeListDataEx::setButtonText(const QString &text)
{
    buttonText = text;
}

// For a state out of range the fallback is a fresh font of the library's family at Qt's default
// size, not the pixel-sized font the constructor gives the valid states.
QFont CKxContactsTreeListDataEx::getButtonTextFont(int state) const
{
    return validState(state) ? buttonTextFont[state] : QFont(CKxControls::getFontName());
}

void CKxContactsTreeListDataEx::setButtonTextFont(const QFont &font, int state)
{
    if (validState(state))
        buttonTextFont[state] = font;
}

// The fallback matches the constructor's default, so a state out of range looks like one whose
// colour was never set.
QColor CKxContactsTreeListDataEx::getButtonTextFontColor(int state) const
{
    return validState(state) ? buttonTextFontColor[state] : kWhite;
}

void CKxContactsTreeListDataEx::setButtonTextFontColor(QColor color, int state)
{
    if (validState(state))
        buttonTextFontColor[state] = color;
}

bool CKxContactsTreeListDataEx::getShowButtonWhenItemHover() const
{
    return showButtonWhenItemHover;
}

// Independent of the hover flag: setting either one leaves the other as it was, and it is up to
// the reader of the row to combine them.
void CKxContactsTreeListDataEx::setShowButtonWhenItemHover(bool show)
{
    showButtonWhenItemHover = show;
}

bool CKxGroupTreeListData::getShowMessageCount() const
{
    return showMessageCount;
}

void CKxGroupTreeListData::setShowMessageCount(bool show)
{
    showMessageCount = show;
}

QFont CKxConversationTreeListData::getExtSignFont() const
{
    return extSignFont;
}

void CKxConversationTreeListData::setExtSignFont(QFont font)
{
    extSignFont = font;
}

bool CKxConversationTreeListData::getShowDisturb() const
{
    return showDisturb;
}

void CKxConversationTreeListData::setShowDisturb(bool show)
{
    showDisturb = show;
}

QImage *CKxConversationTreeListData::getDisturbImage() const
{
    return disturbImage;
}

// Keeps the bare pointer without deleting the earlier image, and does not touch the flag set by
// setShowDisturb(). The image must outlive its use through this row.
void CKxConversationTreeListData::setDisturbImage(QImage *image)
{
    disturbImage = image;
}

QImage *CKxConversationTreeListData::getTitleImage() const
{
    return titleImage;
}

void CKxConversationTreeListData::setTitleImage(QImage *image)
{
    titleImage = image;
}

QColor CKxConversationTreeListData::getExtSignColor() const
{
    return extSignColor;
}

void CKxConversationTreeListData::setExtSignColor(QColor color)
{
    extSignColor = color;
}

QString CKxHistoryTreeListData::getMessageString() const
{
    return messageString;
}

void CKxHistoryTreeListData::setMessageString(const QString &text)
{
    messageString = text;
}

bool CKxHistoryTreeListData::getNameTextVCenter() const
{
    return nameTextVCenter;
}

// Separate from the horizontal flag, so a name can be centred in one direction, in both or in
// neither.
void CKxHistoryTreeListData::setNameTextVCenter(bool center)
{
    nameTextVCenter = center;
}

bool CKxHistoryTreeListData::getNameTextHCenter() const
{
    return nameTextHCenter;
}

void CKxHistoryTreeListData::setNameTextHCenter(bool center)
{
    nameTextHCenter = center;
}

bool CKxHistoryTreeListData::getReply() const
{
    return reply;
}

// Changes the flag alone; the status text has its own setter and is not cleared when the flag goes
// back to false.
void CKxHistoryTreeListData::setReply(bool value)
{
    reply = value;
}

QString CKxHistoryTreeListData::getReplyStatusString() const
{
    return replyStatusString;
}

void CKxHistoryTreeListData::setReplyStatusString(const QString &text)
{
    replyStatusString = text;
}

QString CKxMessageListData::getExtSign() const
{
    return extSign;
}

void CKxMessageListData::setExtSign(const QString &text)
{
    extSign = text;
}

QFont CKxMessageListData::getExtSignFont() const
{
    return extSignFont;
}

void CKxMessageListData::setExtSignFont(const QFont &font)
{
    extSignFont = font;
}

QColor CKxMessageListData::getExtSignColor() const
{
    return extSignColor;
}

// One colour serves all states here, so there is no index to check, unlike the text colour of the
// row.
void CKxMessageListData::setExtSignColor(QColor color)
{
    extSignColor = color;
}
