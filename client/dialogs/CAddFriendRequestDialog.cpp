/*
 * Builds a small window that turns a choice in a combo box into one signal. Contact groups come
 * from the roster model as items whose text is the group name and whose data is the group id, so
 * the choice is reported by id and not by its shown text. The constructor fills the box itself,
 * but m_strJid is still empty then and must be set before OK is pressed. Colours taken from the
 * skin are applied at the end of construction and again from OnSkinChanged.
 */
#include "dialogs/CAddFriendRequestDialog.h"

#include "controls/CKxLabel.h"
#include "controls/CKxPushButton.h"
#include "dialogs/CSubjectEditDlg.h"
#include "dialogs/DialogButtons.h"
#include "dialogs/DialogServices.h"
#include "foundation/CSkinStyle.h"
#include "foundation/CUIControls.h"
#include "foundation/CUIPushButton.h"
#include "foundation/ClientServices.h"
#include "models/hub/CIMModels.h"
#include "models/people/CIMRosterModel.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QList>
#include <QPixmap>
#include <QVBoxLayout>

using KxDialogs::translated;

CAddFriendRequestDialog::CAddFriendRequestDialog(QWidget *parent)
    : CKxGeneralDialog(KX_SYSTEM_BUTTON_MINIMIZE | KX_SYSTEM_BUTTON_CLOSE, parent,
        KxClient::scaled(300), KxClient::scaled(150), QString(), true, KxClient::scaled(74), 0, 0,
        true)
{
    using KxClient::scaled;
    // Closing destroys the object, so an opener that keeps a plain pointer must not use it after
    // the window has closed.
    setAttribute(Qt::WA_DeleteOnClose);

    auto *content = new QLabel(this);
    content->setStyleSheet(QStringLiteral("background:rgba(255,255,255,255);"));
    auto *column = new QVBoxLayout(content);
    column->setSpacing(scaled(10));
    column->setContentsMargins(scaled(25), scaled(5), scaled(25), scaled(10));

    m_pPrompt = new CKxLabel(content);
    m_pPrompt->setStyleSheet(QStringLiteral("color:rgb(0,0,0); font-size:%1px;").arg(scaled(12)));
    m_pPrompt->setText(translated("IDS_SELECT_CONTACTS_GROUP"));
    column->addWidget(m_pPrompt);

    auto *groupRow = new QHBoxLayout;
    groupRow->setSpacing(0);
    m_pGroups = new CUIComboBox(content);
    m_pGroups->setFixedHeight(scaled(25));
    // Matches the transparent pixmap LoadContactGroups gives the items: one pixel wide, so that it
    // takes hardly any room beside the name.
    m_pGroups->setIconSize(QSize(1, scaled(25)));
    groupRow->addWidget(m_pGroups, 1);
    groupRow->addSpacing(scaled(20));
    m_pNewGroup = new CKxPushButton(content);
    m_pNewGroup->setText(translated("IDS_MENU_NEW_GROUP"));
    // 80 wide, or as wide as a longer translation needs.
    QFont buttonFont = m_pNewGroup->font();
    // Measured at the font size applyNewGroupColor later gives the text, and after setText, since
    // the width comes from the text. At factor 1 a text 90 pixels wide makes the button 96 wide,
    // while one of 60 leaves it at 80.
    buttonFont.setPixelSize(KxClient::skinStyle()->getFontSize());
    m_pNewGroup->setFixedSize(
        qMax(scaled(80),
            QFontMetrics(buttonFont).horizontalAdvance(m_pNewGroup->text()) + scaled(6)),
        scaled(25));
    groupRow->addWidget(m_pNewGroup);
    column->addLayout(groupRow);

    const QSize buttonSize(scaled(90), scaled(30));
    m_pOk = KxDialogs::makeRoundButton(content, 0, buttonSize, translated("IDS_Button_OK"));
    m_pCancel = KxDialogs::makeRoundButton(content, 2, buttonSize, translated("IDS_Button_Cancel"));
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(scaled(10));
    buttons->addStretch();
    buttons->addWidget(m_pOk);
    buttons->addWidget(m_pCancel);
    buttons->addStretch();
    column->addLayout(buttons);

    auto *layout = new QVBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
    SetContentLayout(layout, true, true);

    const QString title = translated("IDS_ADDFRIEND_TITLE");
    SetTitle(title);
    setWindowTitle(title);
    applyNewGroupColor();

    connect(
        m_pNewGroup, &QAbstractButton::clicked, this, &CAddFriendRequestDialog::OnNewContactsGroup);
    connect(m_pOk, &QAbstractButton::clicked, this, &CAddFriendRequestDialog::OnclickOk);
    connect(m_pCancel, &QAbstractButton::clicked, this, &CAddFriendRequestDialog::OnclickClose);
    LoadContactGroups();
}

CAddFriendRequestDialog::~CAddFriendRequestDialog() = default;

void CAddFriendRequestDialog::LoadContactGroups()
{
    // Cleared before the roster is looked up, so without a roster the box ends up empty instead of
    // keeping old groups.
    m_pGroups->clear();
    CIMModels *hub = CIMModels::GetInstance();
    CIMRosterModel *roster = hub ? hub->GetRosterModel() : nullptr;
    if (!roster)
        return;
    QList<int> ids;
    roster->getAllGroupIds(ids, false);
    // Only gives the items their height.
    QPixmap spacer(1, KxClient::scaled(25));
    spacer.fill(Qt::transparent);
    for (int id : qAsConst(ids))
        m_pGroups->addItem(QIcon(spacer), roster->getGroupName(id), QString::number(id));
    if (m_pGroups->count() > 0)
        m_pGroups->setCurrentIndex(0);
}

void CAddFriendRequestDialog::OnNewContactsGroup()
{
    // The editor lives on the stack and exec() runs its own event loop, so the entered name is
    // read below before the editor goes out of scope.
    CSubjectEditDlg editor(
        this, QString(), QString(), 1, KxClient::scaled(344), KxClient::scaled(178));
    editor.InitGroupName();
    if (editor.exec() != QDialog::Accepted)
        return;
    // Until the roster reports the new group there is no such item: the choice stays.
    const int index = m_pGroups->findText(editor.GetText(), Qt::MatchExactly);
    if (index >= 0)
        m_pGroups->setCurrentIndex(index);
}

void CAddFriendRequestDialog::OnclickOk()
{
    // Without a contact id nothing is reported, yet the window still closes as accepted. In an
    // empty box currentData() is an invalid variant, so the group id goes out as an empty string.
    // The signal comes before the closing that leads to this object's deletion.
    if (!m_strJid.isEmpty())
        emit changeItem(m_strJid, m_pGroups->currentData().toString());
    accept();
    close();
}

void CAddFriendRequestDialog::OnclickClose()
{
    reject();
    close();
}

void CAddFriendRequestDialog::applyNewGroupColor()
{
    const QColor skin = KxClient::skinStyle()->getSkinQColor();
    // A redder, darker shade of the skin colour: (60,140,200) gives (60,90,150), passed on as
    // #3c5a96. The floor at 0 is needed because a negative component would make the QColor
    // invalid.
    const QColor text(skin.red(), qMax(0, skin.green() - 50), qMax(0, skin.blue() - 50));
    const int size = KxClient::skinStyle()->getFontSize();
    for (VL_BTN_STATE state : { VL_BTN_NORMAL, VL_BTN_HOVER, VL_BTN_PRESSED })
        m_pNewGroup->SetTextColorAndSize(state, text.name(), size, false);
    m_pNewGroup->SetButtonBGStyleSheet(
        VL_BTN_NORMAL, QStringLiteral("background-color: transparent; border: none;"));
    m_pNewGroup->SetButtonBGStyleSheet(
        VL_BTN_HOVER, QStringLiteral("background-color: transparent; border: none;"));
    m_pNewGroup->SetButtonBGStyleSheet(
        VL_BTN_PRESSED, QStringLiteral("background-color: transparent; border: none;"));
    m_pNewGroup->SetIconPadding(0);
    m_pNewGroup->SetStyleToControl();
}

void CAddFriendRequestDialog::OnSkinChanged()
{
    applyNewGroupColor();
    m_pOk->ApplySkinColors();
    m_pCancel->ApplySkinColors();
    CKxGeneralDialog::UpdateSkinColors();
}
