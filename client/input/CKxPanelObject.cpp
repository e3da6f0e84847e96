/*
 * Frames one page of the picker and switches its top row between the page's name and the manage
 * buttons. The manage state lives in the page's m_bManageMode; the methods that enter and leave
 * the mode change the flag and the visible row together, and the two must stay in step. Deleting
 * pictures is left to the page, while deleting the group is only announced by a signal once the
 * user has agreed. The page may be null, and then just the rows work.
 */
#include "input/CKxPanelObject.h"

#include "controls/CKxLabel.h"
#include "foundation/CKxMessageBox.h"
#include "foundation/CSkinStyle.h"
#include "foundation/CUIPushButton.h"
#include "foundation/ClientServices.h"
#include "foundation/MainWindowLink.h"
#include "input/CKXEMotionPanel.h"
#include "input/CustomExpressions.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

using KxClient::scaled;

// pageName is the name as displayed: the favourites test below compares it with the translated
// text, not with the folder name.
CKxPanelObject::CKxPanelObject(CKXEMotionPanel *page, const QString &pageName, QWidget *parent)
    : QFrame(parent)
    , m_pPage(page)
    , m_strPageName(pageName)
{
    setFrameShape(QFrame::NoFrame);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, scaled(10));
    layout->setSpacing(scaled(2));

    auto *top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(scaled(3));
    m_pTitle = new CKxLabel(pageName, this);
    m_pTitle->setStyleSheet(QStringLiteral("QLabel { background-color : rgba(0,0,0,0); color : "
                                           "rgb(0,0,0); font-size:%1px; font-family:%2;}")
                                .arg(scaled(14))
                                .arg(CSkinStyle::getFontName()));
    m_pTitle->setFixedHeight(scaled(20));
    top->addWidget(m_pTitle);

    m_pManageRow = new QFrame(this);
    auto *manage = new QHBoxLayout(m_pManageRow);
    manage->setContentsMargins(0, 0, 0, 0);
    // makeButton gives the buttons m_pManageRow as their parent, so the row has to exist before
    // these calls.
    m_pDelete = makeButton("IDS_CHAT_HISTORY_DIALOG_DELETE");
    m_pDeleteGroup = makeButton("IDS_MENU_DEL_GROUP");
    m_pExitManage = makeButton("IDS_EXIT_MANAGER");
    manage->addWidget(m_pDelete);
    manage->addWidget(m_pDeleteGroup);
    manage->addStretch();
    manage->addWidget(m_pExitManage, 0, Qt::AlignRight);
    top->addWidget(m_pManageRow, 0, Qt::AlignTop);
    m_pManageRow->hide();
    layout->addLayout(top);
    // Adding the page to the layout makes it a child of this frame, which then deletes it along
    // with itself.
    if (page)
        layout->addWidget(page, 0, Qt::AlignTop);

    // The favourites group cannot be deleted.
    m_pDeleteGroup->setEnabled(pageName != kxexpressions::text("IDS_EXPRESSION_FAVOURITE"));
    connect(m_pDelete, &QPushButton::clicked, this, &CKxPanelObject::OnButtonDelete);
    connect(m_pDeleteGroup, &QPushButton::clicked, this, &CKxPanelObject::OnButtonDeleteGroup);
    connect(m_pExitManage, &QPushButton::clicked, this, &CKxPanelObject::OnButtonExitManger);
}

CUIPushButton *CKxPanelObject::makeButton(const char *textKey)
{
    const int radius = scaled(4);
    auto *button = new CUIPushButton(m_pManageRow, 0, KxClient::skinStyle()->getFontSize(),
        QRect(radius, radius, radius, radius));
    button->setAutoDefault(false);
    button->setFixedSize(scaled(69), scaled(24));
    button->setText(kxexpressions::text(textKey));
    return button;
}

void CKxPanelObject::EnterManageMode()
{
    m_pManageRow->show();
    m_pTitle->hide();
    if (m_pPage)
        m_pPage->m_bManageMode = true;
}

// False without a page, even while the manage row is showing.
bool CKxPanelObject::isInManageMode() const
{
    return m_pPage && m_pPage->m_bManageMode;
}

void CKxPanelObject::OnButtonDelete()
{
    if (m_pPage)
        m_pPage->DeleteSelected();
}

void CKxPanelObject::OnButtonDeleteGroup()
{
    auto *box = new CKxMessageBoxEx(QString(), kxexpressions::text("IDS_DELETE_GROUP_WARN"),
        window(), KX_MESSAGEBOX_YESNO, 0, scaled(344), scaled(178), true);
    // Yes deletes the group, and with it this frame: that waits until the box has gone.
    bool yes = false;
    // The lambda writes to a local by reference, which relies on execDialog not returning before
    // the box has closed.
    connect(box, &CKxMessageBoxEx::OnYesButton, this, [&yes] { yes = true; });
    KxClient::execDialog(box);
    if (yes)
        SLOT_OnYesButton();
}

void CKxPanelObject::OnButtonExitManger()
{
    m_pTitle->show();
    m_pManageRow->hide();
    if (m_pPage)
        m_pPage->m_bManageMode = false;
}

// Announces the deletion without asking; the question belongs to OnButtonDeleteGroup. A receiver
// may remove this frame, so no member may be used after the signal.
void CKxPanelObject::SLOT_OnYesButton()
{
    emit eventDeleteGroup(m_strPageName);
}
