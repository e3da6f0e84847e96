// The chat window: pictures chosen or captured into the input, and drops.
#include "chat/CChatDialog.h"

#include "chat/ChatDialogShared.h"
#include "chat/ChatDrops.h"
#include "chat/ChatSendLog.h"
#include "controls/CKxMenu.h"
#include "controls/CKxPushButton.h"
#include "foundation/CKxMessageBox.h"
#include "foundation/Localizer.h"
#include "foundation/NativeFileDialogs.h"
#include "input/CKXChatEdit.h"
#include "models/hub/CIMModels.h"
#include "runtime/CSettingItem.h"
#include "runtime/CUserSettings.h"
#include "runtime/logwindow/CKxLogUtil.h"
#include "store/CUserAccount.h"

#include <QAction>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QImage>
#include <QMimeData>
#include <QRect>
#include <QToolTip>

namespace {

CUserSettings *userSettings()
{
    CUserAccount *user = CIMModels::GetInstance()->getUserAccount();
    return user ? user->getUserSettings() : nullptr;
}

} // namespace

// Works on a copy, so m_strImagePath keeps its own separators while dropFromView compares against
// forward slashes.
QString CChatDialog::imageFolder() const
{
    QString folder = m_strImagePath;
    folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return folder;
}

void CChatDialog::SLOT_ImageBtnClick()
{
    if (!m_pEdit || !sendingOnline())
        return;
    QStringList files;
    // A description and its patterns, each ended by a zero character, the list by an empty one.
    static const char kFilter[] = "Image Files(*.png;*.jpg;*.jpeg;*.gif;*.bmp;*.tif;*.tiff;*.ico)\0"
                                  "*.png;*.jpg;*.jpeg;*.gif;*.bmp;*.tif;*.tiff;*.ico\0\0";
    if (!OpenFilesDialog(files, this, QString(), QString(),
            QString::fromLatin1(kFilter, int(sizeof(kFilter)) - 1)))
        return;
    // All or nothing: one file that is no picture refuses the whole choice.
    for (const QString &file : qAsConst(files)) {
        // The file is really decoded, so its extension does not decide: a text file renamed to
        // .png gives a null image with width and height 0 and is refused. This loop finishes
        // before the first insertion.
        const QImage image(file);
        if (image.width() <= 0 || image.height() <= 0) {
            qCInfo(lcKxChatSend) << "a chosen file is no picture:" << file;
            showChatBox("IDS_INVALID_PIC_FORMAT");
            return;
        }
    }
    for (const QString &file : qAsConst(files))
        m_pEdit->InsertImage(file, 0, 0, true, -1);
    m_pEdit->setFocus();
}

void CChatDialog::SLOT_ScreenCaptureMenuBtnClick()
{
    CUserSettings *settings = userSettings();
    // The text is put together at each opening, so a changed shortcut shows up the next time.
    // Without settings or a shortcut item, nothing follows the space.
    if (m_pCaptureAction) {
        CSettingItem *hotKey = settings ? settings->getShortcutItem(3) : nullptr;
        m_pCaptureAction->setText(chatwin::ids("IDS_CHAT_DIALOG_SCREENCAPTURE_TOOLTIP")
            + QLatin1Char(' ') + (hotKey ? hotKey->getValue() : QString()));
    }
    // The tick is taken from the stored setting each time; without settings it is cleared.
    if (m_pCaptureHideAction)
        m_pCaptureHideAction->setChecked(settings && settings->isHideDialogWhenCapture());
    if (!m_pCaptureMenu || !m_pCaptureMenuBtn)
        return;
    // 6 pixels below the arrow, not scaled.
    m_pCaptureMenu->move(
        m_pCaptureMenuBtn->mapToGlobal(QPoint(0, m_pCaptureMenuBtn->height())) + QPoint(0, 6));
    m_pCaptureMenu->show();
}

void CChatDialog::SLOT_DialogScreenCaptureHideAction()
{
    CUserSettings *settings = userSettings();
    // SLOT_ScreenCaptureBtnClick reads this setting at the start of each capture, so the choice
    // takes effect with the next one.
    if (settings && m_pCaptureHideAction)
        settings->setHideDialogWhenCapture(m_pCaptureHideAction->isChecked());
}

void CChatDialog::dragEnterEvent(QDragEnterEvent *event)
{
    if (CKxLogUtil::m_bLogOpen)
        qCInfo(lcKxChatSend) << "chatdialog dragEnterEvent!";
    const QMimeData *data = event->mimeData();
    // Qt delivers a drop only where the drag was accepted, so data with neither URLs nor an image
    // does not get as far as dropEvent.
    if (data && (data->hasUrls() || data->hasImage())) {
        event->acceptProposedAction();
        if (CKxLogUtil::m_bLogOpen)
            qCInfo(lcKxChatSend) << "chatdialog acceptProposedAction!";
    }
}

void CChatDialog::dropEvent(QDropEvent *event)
{
    if (!m_pEdit || !event->mimeData())
        return;
    // Qt gives a source only for drags that began in this application. The view is tested first
    // because its drags can carry URLs too and would otherwise be treated as files to send.
    if (event->source() && event->source()->inherits("CKXWebView"))
        dropFromView(event);
    else if (event->mimeData()->hasUrls())
        dropFromElsewhere(event);
}

void CChatDialog::dropFromView(QDropEvent *event)
{
    // The event's position is relative to this window and the input has its own origin, so both
    // are mapped to the screen. An input at (100, 400) of 300 by 80 pixels takes drops from x 100
    // to 399 and y 400 to 479; others are ignored.
    const QRect input(m_pEdit->mapToGlobal(QPoint(0, 0)), m_pEdit->size());
    if (!input.contains(mapToGlobal(event->pos())))
        return;
    for (const QUrl &url : event->mimeData()->urls()) {
        // An empty result skips just this URL; the remaining ones are still tried.
        const QString picture = ChatDrops::viewDropPicture(url, imageFolder());
        if (!picture.isEmpty())
            m_pEdit->InsertImage(picture, 0, 0, true, -1);
    }
    m_pEdit->setFocus();
}

void CChatDialog::dropFromElsewhere(QDropEvent *event)
{
    // The image wins when the data holds both an image and URLs: it goes into the input and no
    // file transfer starts.
    if (event->mimeData()->hasImage()) {
        m_pEdit->InsertMimeData(event->mimeData());
        return;
    }
    const ChatDrops::FileList list = ChatDrops::droppedFiles(event->mimeData()->urls());
    // Too many entries refuse the whole drop, with a hint at the drop position, so no part of the
    // list is sent.
    if (list.tooMany) {
        QToolTip::showText(
            mapToGlobal(event->pos()), chatwin::ids("IDS_CHAT_DIALOG_DROP_FILE_DIR_ERROR"), this);
        return;
    }
    // dropFiles picks the route by chat type, and the file right is checked on that way, not here.
    if (!list.files.isEmpty())
        dropFiles(list.files);
}
