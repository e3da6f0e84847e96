/*
 * Builds a gallery page with three tree lists side by side and a separate tree dialog, all filled
 * with sample rows. The constructor paints the pictures first, because the rows are given bare
 * pointers to them, then makes the lists, fills them and builds the dialog. A row is made by
 * named(), given its pictures and texts, styled by colour() and put into a list's model by
 * append(). The page owns the pictures and must keep them until the lists and the dialog are gone.
 * Layout sizes are base pixels multiplied by the UI factor.
 */
#include "CGalleryListPage.h"

#include "controls/CKxControls.h"
#include "controls/CKxTreeDialog.h"
#include "controls/CKxTreeListData.h"
#include "controls/CKxTreeListItem.h"
#include "controls/CKxTreelist.h"
#include "controls/CKxTreelistDelegate.h"
#include "controls/CTreeModel.h"

#include <QBoxLayout>
#include <QPainter>
#include <QPainterPath>

namespace {

const QColor kName(40, 40, 40);
const QColor kSign(130, 130, 140);

// A new QImage holds undefined pixels, so the fill is needed before anything is painted over part
// of it.
QImage blank(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

QImage solid(int width, int height, const QColor &color)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return image;
}

// A triangle pointing right (closed) or down (open) on a transparent square.
QImage arrow(bool open)
{
    QImage image = blank(16, 16);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(110, 120, 135));
    QPainterPath path;
    if (open) {
        path.moveTo(2, 4);
        path.lineTo(14, 4);
        path.lineTo(8, 12);
    } else {
        path.moveTo(4, 2);
        path.lineTo(12, 8);
        path.lineTo(4, 14);
    }
    p.drawPath(path);
    return image;
}

// A check box: a filled square, with a white tick when checked.
QImage checkBox(bool checked)
{
    QImage image = solid(
        28, 28, checked ? CGalleryListPage::checkOnColor() : CGalleryListPage::checkOffColor());
    if (checked) {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        QPainterPath tick;
        tick.moveTo(7, 14);
        tick.lineTo(12, 19);
        tick.lineTo(21, 9);
        p.drawPath(tick);
    }
    return image;
}

// The tree dialog's background: a white panel with a one-pixel grey rim.
QImage panel()
{
    QImage image = solid(60, 60, QColor(160, 170, 185));
    QPainter p(&image);
    // 58 is the side of 60 less one pixel at each edge, which leaves the grey showing as the rim.
    p.fillRect(1, 1, 58, 58, Qt::white);
    return image;
}

// Rounds after scaling, because pixel sizes are whole numbers: 13 at a factor of 1.5 is 19.5 and
// becomes 20.
QFont font(double pixels)
{
    QFont f(CKxControls::getFontName());
    f.setPixelSize(qRound(pixels * CKxControls::getUIFactor()));
    return f;
}

// Row fonts at the UI factor, and colours by draw state: plain, hovered, expanded, expanded and
// hovered.
void colour(CKxTreeListData *row, int height)
{
    // The height is taken as it is, so callers pass it already scaled, unlike the font sizes,
    // which font() scales.
    row->setRowHeight(height);
    row->setTextFont(font(13));
    row->setInfoTextFont(font(12));
    row->setItemBgColor(CGalleryListPage::rowColor(), KX_TLS_NORMAL);
    row->setItemBgColor(CGalleryListPage::hoverColor(), KX_TLS_HOVER);
    row->setItemBgColor(CGalleryListPage::expandedColor(), KX_TLS_EXPAND);
    row->setItemBgColor(CGalleryListPage::hoverColor(), KX_TLS_EXPAND_HOVER);
    row->setTextColor(kName, 7);
    row->setInfoTextColor(kSign);
    // The casts give null for rows of other types, so one function can style every row and set the
    // extra fonts and colours only where the type has them.
    if (auto *contact = dynamic_cast<CKxContactsTreeListData *>(row)) {
        contact->setSignFont(font(12));
        contact->setTimeFont(font(11));
        contact->setMessageFont(font(11));
        contact->setSignFontColor(kSign, 7);
        contact->setTimeColor(kSign);
        contact->setMessageColor(Qt::white);
    }
    // The extra texts are measured in the signature's font: they are drawn in it too.
    if (auto *conversation = dynamic_cast<CKxConversationTreeListData *>(row))
        conversation->setExtSignFont(font(12));
    if (auto *notice = dynamic_cast<CKxMessageListData *>(row))
        notice->setExtSignFont(font(12));
    // Stays after the contact block: if a row matches both casts, this grey replaces the white set
    // there.
    if (auto *history = dynamic_cast<CKxHistoryTreeListData *>(row))
        history->setMessageColor(kSign);
}

// Adds the row as the last child of parent, or at the top level without one, and returns its index
// so that children can be hung under it. Use the index at once and do not store it, since a
// QModelIndex is only good until the model changes.
QModelIndex append(
    CKxTreelist *list, CKxTreeListData *row, const QModelIndex &parent = QModelIndex())
{
    CTreeModel *model = list->treeModel();
    const int at = model->rowCount(parent);
    model->insertRows(at, 1, parent);
    const QModelIndex index = model->index(at, 0, parent);
    // The pointer is stored as a CKxTreeListData turned into void*, so whoever reads it must cast
    // back to exactly that type and not to the derived row type.
    model->setData(index, QVariant::fromValue(static_cast<void *>(row)));
    model->insertData(row);
    return index;
}

// Makes a row of the wanted type with its id and text. The caller gets a bare pointer and passes
// it on through append() once the row is set up.
template <class T> T *named(const QString &jid, const QString &text)
{
    auto *row = new T;
    row->setJID(jid);
    row->setText(text);
    return row;
}

CKxTreelist *newList(QWidget *parent)
{
    auto *list = new CKxTreelist(parent);
    list->setBackGroundColor(QStringLiteral("rgb(255,255,255)"), false);
    list->setScrollbarColor(QStringLiteral("rgb(190,198,210)"), QStringLiteral("rgb(246,247,249)"));
    return list;
}

} // namespace

CGalleryListPage::CGalleryListPage(QWidget *parent)
    : QWidget(parent)
{
    // Must come before the fill methods and buildDialog(), which read m_photos and the other
    // picture pointers.
    paintPictures();
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(scaled(12), scaled(8), scaled(12), scaled(12));
    row->setSpacing(scaled(12));
    m_pRows = newList(this);
    m_pContacts = newList(this);
    m_pOrg = newList(this);
    for (CKxTreelist *list : { m_pRows, m_pContacts, m_pOrg }) {
        // At a factor of 1 the page needs 3 * 250 for the lists, 2 * 12 between them and 2 * 12 at
        // the sides, 798 in all, and 8 + 440 + 12 = 460 in height.
        list->setFixedSize(scaled(250), scaled(440));
        list->setHeadphotoTextMargin(scaled(6));
        row->addWidget(list);
    }
    m_pRows->setObjectName(QStringLiteral("rows"));
    m_pContacts->setObjectName(QStringLiteral("contacts"));
    m_pOrg->setObjectName(QStringLiteral("organisation"));
    fillRows();
    fillContacts();
    fillOrganisation();
    buildDialog();
}

CGalleryListPage::~CGalleryListPage()
{
    // The rows point into the pictures: they go first.
    delete m_pDialog;
    // The lists are children of this page, but QWidget would delete them only after this body,
    // when the pictures are already freed. Deleting them here takes them off the parent's list, so
    // they are not deleted twice. The dialog has no parent and needs its delete in any case.
    delete m_pRows;
    delete m_pContacts;
    delete m_pOrg;
    qDeleteAll(m_pictures);
}

int CGalleryListPage::scaled(int pixels) const
{
    return qRound(pixels * CKxControls::getUIFactor());
}

// Wraps around after seven people, so person 7 gets the colour of person 0. The number must not be
// negative, as the remainder would then index before the table.
QColor CGalleryListPage::photoColor(int person)
{
    static const QColor colors[]
        = { QColor(214, 92, 72), QColor(72, 140, 214), QColor(230, 170, 40), QColor(120, 180, 90),
              QColor(170, 90, 190), QColor(60, 170, 170), QColor(200, 110, 150) };
    return colors[person % 7];
}

// Keeps a copy on the heap and returns its address, which stays the same while m_pictures grows.
// The page frees it in its destructor, so callers must not delete it.
QImage *CGalleryListPage::picture(const QImage &image)
{
    m_pictures.append(new QImage(image));
    return m_pictures.last();
}

// Fills m_photos with seven entries, one for each colour of photoColor(). fillRows() uses the
// indexes 0 to 6 directly, so a shorter list would break it.
void CGalleryListPage::paintPictures()
{
    // Twice the base size: a photo of 32 is painted 64 wide.
    for (int i = 0; i < 7; ++i)
        m_photos.append(picture(solid(64, 64, photoColor(i))));
    // The presence mark on a photo is drawn at its own size, the status of an organisation row
    // at half its size times the factor.
    m_pPresence = picture(solid(presenceSize(), presenceSize(), presenceColor()));
    m_pStatus = picture(solid(20, 20, presenceColor()));
    m_pArrowClosed = picture(arrow(false));
    m_pArrowOpen = picture(arrow(true));
    m_pCheckOff = picture(checkBox(false));
    m_pCheckOn = picture(checkBox(true));
    m_pButton = picture(solid(36, 28, buttonColor()));
    m_pButtonHover = picture(solid(36, 28, buttonColor().lighter(130)));
    m_pMute = picture(solid(24, 24, QColor(150, 150, 150)));
}

// Shows the row types one below the other, all at the top level. At a factor of 1 the ten rows of
// 48 add up to 480 against a list height of 440, so the last ones are reached by scrolling.
void CGalleryListPage::fillRows()
{
    const int h = scaled(48);
    auto *basic = named<CKxTreeListData>(QStringLiteral("basic"), QStringLiteral("Basic row"));
    basic->setExpandImgPtr(m_pArrowClosed, KX_TLS_NORMAL);
    basic->setInfoText(QStringLiteral("(info)"));
    colour(basic, h);
    append(m_pRows, basic);

    auto *common
        = named<CKxCommonTreeListData>(QStringLiteral("common"), QStringLiteral("Common row"));
    // Two different photos, so that pointing at the row visibly swaps the picture.
    common->setHeadPhotoImgPixmap(m_photos[0], KX_TLS_NORMAL);
    common->setHeadPhotoImgPixmap(m_photos[1], KX_TLS_HOVER);
    colour(common, h);
    append(m_pRows, common);

    auto *contact
        = named<CKxContactsTreeListData>(QStringLiteral("contact"), QStringLiteral("Contact"));
    contact->setHeadPhotoImgPixmap(m_photos[2], KX_TLS_NORMAL);
    contact->setUserStatusImgPtr(m_pPresence, KX_TLS_NORMAL);
    contact->setUserStatusImgPtr(m_pPresence, KX_TLS_HOVER);
    contact->setUserSign(QStringLiteral("Signature"));
    colour(contact, h);
    append(m_pRows, contact);

    auto *withButton
        = named<CKxContactsTreeListDataEx>(QStringLiteral("button"), QStringLiteral("With button"));
    withButton->setCheckIconImgPtr(m_pCheckOff, KX_TLS_NORMAL);
    withButton->enableCheck(true);
    withButton->setHeadPhotoImgPixmap(m_photos[3], KX_TLS_NORMAL);
    withButton->setImageButtonPtr(m_pButton, KX_TLS_NORMAL);
    withButton->setImageButtonPtr(m_pButtonHover, KX_TLS_HOVER);
    withButton->setMessageCount(5);
    colour(withButton, h);
    append(m_pRows, withButton);

    auto *group = named<CKxGroupTreeListData>(QStringLiteral("group"), QStringLiteral("Team"));
    group->setHeadPhotoImgPixmap(m_photos[4], KX_TLS_NORMAL);
    group->setMessageCount(12);
    colour(group, h);
    append(m_pRows, group);

    auto *org = named<CKxOrgTreeListData>(QStringLiteral("org"), QStringLiteral("Department"));
    org->setCheckIconImgPtr(m_pCheckOn, KX_TLS_NORMAL);
    org->setHeadPhotoImgPixmap(m_photos[5], KX_TLS_NORMAL);
    org->setUserStatusImgPtr(m_pStatus, KX_TLS_NORMAL);
    org->setInfoText(QStringLiteral("(4)"));
    colour(org, h);
    append(m_pRows, org);

    auto *conversation = named<CKxConversationTreeListData>(
        QStringLiteral("conversation"), QStringLiteral("Conversation"));
    conversation->setHeadPhotoImgPixmap(m_photos[6], KX_TLS_NORMAL);
    conversation->setUserSign(QStringLiteral("See you tomorrow"));
    conversation->setTime(QStringLiteral("09:41"));
    // With the 5 and 12 of rows above, the list holds counts of one, two and three digits.
    conversation->setMessageCount(100);
    conversation->setExtraString(QStringLiteral("[Draft]"));
    conversation->setExtSignColor(QColor(220, 60, 60));
    colour(conversation, h);
    append(m_pRows, conversation);

    auto *muted
        = named<CKxConversationTreeListData>(QStringLiteral("muted"), QStringLiteral("Muted"));
    muted->setHeadPhotoImgPixmap(m_photos[0], KX_TLS_NORMAL);
    muted->setUserSign(QStringLiteral("Quiet here"));
    muted->setTime(QStringLiteral("Mon"));
    muted->setMessageCount(2);
    muted->setShowDisturb(true);
    muted->setDisturbImage(m_pMute);
    colour(muted, h);
    append(m_pRows, muted);

    auto *history
        = named<CKxHistoryTreeListData>(QStringLiteral("history"), QStringLiteral("History"));
    history->setHeadPhotoImgPixmap(m_photos[1], KX_TLS_NORMAL);
    history->setUserSign(QStringLiteral("Message text"));
    history->setTime(QStringLiteral("12:05"));
    // This row type takes the value as text and not as a number, and colour() gives it the grey of
    // the signatures.
    history->setMessageString(QStringLiteral("3"));
    colour(history, h);
    append(m_pRows, history);

    auto *notice = named<CKxMessageListData>(QStringLiteral("notice"), QStringLiteral("Notice"));
    notice->setHeadPhotoImgPixmap(m_photos[2], KX_TLS_NORMAL);
    notice->setExtSign(QStringLiteral("Ana:"));
    notice->setExtSignColor(QColor(33, 111, 196));
    notice->setUserSign(QStringLiteral("asks to join"));
    notice->setTime(QStringLiteral("Tue"));
    notice->setMessageCount(1);
    notice->setImageButtonPtr(m_pButton, KX_TLS_NORMAL);
    colour(notice, h);
    append(m_pRows, notice);
}

void CGalleryListPage::fillContacts()
{
    const struct
    {
        const char *group;
        int unread;
        QList<const char *> people;
    } groups[] = {
        { "Colleagues", 3, { "Ana Novak", "Boris Kral", "Cene Vidmar" } },
        { "Partners", 0, { "Dora Zupan", "Eva Horvat" } },
    };
    // Counts on across the groups, from 0 for Ana Novak to 4 for Eva Horvat, and decides what each
    // row looks like. A person added in the middle therefore changes the rows that follow.
    int person = 0;
    for (const auto &g : groups) {
        auto *group = named<CKxGroupTreeListData>(
            QStringLiteral("group:%1").arg(QLatin1String(g.group)), QLatin1String(g.group));
        group->setExpandable(true);
        group->setExpand(true);
        // The arrow depends only on open or closed: the hover states repeat the picture of their
        // plain state, so it does not change under the pointer.
        group->setExpandImgPtr(m_pArrowClosed, KX_TLS_NORMAL);
        group->setExpandImgPtr(m_pArrowClosed, KX_TLS_HOVER);
        group->setExpandImgPtr(m_pArrowOpen, KX_TLS_EXPAND);
        group->setExpandImgPtr(m_pArrowOpen, KX_TLS_EXPAND_HOVER);
        group->setMessageCount(g.unread);
        colour(group, scaled(30));
        const QModelIndex groupIndex = append(m_pContacts, group);
        for (const char *name : g.people) {
            const QString text = QLatin1String(name);
            CKxContactsTreeListData *row;
            // Number 2 is Cene Vidmar. The extended row is also a CKxContactsTreeListData, so both
            // branches share the photo, indentation and styling below.
            if (person == 2) {
                // A contact with a call button and unread messages.
                auto *ex = named<CKxContactsTreeListDataEx>(text, text);
                ex->setImageButtonPtr(m_pButton, KX_TLS_NORMAL);
                ex->setImageButtonPtr(m_pButtonHover, KX_TLS_HOVER);
                ex->setMessageCount(12);
                row = ex;
            } else {
                row = named<CKxContactsTreeListData>(text, text);
                // Takes the part before the first space: "Ana Novak" gives "Signature of Ana".
                row->setUserSign(QStringLiteral("Signature of %1").arg(text.section(' ', 0, 0)));
                // Of those who reach this branch, 0 and 4 get the presence mark, and 1 and 3 show
                // a row without it.
                if (person % 2 == 0) {
                    row->setUserStatusImgPtr(m_pPresence, KX_TLS_NORMAL);
                    row->setUserStatusImgPtr(m_pPresence, KX_TLS_HOVER);
                }
            }
            row->setHeadPhotoImgPixmap(m_photos[person % m_photos.size()], KX_TLS_NORMAL);
            row->setIndentation(scaled(14));
            colour(row, scaled(48));
            append(m_pContacts, row, groupIndex);
            ++person;
        }
        // setExpand(true) above marks the row's data, while this call opens the branch in the list
        // itself. Keep the two in step when changing either.
        m_pContacts->expand(groupIndex);
    }
}

void CGalleryListPage::fillOrganisation()
{
    const struct
    {
        const char *department;
        QList<const char *> people;
    } departments[] = {
        { "Engineering", { "Filip Kos", "Gaja Mlakar" } },
        { "Sales", { "Hana Rus" } },
    };
    // Starts at 3, so Filip Kos, Gaja Mlakar and Hana Rus are 3, 4 and 5 and take those photos.
    int person = 3;
    for (const auto &d : departments) {
        auto *department
            = named<CKxOrgTreeListData>(QStringLiteral("dept:%1").arg(QLatin1String(d.department)),
                QLatin1String(d.department));
        department->setExpandable(true);
        department->setExpand(true);
        department->enableCheck(true);
        // For check boxes the KX_TLS_EXPAND slot carries the ticked picture and KX_TLS_NORMAL the
        // empty one. The people's rows below use the same slots, although nothing is put under
        // them.
        department->setCheckIconImgPtr(m_pCheckOff, KX_TLS_NORMAL);
        department->setCheckIconImgPtr(m_pCheckOn, KX_TLS_EXPAND);
        department->setExpandImgPtr(m_pArrowClosed, KX_TLS_NORMAL);
        department->setExpandImgPtr(m_pArrowOpen, KX_TLS_EXPAND);
        // The count comes from the table, "(2)" for Engineering and "(1)" for Sales, so it follows
        // when people are added.
        department->setInfoText(QStringLiteral("(%1)").arg(d.people.size()));
        colour(department, scaled(34));
        const QModelIndex index = append(m_pOrg, department);
        for (const char *name : d.people) {
            auto *row = named<CKxOrgTreeListData>(QLatin1String(name), QLatin1String(name));
            row->enableCheck(true);
            // Ticks the even numbers, here only Gaja Mlakar with 4, so both states of the box are
            // on show.
            row->setCheck(person % 2 == 0);
            row->setCheckIconImgPtr(m_pCheckOff, KX_TLS_NORMAL);
            row->setCheckIconImgPtr(m_pCheckOn, KX_TLS_EXPAND);
            row->setHeadPhotoImgPixmap(m_photos[person % m_photos.size()], KX_TLS_NORMAL);
            row->setUserStatusImgPtr(m_pStatus, KX_TLS_NORMAL);
            row->setIndentation(scaled(16));
            colour(row, scaled(34));
            append(m_pOrg, row, index);
            ++person;
        }
        m_pOrg->expand(index);
    }
}

void CGalleryListPage::buildDialog()
{
    const QString path = m_dir.filePath(QStringLiteral("tree_dialog.png"));
    // The dialog takes its background as a file path, so the panel is written to the temporary
    // folder before setBgImage(). Without a valid folder the save is skipped and the dialog is
    // still built.
    if (m_dir.isValid())
        panel().save(path);
    // Made without a parent, so it is a window of its own, and the page's destructor has to delete
    // it.
    m_pDialog = new CKxTreeDialog;
    m_pDialog->setObjectName(QStringLiteral("treedialog"));
    m_pDialog->setPopupStyle(false);
    m_pDialog->setBgImage(path);
    m_pDialog->getLayout()->setContentsMargins(scaled(6), scaled(6), scaled(6), scaled(6));
    m_pDialog->resize(scaled(200), scaled(150));
    CKxTreelist *list = m_pDialog->getTreelist();
    // An alpha of 0 lets the dialog's white panel show through the list.
    list->setBackGroundColor(QStringLiteral("rgba(0,0,0,0)"), false);
    for (int i = 0; i < 3; ++i) {
        const QString name = QStringLiteral("Member %1").arg(i + 1);
        auto *row = named<CKxCommonTreeListData>(name, name);
        row->setHeadPhotoImgPixmap(m_photos[i], KX_TLS_NORMAL);
        row->setHeadPhotoImgPixmap(m_photos[i], KX_TLS_HOVER);
        colour(row, scaled(40));
        // Has to follow colour(), which sets an opaque row colour for this state. The hover colour
        // from there stays.
        row->setItemBgColor(Qt::transparent, KX_TLS_NORMAL);
        append(list, row);
    }
}
