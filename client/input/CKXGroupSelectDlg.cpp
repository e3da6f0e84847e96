/*
 * Lets the user pick the group a picture is copied into, or create a new group first.
 * SetExpressionData loads a picture and the group list, and the dialog is hidden rather than
 * destroyed so it can be filled again. Confirming copies the file into the group's folder and
 * reports the group and the new path; OnReturnText makes a new folder and reports its name. Entry
 * 0 of the list stands for the favourites, so its position and not its text decides the folder.
 */
#include "input/CKXGroupSelectDlg.h"

#include "controls/CKxLabel.h"
#include "foundation/CSkinStyle.h"
#include "foundation/CUIControls.h"
#include "foundation/CUIPushButton.h"
#include "foundation/ClientServices.h"
#include "foundation/MainWindowLink.h"
#include "input/CKXEMotionPanel.h"
#include "input/CKxFaceCreategroupDlg.h"
#include "input/CustomExpressions.h"
#include "input/InputLog.h"
#include "runtime/CKxClock.h"

#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageReader>
#include <QPixmap>
#include <QVBoxLayout>

using KxClient::scaled;

CKXGroupSelectDlg::CKXGroupSelectDlg(const QString &currentGroup, const QStringList &groups,
    const QString &filePath, QWidget *parent)
    : CKxGeneralDialog(KX_SYSTEM_BUTTON_CLOSE, parent, scaled(344), scaled(178), QString(), true,
        scaled(30), scaled(43), 0, true)
{
    SetHideOnClose(true);
    const QString title = kxexpressions::text("IDS_ADD_CUSTOM_EXPRESSION");
    SetTitle(title);
    setWindowTitle(title);
    const int fontSize = KxClient::skinStyle()->getFontSize();
    const int radius = scaled(4);
    const QRect radii(radius, radius, radius, radius);
    const auto button = [fontSize, radii](int type, int width) {
        auto *b = new CUIPushButton(nullptr, type, fontSize, radii);
        b->setAutoDefault(false);
        b->setFixedSize(scaled(width), scaled(24));
        return b;
    };

    auto *layout = new QVBoxLayout;
    layout->setContentsMargins(0, 0, 0, scaled(10));
    layout->setSpacing(0);

    auto *top = new QHBoxLayout;
    top->setContentsMargins(scaled(10), scaled(10), scaled(10), scaled(10));
    m_pPreview = new CKxLabel(nullptr);
    m_pPreview->setAlignment(Qt::AlignCenter);
    m_pPreview->setFixedSize(scaled(80), scaled(80));
    top->addWidget(m_pPreview, 0, Qt::AlignTop);
    auto *column = new QVBoxLayout;
    auto *row = new QHBoxLayout;
    row->setContentsMargins(scaled(10), scaled(10), scaled(10), scaled(10));
    row->setSpacing(scaled(10));
    m_pGroupLabel = new CKxLabel(kxexpressions::text("IDS_ADDFRIEND_GROUP_FRIEND"), nullptr);
    m_pGroupLabel->SetTextColorAndSize(QStringLiteral("#333333"), fontSize, false);
    m_pGroupLabel->SetStyleToControl();
    row->addWidget(m_pGroupLabel);
    m_pGroupBox = new CUIComboBox(nullptr);
    m_pGroupBox->setMinimumWidth(scaled(100));
    row->addWidget(m_pGroupBox, 0, Qt::AlignLeft);
    m_pNewGroup = button(0, 70);
    row->addWidget(m_pNewGroup);
    column->addLayout(row);
    column->addStretch();
    top->addLayout(column);
    layout->addLayout(top);
    layout->addStretch();

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(3);
    m_pOk = button(0, 69);
    m_pCancel = button(1, 69);
    buttons->addStretch();
    buttons->addWidget(m_pOk);
    buttons->addSpacing(scaled(10));
    buttons->addWidget(m_pCancel);
    buttons->addSpacing(scaled(10));
    layout->addLayout(buttons);
    SetContentLayout(layout, true, true);

    connect(m_pOk, &QPushButton::clicked, this, &CKXGroupSelectDlg::OnButtonConfirm);
    connect(m_pCancel, &QPushButton::clicked, this, &CKXGroupSelectDlg::OnButtonClose);
    connect(m_pNewGroup, &QPushButton::clicked, this, &CKXGroupSelectDlg::Slot_OnAddNewGroup);

    // Both calls need the widgets built above, so they come last. The same two methods serve later
    // pictures and a change of language.
    SetExpressionData(currentGroup, groups, filePath);
    RetranslateUi();
}

// Replaces the group list, the source file and the preview together, so nothing is left over from
// the picture offered before.
void CKXGroupSelectDlg::SetExpressionData(
    const QString &currentGroup, const QStringList &groups, const QString &filePath)
{
    m_pGroupBox->clear();
    m_strSourceFile = filePath;
    const QString favourite = kxexpressions::text("IDS_EXPRESSION_FAVOURITE");
    int current = 0;
    for (int i = 0; i < groups.size(); ++i) {
        m_pGroupBox->addItem(i == 0 ? favourite : groups.at(i));
        // Entry 0 is not compared, because it shows a translated name. With three groups whose
        // last is the current one the index becomes 2; a name that matches nothing leaves it at 0.
        if (i > 0 && groups.at(i) == currentGroup)
            current = i;
    }
    m_pGroupBox->setCurrentIndex(groups.isEmpty() ? -1 : current);

    const QSize box(scaled(80), scaled(80));
    const QImage picture = QImageReader(filePath).read();
    // The label may still have the smaller size of the previous picture, so it goes back to the
    // full box. An unreadable file gives a null image and leaves the box empty at that size.
    m_pPreview->setFixedSize(box);
    if (picture.isNull()) {
        m_pPreview->clear();
    } else {
        // The fitted size is computed first, so scaling may ignore the aspect ratio and hit it
        // exactly. The label then takes the same size.
        const QSize fitted = FitImageSize(box, picture.size());
        m_pPreview->setPixmap(QPixmap::fromImage(
            picture.scaled(fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
        m_pPreview->setFixedSize(fitted);
    }
    updateNewGroupButton();
}

// The number of entries equals the number of groups, so this must run after each change to the
// list. The button goes off as soon as the count reaches the maximum.
void CKXGroupSelectDlg::updateNewGroupButton()
{
    m_pNewGroup->setEnabled(m_pGroupBox->count() < kxexpressions::kMaxGroupCount);
}

void CKXGroupSelectDlg::RetranslateUi()
{
    m_pNewGroup->setText(kxexpressions::text("IDS_MENU_NEW_GROUP"));
    m_pOk->setText(kxexpressions::text("IDS_Button_OK"));
    m_pCancel->setText(kxexpressions::text("IDS_Button_Cancel"));
}

void CKXGroupSelectDlg::changeEvent(QEvent *event)
{
    CKxGeneralDialog::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        RetranslateUi();
}

void CKXGroupSelectDlg::OnButtonConfirm()
{
    // The first entry shows the favourites' translated name; its folder is "Favorites".
    const QString group = m_pGroupBox->currentIndex() == 0 ? kxexpressions::FavoritesFolder
                                                           : m_pGroupBox->currentText();
    // The name becomes a folder in the destination path, so it is checked before the path is
    // built.
    if (!kxexpressions::isPlainGroupName(group)) {
        qCWarning(lcKxInput) << "group chooser: no group to copy into:" << group;
        hide();
        return;
    }
    // The time in front of the file name keeps copies of equally named pictures apart, down to the
    // second. It is written with hyphens because Windows allows no colon in a file name.
    // QFile::copy does not overwrite, so a second copy with the same name in the same second
    // fails.
    const QString destination = getCustomExpressionRoot() + QLatin1Char('/') + group
        + QLatin1Char('/') + CKxClock::now().toString(QStringLiteral("yyyy-MM-dd hh-mm-ss"))
        + QFileInfo(m_strSourceFile).fileName();
    if (!QFile::copy(m_strSourceFile, destination))
        qCWarning(lcKxInput) << "group chooser: cannot copy" << m_strSourceFile << "to"
                             << destination;
    emit eventUpdateCustomExpression(group, destination);
    hide();
}

void CKXGroupSelectDlg::OnButtonClose()
{
    hide();
}

// The name dialog is created once and reused, so its signal is connected once and the text typed
// last time has to be cleared. The entered name arrives in OnReturnText.
void CKXGroupSelectDlg::Slot_OnAddNewGroup()
{
    if (!m_pCreateGroup) {
        m_pCreateGroup = new CKxFaceCreategroupDlg(
            kxexpressions::text("IDS_ADD_NEW_GROUP"), kxexpressions::text("IDS_GROUP_NAME"), this);
        connect(m_pCreateGroup, &CKxFaceCreategroupDlg::eventReturnText, this,
            &CKXGroupSelectDlg::OnReturnText);
    }
    m_pCreateGroup->ClearText();
    m_pCreateGroup->show();
}

// Turns the typed name into a folder directly below the root. Separators and the two dot names are
// refused before a path is built, since they would lead elsewhere; the list and the picker hear of
// the group only once its folder exists.
void CKXGroupSelectDlg::OnReturnText(const QString &strText)
{
    const QString root = getCustomExpressionRoot();
    // An empty name names the root itself, which exists.
    const bool separated = strText.contains(QLatin1Char('/')) || strText.contains(QLatin1Char('\\'))
        || strText == QLatin1String(".") || strText == QLatin1String("..");
    if (separated || root.isEmpty()) {
        KxClient::showNotice(kxexpressions::text("IDS_GROUP_NAME_ERROR"));
        return;
    }
    const QString path = strText.isEmpty() ? root : root + QLatin1Char('/') + strText;
    // exists() follows symbolic links and is false for one whose target is gone, so the link
    // itself is tested too; the name is taken in that case as well.
    if (QFileInfo::exists(path) || QFileInfo(path).isSymLink()) {
        KxClient::showNotice(kxexpressions::text("IDS_NEW_CONTACTS_GROUP_ERROR"));
        return;
    }
    // mkdir creates a single level, so it also fails when the root folder is missing.
    if (!QDir().mkdir(path)) {
        qCWarning(lcKxInput) << "group chooser: cannot create" << path;
        KxClient::showNotice(kxexpressions::text("IDS_GROUP_NAME_ERROR"));
        return;
    }
    m_pGroupBox->addItem(strText);
    m_pGroupBox->setCurrentIndex(m_pGroupBox->count() - 1);
    // Sent before the user confirms, because the picker finds a group's page by its folder when
    // the copied picture is reported; the page has to exist by then.
    emit eventNewCustomExpression(strText);
    updateNewGroupButton();
}
