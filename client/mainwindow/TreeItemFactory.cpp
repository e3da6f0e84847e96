/*
 * Turns a row description into a row object of the class its item type calls for.
 * createTreeListData picks a Builder method by type; each method begins with start(), which sets
 * what the row classes have in common, and then adds fonts, colours, photos and pictures of its
 * own. Everything it needs comes from the description and the look, and the look's font cache is
 * shared under a mutex. The overload without a look gathers the current one first and, for
 * conversation rows, settles the mute mark before it goes the same way.
 */
#include "mainwindow/TreeItemFactory.h"

#include "controls/CKxTreeListData.h"
#include "foundation/CImageCache.h"
#include "foundation/CSkinStyle.h"
#include "foundation/Localizer.h"
#include "input/EmojiText.h"
#include "mainwindow/CTreeItemInfo.h"
#include "models/hub/CIMModels.h"
#include "servicenumbers/CIMSNModel.h"
#include "shell/CAppInstance.h"
#include "store/CRecentSessionItem.h"
#include "store/CUserAccount.h"

#include <QFont>

#include <initializer_list>

namespace {

// The built-in pictures the rows point at (image cache indexes).
enum Picture {
    // The Unexpand arrows go on closed rows and the Expand arrows on open ones, as the calls of
    // expandImages show.
    OrgExpandArrow = 47,
    OrgUnexpandArrow = 48,
    DividingLine = 53,
    CheckChecked = 57,
    CheckUnchecked = 58,
    MessageIgnore = 63,
    MessageIgnoreOver = 64,
    ContactsExpandArrow = 67,
    ContactsUnexpandArrow = 68,
    MuteMark = 86,
    ServiceNumberTitle = 87,
};

// One past the last state that expandImages loops over; the colour setters get it in place of a
// single state.
constexpr int kAllStates = KX_TLS_COUNT;

const QColor kYellow(255, 251, 204);
const QColor kBlack(0, 0, 0);
const QColor kWhite(255, 255, 255);

QColor colour(const char *text)
{
    return CSkinStyle::parseColor(QLatin1String(text));
}

// The factory's colour texts, read once: a text always reads as the same colour.
struct FixedColours
{
    QColor grey666 = colour("#666666");
    QColor grey9b = colour("#9b9b9b");
    QColor white = colour("#FFFFFF");
    QColor blue = colour("#3da5fe");
};

const FixedColours &fixed()
{
    // Made on the first call. C++ lets concurrent first calls wait for one another, which matters
    // because rows are also built on worker threads.
    static const FixedColours colours;
    return colours;
}

// Serves a single createTreeListData call. It keeps references, so the description and the look
// must outlive it, and it changes neither apart from the look's font cache. Each row it returns is
// newly allocated and belongs to the caller.
class Builder
{
public:
    Builder(const CTreeItemInfo &info, const CTreeItemLook &look)
        : m_info(info)
        , m_look(look)
    {
    }

    QImage *picture(int index) const
    {
        // Null when the look has no image cache; the row setters are then handed null pictures.
        return m_look.images ? m_look.images->getImage(index) : nullptr;
    }
    // int(size f): the pixel sizes the factory names itself.
    int scaled(int size) const { return int(size * m_look.factor); }
    // The skin's family at a pixel size; a size of 0 keeps the family's default size.
    QFont font(int pixelSize, int weight = QFont::Normal) const
    {
        return m_look.fonts.font(m_look.fontName, pixelSize, weight);
    }

    // The steps every row class takes.
    template <class Row> Row *start(bool expandable, int nameWeight = QFont::Normal) const
    {
        // Row is the concrete class, so the calling method can go on with setters that the base
        // class lacks. No colour is set here; a method that leaves one out keeps the default of
        // the row class.
        auto *row = new Row;
        row->setDataType(m_info.m_dataType);
        row->setJID(m_info.m_jid);
        row->setExpandable(expandable);
        row->setIndentation(m_info.m_style.indentation);
        row->setRowHeight(m_info.m_style.rowHeight);
        row->setText(m_info.m_name);
        row->setTextFont(font(m_info.m_style.textPixelSize, nameWeight));
        return row;
    }

    static void background(CKxTreeListData *row, const QColor &c, std::initializer_list<int> states)
    {
        for (int state : states)
            row->setItemBgColor(c, state);
    }
    // Colours both hover states, so that an open row answers the mouse in the same way as a closed
    // one.
    static void hoverBackground(CKxTreeListData *row, const QColor &c)
    {
        background(row, c, { KX_TLS_HOVER, KX_TLS_EXPAND_HOVER });
    }
    // Splits the states at KX_TLS_HOVER: up to it the closed arrow, above it the open one. This
    // relies on the expanded states being numbered above KX_TLS_HOVER.
    void expandImages(CKxTreeListData *row, int closed, int open) const
    {
        for (int state = 0; state < KX_TLS_COUNT; ++state)
            row->setExpandImgPtr(picture(state <= KX_TLS_HOVER ? closed : open), state);
    }
    // Callers pass the expanded states as the checked ones. A state in neither list gets no check
    // picture here, such as KX_TLS_HOVER in contactWithButton.
    void checkIcons(CKxTreeListData *row, std::initializer_list<int> unchecked,
        std::initializer_list<int> checked) const
    {
        for (int state : unchecked)
            row->setCheckIconImgPtr(picture(CheckUnchecked), state);
        for (int state : checked)
            row->setCheckIconImgPtr(picture(CheckChecked), state);
    }
    // Contact and conversation rows take the loaded photo only when it has a width.
    void photos(CKxContactsTreeListData *row, bool onlyWithWidth) const
    {
        row->setHeadPhotoImgPixmap(m_info.m_headPhoto, 0);
        if (!onlyWithWidth || m_info.m_userDefineHeadPhoto.width() > 0)
            row->setHeadPhotoUserDefineImg(m_info.m_userDefineHeadPhoto);
    }
    // Text that is not a decimal number, or does not fit an int, counts as 0: "12" gives 12, while
    // "99+" and an empty text give 0.
    static int count(const QString &text)
    {
        bool ok = false;
        const int n = text.toInt(&ok, 10);
        return ok ? n : 0;
    }

    CKxTreeListData *contact(int itemType) const;
    CKxTreeListData *department(int itemType) const;
    CKxTreeListData *group() const;
    CKxTreeListData *contactWithButton(int itemType) const;
    CKxTreeListData *orgDepartment(int itemType) const;
    CKxTreeListData *orgUser() const;
    CKxTreeListData *conversation() const;
    CKxTreeListData *history() const;
    CKxTreeListData *message() const;
    CKxTreeListData *common() const;

private:
    const CTreeItemInfo &m_info;
    const CTreeItemLook &m_look;
};

CKxTreeListData *Builder::contact(int itemType) const
{
    auto *row = start<CKxContactsTreeListData>(false);
    row->setTextColor(kBlack, kAllStates);
    row->setExtendString(m_info.m_extendString);
    // The emoji word comes from the look, so a worker need not ask the localizer. An empty sign is
    // not set at all.
    if (!m_info.m_sign.isEmpty())
        row->setUserSign(parseEmotionText(m_info.m_sign, nullptr, m_look.emotionWord));
    photos(row, true);
    row->setSignFont(font(m_info.m_style.detailPixelSize));
    row->setSignFontColor(fixed().grey666, kAllStates);
    hoverBackground(row, itemType == 17 ? kWhite : kYellow);
    return row;
}

// Types 1 and 2 get a plain row; 22 gets the organisation class with a check box. That box starts
// unchecked whatever the description's m_checked says, unlike in orgDepartment.
CKxTreeListData *Builder::department(int itemType) const
{
    CKxTreeListData *row
        = itemType == 22 ? start<CKxOrgTreeListData>(true) : start<CKxTreeListData>(true);
    row->setTextColor(kBlack, kAllStates);
    row->setInfoTextFont(font(m_look.fontSize));
    row->setInfoTextColor(kBlack);
    hoverBackground(row, kYellow);
    expandImages(row, ContactsUnexpandArrow, ContactsExpandArrow);
    row->setInfoText(m_info.m_infoText);
    if (itemType == 22) {
        row->enableCheck(true);
        row->setCheck(false);
        checkIcons(row, { KX_TLS_NORMAL, KX_TLS_HOVER }, { KX_TLS_EXPAND, KX_TLS_EXPAND_HOVER });
    }
    return row;
}

CKxTreeListData *Builder::group() const
{
    auto *row = start<CKxGroupTreeListData>(false);
    photos(row, false);
    hoverBackground(row, kYellow);
    return row;
}

// Seven item types share this method. The common look is set first, then the switch adjusts types
// 11, 12, 20 and 25, while 21, 24 and 29 keep the common look. The switch has to stay behind the
// common colours, because it replaces some of them.
CKxTreeListData *Builder::contactWithButton(int itemType) const
{
    auto *row = start<CKxContactsTreeListDataEx>(false);
    photos(row, false);
    // Alpha 0 gives the hover states an invisible background instead of leaving them unset.
    hoverBackground(row, m_info.m_style.noHighlight ? QColor(0, 0, 0, 0) : kYellow);
    row->setCoverImage(m_info.m_coverImage);
    row->setImageButtonPtr(m_info.m_imageButton, KX_TLS_NORMAL);
    row->setImageButtonPtr(m_info.m_imageButtonHover, KX_TLS_HOVER);
    if (m_info.m_checkable) {
        row->enableCheck(true);
        row->setCheck(m_info.m_checked);
        checkIcons(row, { KX_TLS_NORMAL }, { KX_TLS_EXPAND, KX_TLS_EXPAND_HOVER });
    }
    if (m_info.m_style.dividingLine)
        row->setItemBgDividingLine(picture(DividingLine));
    if (!m_info.m_buttonText.isEmpty())
        row->setButtonText(m_info.m_buttonText);
    row->setExtraString(m_info.m_extraString);

    switch (itemType) {
    case 11:
        row->setButtonTextFontColor(QColor(85, 101, 113), KX_TLS_NORMAL);
        row->setButtonTextFontColor(QColor(0, 147, 240), KX_TLS_HOVER);
        break;
    case 12:
        row->setTextColor(fixed().grey666, kAllStates);
        break;
    case 20:
        // Replaces the hover colour chosen above, so noHighlight has no effect on type 20.
        hoverBackground(row, QColor(0, 147, 240));
        // Scaled by the UI factor: at 1.5 the two heights are 66 and 51 pixels.
        row->setMouseHoverRowHeight(scaled(44));
        row->setMouseHoverRowHeightEx(scaled(34));
        // White goes to all states first and the next two calls put grey back for the states
        // without the mouse. In the reverse order white would overwrite the grey.
        row->setTextColor(kWhite, kAllStates);
        row->setTextColor(QColor(130, 144, 154), KX_TLS_NORMAL);
        row->setTextColor(QColor(130, 144, 154), KX_TLS_EXPAND);
        break;
    case 25:
        row->setTextColor(m_look.darkSkin ? kWhite : kBlack, kAllStates);
        // White at alpha 80 of 255, about 31 percent, lets what lies beneath show through. It also
        // replaces the hover colour chosen above, so noHighlight has no effect on type 25 either.
        background(
            row, QColor(255, 255, 255, 80), { KX_TLS_HOVER, KX_TLS_EXPAND, KX_TLS_EXPAND_HOVER });
        row->setShowButtonWhenItemHover(true);
        row->setMessageColor(kWhite);
        break;
    default:
        break;
    }
    return row;
}

CKxTreeListData *Builder::orgDepartment(int itemType) const
{
    auto *row = start<CKxOrgTreeListData>(true);
    expandImages(row, OrgUnexpandArrow, OrgExpandArrow);
    hoverBackground(row, kYellow);
    row->setSelectRowHeight(m_info.m_style.selectRowHeight);
    // Takes over the font that start() has just set, so the info text matches the name; it must
    // therefore come after start().
    row->setInfoTextFont(row->getTextFont());
    // Only type 23 can have a check box; for type 13 m_checkable is ignored.
    if (itemType == 23 && m_info.m_checkable) {
        row->enableCheck(true);
        row->setCheck(m_info.m_checked);
        checkIcons(row, { KX_TLS_NORMAL, KX_TLS_HOVER }, { KX_TLS_EXPAND, KX_TLS_EXPAND_HOVER });
    }
    return row;
}

CKxTreeListData *Builder::orgUser() const
{
    auto *row = start<CKxOrgTreeListData>(false);
    row->setTextColor(kBlack, kAllStates);
    // The sign serves as the info text here and is passed on as it is, without the emoji parsing
    // that contact() does.
    row->setInfoText(m_info.m_sign);
    photos(row, false);
    row->setInfoTextFont(font(m_info.m_style.detailPixelSize));
    row->setInfoTextColor(QColor(85, 101, 113));
    hoverBackground(row, kYellow);
    return row;
}

CKxTreeListData *Builder::conversation() const
{
    auto *row = start<CKxConversationTreeListData>(false);
    row->setExtraString(m_info.m_extra);
    row->setSignFont(font(m_info.m_style.detailPixelSize));
    row->setUserSign(m_info.m_sign);
    row->setTime(m_info.m_time);
    row->setMessageCount(count(m_info.m_messageCount));
    photos(row, true);
    // The description's pixel sizes are used as they come, but these fixed ones are multiplied by
    // the factor and cut to whole pixels: 11 at 1.5 is 16.5, so 16.
    row->setTimeFont(font(scaled(11)));
    row->setMessageFont(font(scaled(10)));
    row->setExtSignFont(font(scaled(12)));
    row->setMessageColor(kWhite);
    row->setSignFontColor(fixed().grey666, kAllStates);
    row->setTimeColor(fixed().grey9b);
    row->setExtSignColor(QColor(255, 0, 0));
    hoverBackground(row, kYellow);
    // Every conversation row gets the mute picture; setShowDisturb below decides whether it is
    // shown.
    row->setDisturbImage(picture(MuteMark));
    // Either sign of a service number is enough, the data type or the form of the JID.
    if (m_info.m_dataType == 12 || CIMSNModel::isServiceJID(m_info.m_jid))
        row->setTitleImage(picture(ServiceNumberTitle));
    // The helper test is repeated here because the overload that takes a look can be given a
    // description whose m_muted is unset.
    row->setShowDisturb(m_info.m_muted || CRecentSessionItem::isHelperJID(m_info.m_jid));
    return row;
}

CKxTreeListData *Builder::history() const
{
    auto *row = start<CKxHistoryTreeListData>(
        false, m_info.m_style.boldText ? QFont::Bold : QFont::Normal);
    row->setNameTextVCenter(true);
    row->setNameTextHCenter(m_info.m_nameHCenter);
    row->setUserSign(m_info.m_sign);
    row->setTime(m_info.m_time);
    // Stays text here, whereas conversation() and message() turn it into a number, so a value such
    // as "99+" is kept.
    row->setMessageString(m_info.m_messageCount);
    photos(row, false);
    const int detailWeight = m_info.m_style.boldDetail ? QFont::Bold : QFont::Normal;
    row->setTimeFont(font(scaled(12), detailWeight));
    row->setMessageFont(font(scaled(12), detailWeight));
    const QColor grey(102, 102, 102);
    row->setTimeColor(grey);
    row->setMessageColor(grey);
    row->setSignFontColor(grey, kAllStates);
    hoverBackground(row, kYellow);
    return row;
}

CKxTreeListData *Builder::message() const
{
    auto *row = start<CKxMessageListData>(false);
    // Replaces the font start() took from the description: the name is bold at 14 times the
    // factor, 21 pixels at 1.5, and textPixelSize does not count for this row.
    row->setTextFont(font(scaled(14), QFont::Bold));
    row->setTextColor(kBlack, kAllStates);
    row->setUserSign(m_info.m_sign);
    row->setExtSign(m_info.m_extra);
    row->setTime(m_info.m_time);
    row->setMessageCount(count(m_info.m_messageCount));
    photos(row, false);
    row->setMessageFont(font(scaled(10)));
    row->setExtSignFont(font(scaled(12)));
    const QColor grey(156, 156, 156);
    row->setTimeColor(grey);
    row->setSignFontColor(grey, kAllStates);
    row->setMessageColor(kWhite);
    row->setExtSignColor(QColor(255, 0, 0));
    hoverBackground(row, QColor(229, 243, 252));
    // The ignore button, brighter under the mouse.
    row->setImageButtonPtr(picture(MessageIgnore), KX_TLS_NORMAL);
    row->setImageButtonPtr(picture(MessageIgnoreOver), KX_TLS_HOVER);
    return row;
}

CKxTreeListData *Builder::common() const
{
    auto *row = start<CKxCommonTreeListData>(
        false, m_info.m_style.boldText ? QFont::Bold : QFont::Normal);
    row->setHeadPhotoImgPixmap(m_info.m_headPhoto, 0);
    // The second photo fills both slot 1 and slot 2; slot 0 has the first one.
    row->setHeadPhotoImgPixmap(m_info.m_secondHeadPhoto, 1);
    row->setHeadPhotoImgPixmap(m_info.m_secondHeadPhoto, 2);
    row->setHeadPhotoUserDefineImg(m_info.m_userDefineHeadPhoto);
    row->setTextColor(fixed().grey666, KX_TLS_NORMAL);
    row->setTextColor(fixed().white, 1);
    row->setTextColor(fixed().white, KX_TLS_HOVER);
    hoverBackground(row, fixed().blue);
    return row;
}

} // namespace

// Searches and adds under one lock, so two threads asking for the same new font cannot both add
// it. The result is a copy, since a later push_back may move the entries in memory. Entries are
// not removed; the list grows by one for each new combination of family, size and weight.
QFont CTreeItemFonts::font(const QString &family, int pixelSize, int weight) const
{
    QMutexLocker lock(&m_mutex);
    for (const Entry &entry : m_entries) {
        if (entry.pixelSize == pixelSize && entry.weight == weight && entry.family == family)
            return entry.font;
    }
    QFont f(family);
    // QFont refuses a pixel size of 0 or less with a warning, so the default size is left alone.
    // The entry below still records the size asked for, which lets the next request for 0 find it.
    if (pixelSize > 0)
        f.setPixelSize(pixelSize);
    f.setWeight(weight);
    m_entries.push_back(Entry { family, pixelSize, weight, f });
    return f;
}

CTreeItemLook CTreeItemLook::current()
{
    CAppInstance *app = CAppInstance::GetInstance();
    CSkinStyle *skin = app->getSkinStyle();
    CTreeItemLook look;
    look.fontName = skin->getFontName();
    look.fontSize = skin->getFontSize();
    look.factor = app->getUIFactor();
    look.darkSkin = CSkinStyle::isDarkColor(skin->getSkinColor());
    look.emotionWord
        = Localizer::GetInstance()->Translate(QStringLiteral("IDS_CHAT_REPLACE_EMOTION"));
    // Borrowed from the application: the look and its copies do not own the cache, which must stay
    // alive while rows are built from them.
    look.images = app->getImageCache();
    return look;
}

CKxTreeListData *createTreeListData(
    int itemType, const CTreeItemInfo *info, const CTreeItemLook &look)
{
    if (!info)
        return nullptr;
    const Builder builder(*info, look);
    // Types that share a method pass their number on, because the method branches on it.
    switch (itemType) {
    case 0:
    case 17:
        return builder.contact(itemType);
    case 1:
    case 2:
    case 22:
        return builder.department(itemType);
    case 3:
        return builder.group();
    case 11:
    case 12:
    case 20:
    case 21:
    case 24:
    case 25:
    case 29:
        return builder.contactWithButton(itemType);
    case 13:
    case 23:
        return builder.orgDepartment(itemType);
    case 14:
        return builder.orgUser();
    case 15:
        return builder.conversation();
    case 18:
        return builder.history();
    case 19:
        return builder.message();
    case 30:
        return builder.common();
    default:
        return nullptr;
    }
}

CKxTreeListData *createTreeListData(int itemType, CTreeItemInfo *info)
{
    if (!info)
        return nullptr;
    // Made anew for each call, with an empty font cache. For many rows, one look passed to the
    // other overload lets them share their fonts.
    const CTreeItemLook look = CTreeItemLook::current();
    if (itemType != 15)
        return createTreeListData(itemType, info, look);
    // The mute state goes into a copy, so the caller's description keeps its own m_muted.
    CTreeItemInfo conversation = *info;
    conversation.m_muted = conversationMuted(info->m_jid);
    return createTreeListData(itemType, &conversation, look);
}

bool conversationMuted(const QString &jid)
{
    // Tested before the account is fetched, so the helpers count as muted even when there is no
    // account.
    if (CRecentSessionItem::isHelperJID(jid))
        return true;
    const CUserAccount *account = CIMModels::GetInstance()->getUserAccount();
    // Without an account there are no settings to read, and the row counts as not muted.
    if (!account)
        return false;
    const GROUP_MUTE_TYPE type = CIMSNModel::isServiceJID(jid) ? account->GetServiceNoMuteType(jid)
                                                               : account->GetGroupMuteType(jid);
    return type == 1;
}
