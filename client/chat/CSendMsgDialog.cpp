/*
 * Builds the notice window and runs its send step on the text and targets gathered in its widgets.
 * The mode decides the top row: modes 0 and 1 have a target button and field, mode 2 starts with
 * the subject. The font and emotion toolbars are shared instances that the dialog borrows, so it
 * points them at itself on each opening and lets go of the emotion toolbar on destruction.
 * Pictures reach the content editor from a file, a screen capture or the emotion toolbar. Sending
 * checks targets, subject and content in that order, and only a send that passes replaces the
 * remembered targets and run texts.
 */
#include "chat/CSendMsgDialog.h"

#include "chat/ChatCapture.h"
#include "chat/ChatDialogShared.h"
#include "controls/CKxLabel.h"
#include "controls/CKxPushButton.h"
#include "controls/CKxPushButtonEx.h"
#include "dialogs/CNewGroupDialog.h"
#include "foundation/CKxLineEdit.h"
#include "foundation/CKxMessageBox.h"
#include "foundation/CSkinStyle.h"
#include "foundation/CUIControls.h"
#include "foundation/CUIPushButton.h"
#include "foundation/NativeFileDialogs.h"
#include "input/CKXChatEdit.h"
#include "input/CKXEmotionToolbar.h"
#include "input/CKXTextToolbar.h"
#include "runtime/CUserSettings.h"
#include "session/messages/CMessageObj.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QImage>
#include <QMimeData>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QToolTip>
#include <QVBoxLayout>

using chatwin::ids;
using chatwin::px;
using chatwin::skin;

namespace {

const char kBorderSheet[] = "border-width: 1px; border-style: solid; border-radius: 2px; "
                            "border-color: rgb(255, 255, 255);";

int skinFontSize()
{
    return KxClient::skinStyle()->getFontSize();
}

QString lineEditSheet()
{
    return QStringLiteral("QLineEdit {font-size:%1px; font-family:%2;}")
        .arg(QString::number(skinFontSize()), CSkinStyle::getFontName());
}

// Makes one heap-allocated run, which the caller must delete. The point size is cut to a whole
// number, so 10.5 becomes 10, and a format without a size gives 0.
CMessageTextObj *runOf(const QString &text, const QTextCharFormat &format)
{
    auto *run = new CMessageTextObj;
    run->setText(text.toStdString());
    run->setFontName(format.fontFamily().toStdString());
    run->setFontSize(unsigned(format.fontPointSize()));
    // An unset weight is the normal 50.
    const int weight = format.hasProperty(QTextFormat::FontWeight) ? format.fontWeight() : 50;
    // Only the exact weight 75 counts as bold; a demi-bold 63 is stored as not bold.
    run->setBold(weight == 75 ? 1 : 0);
    run->setItalic(format.fontItalic() ? 1 : 0);
    run->setUnderline(format.fontUnderline() ? 1 : 0);
    run->setStrikeout(format.fontStrikeOut() ? 1 : 0);
    return run;
}

} // namespace

CSendMsgDialog::CSendMsgDialog(
    CMainDialog *opener, int mode, const QStringList &targets, const QString &text, QWidget *parent)
    : CKxGeneralDialog(
        KX_SYSTEM_BUTTON_MINIMIZE | KX_SYSTEM_BUTTON_MAXIMIZE | KX_SYSTEM_BUTTON_CLOSE, parent,
        px(587), px(552), QString(), true, px(110), px(38), 0, true)
    , m_pOpener(opener)
    , m_nMode(mode)
    , m_strText(text)
    , m_listTargets(targets)
{
    // The smallest size equals the starting size, so the window can only grow. With a UI factor of
    // 1.5 it is 880 by 828, as 880.5 is truncated.
    setMinimumSize(px(587), px(552));
    SetTitle(ids("IDS_SENDMSG_DIALOG_TITLE"));
    setWindowTitle(ids("IDS_SENDMSG_DIALOG_TITLE"));
    // Closing frees the object, so it has to be created with new, and a plain pointer to it is
    // invalid after the close.
    setAttribute(Qt::WA_DeleteOnClose, true);

    auto *grid = new QGridLayout;
    grid->setContentsMargins(px(10), 0, px(10), px(8));
    grid->setSpacing(px(6));
    // In mode 2 this block is skipped and both m_pTargetButton and m_pTargetEdit stay null. Code
    // that touches them must test the pointer or the mode first.
    if (m_nMode == 0 || m_nMode == 1) {
        m_pTargetButton = new CKxPushButtonEx;
        for (VL_BTN_STATE state : { VL_BTN_NORMAL, VL_BTN_HOVER, VL_BTN_PRESSED, VL_BTN_DISABLED })
            m_pTargetButton->SetTextColorAndSize(
                state, QStringLiteral("rgb(255,255,255)"), skinFontSize(), false);
        m_pTargetButton->setText(ids("IDS_SENDMSG_DIALOG_TARGET"));
        // Without a border at rest the button is the band behind it.
        m_pTargetButton->SetOtherSheet(
            VL_BTN_NORMAL, QStringLiteral("border: none; background-color: rgba(255,255,255,0);"));
        m_pTargetButton->SetOtherSheet(VL_BTN_HOVER, QLatin1String(kBorderSheet));
        m_pTargetButton->SetOtherSheet(VL_BTN_PRESSED, QLatin1String(kBorderSheet));
        const auto icon = [](const char *file) {
            return QIcon(skin(QString::fromLatin1(file), ":/NotifyDialog"));
        };
        m_pTargetButton->SetButtonIcon(VL_BTN_NORMAL, icon("/NotifyDialog/AccountLogo_Normal.png"));
        m_pTargetButton->SetButtonIcon(VL_BTN_HOVER, icon("/NotifyDialog/AccountLogo_Over.png"));
        m_pTargetButton->SetButtonIcon(VL_BTN_PRESSED, icon("/NotifyDialog/AccountLogo_Down.png"));
        m_pTargetButton->setFixedSize(px(90), px(30));
        m_pTargetButton->setIconSize(QSize(px(23), px(23)));
        connect(
            m_pTargetButton, &QPushButton::clicked, this, &CSendMsgDialog::SLOT_AccountBtnClick);
        // With fixed targets the button is only a caption. Being disabled it emits no clicked
        // signal, so the user cannot open the picker, and it keeps a border and the pressed
        // picture in its disabled state.
        if (m_nMode == 1) {
            m_pTargetButton->setEnabled(false);
            m_pTargetButton->SetOtherSheet(VL_BTN_NORMAL, QLatin1String(kBorderSheet));
            m_pTargetButton->SetOtherSheet(VL_BTN_DISABLED, QLatin1String(kBorderSheet));
            m_pTargetButton->SetButtonIcon(
                VL_BTN_DISABLED, icon("/NotifyDialog/AccountLogo_Down.png"));
        }
        m_pTargetButton->setFlat(true);
        m_pTargetButton->ReloadButtonIcon();

        m_pTargetEdit = new CKxLineEdit;
        m_pTargetEdit->setStyleSheet(lineEditSheet());
        // Mode 0 shows the ids themselves, each followed by a semicolon: "17" and "42" become
        // "17;42;". SLOT_AccountBtnClick and SLOT_SendBtnClick split this text again, so the field
        // is the list of record in mode 0. In mode 1 the field only shows a text, and the targets
        // stay in m_listTargets.
        QString shown;
        if (m_nMode == 0)
            for (const QString &id : m_listTargets)
                shown += id + QLatin1Char(';');
        else
            shown = m_strText;
        m_pTargetEdit->setText(shown);
        // The user cannot type ids. In mode 0 they change through the picker, whose slot writes
        // them back in the same semicolon form.
        m_pTargetEdit->setReadOnly(true);
        m_pTargetEdit->setFixedHeight(px(30));
        m_pTargetEdit->setFrame(false);
    }
    m_pSubjectLabel = new CKxLabel(ids("IDS_SENDMSG_DIALOG_SUBJECT"));
    m_pSubjectLabel->setStyleSheet(
        QStringLiteral("QLabel { background-color : rgba(0,0,0, 0); color : rgb(255,255,255); "
                       "font-size:%1px; font-family:%2;}")
            .arg(QString::number(skinFontSize()), CSkinStyle::getFontName()));
    m_pSubjectLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_pSubjectEdit = new CKxLineEdit;
    m_pSubjectEdit->setFixedHeight(px(30));
    m_pSubjectEdit->setStyleSheet(lineEditSheet());
    m_pSubjectEdit->setFrame(false);
    m_pSubjectEdit->setFocus();
    // The button pointer stands for the mode here: without a target row the subject moves up to
    // row 0, so no empty row is left.
    if (m_pTargetButton) {
        grid->addWidget(m_pTargetButton, 0, 0);
        grid->addWidget(m_pTargetEdit, 0, 1, 1, 7);
        grid->addWidget(m_pSubjectLabel, 1, 0);
        grid->addWidget(m_pSubjectEdit, 1, 1, 1, 7);
    } else {
        grid->addWidget(m_pSubjectLabel, 0, 0);
        grid->addWidget(m_pSubjectEdit, 0, 1, 1, 7);
    }

    m_pToolFrame = new QFrame;
    m_pToolFrame->setObjectName(QStringLiteral("sendmsgtoolframe"));
    m_pToolFrame->setFixedHeight(px(37));
    // The object name in the selector keeps the colour on this frame. A plain QFrame rule would
    // also reach child widgets derived from QFrame. The bottom frame has the same name, but each
    // sheet is set on its own frame, so they do not mix.
    m_pToolFrame->setStyleSheet(
        QStringLiteral("QFrame#%2 { background-color: %1; }")
            .arg(QStringLiteral("rgba(242,242,242,255)"), m_pToolFrame->objectName()));
    auto *tools = new QHBoxLayout(m_pToolFrame);
    tools->setContentsMargins(px(18), px(9), px(12), px(8));
    tools->setSpacing(px(13));
    // Derives the three pictures from one name, so "FontBtn" needs FontBtn_Normal.png,
    // FontBtn_Over.png and FontBtn_Down.png. The button is also appended to the row, so the order
    // of the calls below is the order on screen.
    const auto toolButton = [&](const QString &name, const char *tip) {
        auto *button = new CKxPushButton;
        button->SetButtonBGImage(
            VL_BTN_NORMAL, skin(QStringLiteral("/ChatDialog/%1_Normal.png").arg(name)), 0);
        button->SetButtonBGImage(
            VL_BTN_HOVER, skin(QStringLiteral("/ChatDialog/%1_Over.png").arg(name)), 0);
        button->SetButtonBGImage(
            VL_BTN_PRESSED, skin(QStringLiteral("/ChatDialog/%1_Down.png").arg(name)), 0);
        button->setToolTip(ids(tip));
        button->setFixedSize(px(21), px(18));
        button->SetStyleToControl();
        tools->addWidget(button);
        return button;
    };
    m_pFontButton = toolButton(QStringLiteral("FontBtn"), "IDS_CHAT_DIALOG_FONTSET_TOOLTIP");
    m_pExpressionButton
        = toolButton(QStringLiteral("Expression"), "IDS_CHAT_DIALOG_EMOTION_TOOLTIP");
    m_pImageButton = toolButton(QStringLiteral("ImageBtn"), "IDS_CHAT_DIALOG_IMAGE_TOOLTIP");
    m_pCaptureButton
        = toolButton(QStringLiteral("ScreenCaptureBtn"), "IDS_CHAT_DIALOG_SCREENCAPTURE_TOOLTIP");
    connect(m_pFontButton, &QPushButton::clicked, this, &CSendMsgDialog::SLOT_FontSetBtnClick);
    connect(
        m_pExpressionButton, &QPushButton::clicked, this, &CSendMsgDialog::SLOT_ExpressionBtnClick);
    connect(m_pImageButton, &QPushButton::clicked, this, &CSendMsgDialog::SLOT_ImageBtnClick);
    connect(
        m_pCaptureButton, &QPushButton::clicked, this, &CSendMsgDialog::SLOT_ScreenCaptureBtnClick);
    tools->addStretch();
    m_pReceiptCheck = new CUICheckBox(nullptr, QStringLiteral("#303030"), skinFontSize());
    m_pReceiptCheck->setText(ids("IDS_SENDMSG_DIALOG_RECEIPT"));
    tools->addWidget(m_pReceiptCheck);

    m_pContentEdit = new CKXChatEdit(false, QString(), nullptr);
    m_pContentEdit->installEventFilter(this);

    auto *bottom = new QFrame;
    bottom->setObjectName(QStringLiteral("sendmsgtoolframe"));
    bottom->setFixedHeight(px(38));
    bottom->setStyleSheet(QStringLiteral("QFrame#%1 { background-color: rgba(255,255,255,0); }")
                              .arg(bottom->objectName()));
    auto *buttons = new QHBoxLayout(bottom);
    buttons->setContentsMargins(0, px(6), px(13), px(8));
    buttons->setSpacing(0);
    buttons->addStretch();
    m_pCloseBtn = new CUIPushButton(nullptr, 0, px(14), QRect(4, 4, 4, 4));
    m_pCloseBtn->setFixedSize(px(60), px(24));
    m_pCloseBtn->setText(ids("IDS_CHAT_DIALOG_SEND_CLOSE", QStringLiteral("Close")));
    m_pSendButton = new CUIPushButton(nullptr, 0, px(14), QRect(4, 4, 4, 4));
    m_pSendButton->setFixedSize(px(60), px(24));
    m_pSendButton->setText(ids("IDS_CHAT_DIALOG_SEND_SEND", QStringLiteral("Send")));
    buttons->addWidget(m_pCloseBtn);
    buttons->addSpacing(px(5));
    buttons->addWidget(m_pSendButton);
    connect(m_pCloseBtn, &QPushButton::clicked, this, &CSendMsgDialog::SLOT_CloseBtnClick);
    connect(m_pSendButton, &QPushButton::clicked, this, &CSendMsgDialog::SLOT_SendBtnClick);
    // The frame's close button is sent through the same slot as the bottom one, so both run the
    // same code. The disconnect has to come before the connect, or it could drop the new
    // connection too.
    DisconnectCloseButton();
    if (m_pCloseButton)
        connect(m_pCloseButton, &QPushButton::clicked, this, &CSendMsgDialog::SLOT_CloseBtnClick);

    // The tool frame and the bottom frame have fixed heights, so extra height of the window goes
    // to the content editor between them.
    auto *content = new QVBoxLayout;
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(0);
    content->addLayout(grid);
    content->addWidget(m_pToolFrame);
    content->addWidget(m_pContentEdit);
    content->addWidget(bottom);
    SetContentLayout(content, true, true);

    m_pTextToolbar = CKXTextToolbar::GetInstance();
    m_pEmotionToolbar = CKXEmotionToolbar::GetInstance();
    CUserAccount *user = chatwin::signedInAccount();
    m_strImagePath = (user ? user->getUserSettings()->getLocalSavePath() : QString())
        + QStringLiteral("/images");
}

// The emotion toolbar can outlive this dialog and would go on calling a destroyed listener, so the
// listener is cleared. The stored pointer is compared with the current instance before it is used,
// because it may be stale if that instance has changed.
CSendMsgDialog::~CSendMsgDialog()
{
    if (m_pEmotionToolbar && CKXEmotionToolbar::GetInstance() == m_pEmotionToolbar)
        m_pEmotionToolbar->SetListener(nullptr);
}

// Null until a send has passed its checks.
CKxMessageBoxEx *CSendMsgDialog::noticeBox() const
{
    return m_pNoticeBox.data();
}

// Opens the picker with the present ids already chosen and returns at once; the new choice arrives
// later in SLOT_SelectedMember. Needs m_pTargetEdit, which holds because only an enabled target
// button leads here. Splitting "17;42;" gives a last empty part, which is dropped.
void CSendMsgDialog::SLOT_AccountBtnClick()
{
    auto *picker = new CNewGroupDialog(this, 2, true, QString());
    connect(picker, &CNewGroupDialog::selectedMember, this, &CSendMsgDialog::SLOT_SelectedMember);
    QVector<QString> chosen;
    for (const QString &id : m_pTargetEdit->text().split(QLatin1Char(';')))
        if (!id.isEmpty())
            chosen << id;
    picker->SetSelectedMembers(chosen, true);
    picker->setWindowModality(Qt::WindowModal);
    picker->show();
}

// Replaces the whole field rather than adding to it. An empty choice leaves an empty text, which
// the send step then refuses. The test covers mode 2, which has no field.
void CSendMsgDialog::SLOT_SelectedMember(QVector<QString> listJID)
{
    QString text;
    for (const QString &id : listJID)
        text += id + QLatin1Char(';');
    if (m_pTargetEdit)
        m_pTargetEdit->setText(text);
}

void CSendMsgDialog::SLOT_ExpressionBtnClick()
{
    if (!m_pEmotionToolbar)
        return;
    // The toolbar is shared, so another window may have been its listener since the last opening.
    // Setting it each time brings the picked picture to this dialog's InsertEmotion or
    // InsertExpression.
    m_pEmotionToolbar->SetListener(this);
    // The popup points at the middle of the button's lower edge: for a button of 21 by 18 that is
    // (10, 18) inside the button, turned into screen coordinates.
    const QPoint point = m_pExpressionButton->mapToGlobal(
        QPoint(m_pExpressionButton->width() / 2, m_pExpressionButton->height()));
    m_pEmotionToolbar->SetArrowDirect(POPUP_ARROW_TOP);
    m_pEmotionToolbar->SetArrowOffset(-3);
    m_pEmotionToolbar->ShowPopup(false, QPointF(point));
}

// Places the shared toolbar right above the tool frame and as wide as it. With the frame's top at
// y 200 and a toolbar height of 30 it lands at y 170. The target is set on each opening because
// the instance is shared.
void CSendMsgDialog::SLOT_FontSetBtnClick()
{
    if (!m_pTextToolbar)
        return;
    m_pTextToolbar->SetTarget(m_pContentEdit);
    m_pTextToolbar->setFixedWidth(m_pToolFrame->width());
    const QPoint top = m_pToolFrame->mapToGlobal(QPoint(0, 0));
    m_pTextToolbar->move(top.x(), top.y() - m_pTextToolbar->height());
    m_pTextToolbar->ShowToolbar(true);
}

void CSendMsgDialog::SLOT_ImageBtnClick()
{
    QString path;
    static const char kFilter[] = "Image Files(*.png;*.jpg;*.jpeg;*.gif;*.bmp;*.tif;*.tiff;*.ico)\0"
                                  "*.png;*.jpg;*.jpeg;*.gif;*.bmp;*.tif;*.tiff;*.ico\0\0";
    // The filter holds null characters between its parts, so its length is passed explicitly;
    // without it the conversion would stop at the first one. The 1 taken off is the terminator
    // that the literal adds by itself.
    if (!OpenFileDialog(path, this, QString(), QString(),
            QString::fromLatin1(kFilter, int(sizeof(kFilter)) - 1)))
        return;
    // The file is loaded only to test it: one that cannot be decoded gives an image of 0 by 0 and
    // is refused. The editor gets the path, not this image.
    const QImage image(path);
    if (image.width() <= 0 || image.height() <= 0) {
        ShowMessageBox(ids("IDS_SEND_NOFITY_DIALOG_TITLE"), ids("IDS_INVALID_PIC_FORMAT"), nullptr,
            0, 0, px(344), px(178));
        return;
    }
    m_pContentEdit->InsertImage(path, 0, 0, true, -1);
    m_pContentEdit->setFocus();
}

void CSendMsgDialog::SLOT_ScreenCaptureBtnClick()
{
    // The picture travels over the clipboard. Going on after a cancelled capture would insert
    // whatever the clipboard held before.
    if (KxChat::runScreenCapture(this) != 1)
        return;
    if (const QMimeData *mime = QApplication::clipboard()->mimeData()) {
        m_pContentEdit->InsertMimeData(mime);
        m_pContentEdit->setFocus();
    }
}

void CSendMsgDialog::SLOT_CloseBtnClick()
{
    close();
}

// Called by the emotion toolbar as its listener. The popup is closed first, then the editor takes
// the focus so that typing can go on after the picture.
void CSendMsgDialog::InsertEmotion(const QString &url)
{
    if (m_pEmotionToolbar)
        m_pEmotionToolbar->close();
    m_pContentEdit->InsertImage(url, px(24), px(24), false, -1);
    m_pContentEdit->setFocus();
}

void CSendMsgDialog::InsertExpression(const QString &url)
{
    if (m_pEmotionToolbar)
        m_pEmotionToolbar->close();
    m_pContentEdit->InsertImage(url, 0, 0, false, -1);
    m_pContentEdit->setFocus();
}

void CSendMsgDialog::SetEmotionButtonChecked(bool checked)
{
    m_pExpressionButton->setChecked(checked);
}

// Only records and shows the reason, at the field's top left corner; it does not stop the send, so
// each caller returns right after it.
void CSendMsgDialog::refuse(QWidget *field, const QString &text)
{
    m_lastRefusal = text;
    QToolTip::showText(field->mapToGlobal(QPoint(0, 0)), text, field);
}

// Paragraphs "ab", "" and "cd" give two runs, "ab" with two line breaks after it and "cd", and the
// result is 4. The count is in UTF-16 units, so an emoji outside the basic plane counts as two.
int CSendMsgDialog::BuildTextRuns(
    QTextDocument *document, const QTextCharFormat &format, QList<CMessageTextObj *> &runs)
{
    int total = 0;
    QString pending;
    // The blocks' lines exist once the document is laid out.
    document->documentLayout()->documentSize();
    const QTextBlock last = document->lastBlock();
    for (QTextBlock block = document->begin(); block != document->end(); block = block.next()) {
        // A block without a laid-out line adds neither text nor a line break, since this also
        // jumps over the step that adds the break.
        if (!block.isValid() || !block.layout() || block.layout()->lineCount() == 0)
            continue;
        // A fragment is a stretch of equal formatting, so a paragraph with one bold word in the
        // middle becomes three runs.
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid() || fragment.charFormat().isImageFormat())
                continue;
            const QString text = fragment.text();
            if (text.isEmpty())
                continue;
            runs << runOf(text, format);
            total += text.length();
        }
        if (block != last)
            pending += QStringLiteral("\r\n");
        if (!runs.isEmpty() && !pending.isEmpty()) {
            CMessageTextObj *recent = runs.last();
            recent->setText(recent->getText() + pending.toStdString());
            pending.clear();
        }
    }
    // Breaks are left over only when no block gave any text. Two empty paragraphs end as one run
    // holding a single line break, with a total of 0.
    if (!pending.isEmpty())
        runs << runOf(pending, format);
    return total;
}

// The first failed check ends the step and leaves the content untouched. The last refusal is
// cleared at the start, so it describes this attempt, while the targets and run texts of an
// earlier passed send survive a refusal.
void CSendMsgDialog::SLOT_SendBtnClick()
{
    m_lastRefusal.clear();
    QStringList split;
    if (m_nMode == 0) {
        split = m_pTargetEdit->text().split(QLatin1Char(';'));
        // Splitting an empty text gives one empty part, not an empty list, so that case is tested
        // as well.
        if (split.isEmpty() || (split.size() == 1 && split.first().isEmpty())) {
            refuse(m_pTargetEdit, ids("IDS_SEND_NOFITY_DIALOG_TARGET_BLANK"));
            return;
        }
    } else if (m_nMode == 1 && m_listTargets.isEmpty()) {
        refuse(m_pTargetEdit, ids("IDS_SEND_NOFITY_DIALOG_TARGET_NO_MEMBER"));
        return;
    }
    if (m_pSubjectEdit->text().isEmpty()) {
        refuse(m_pSubjectEdit, ids("IDS_SEND_NOFITY_DIALOG_SUBJECT_BLANK"));
        return;
    }
    const QTextCharFormat format
        = m_pTextToolbar ? m_pTextToolbar->GetCharFormat() : QTextCharFormat();
    // Blank means no characters at all: a single space or a lone picture already counts as
    // content.
    if (m_pContentEdit->document()->isEmpty()) {
        refuse(m_pContentEdit, ids("IDS_SEND_MESSAGE_CONTENT_BLANK"));
        return;
    }
    QList<CMessageTextObj *> runs;
    const int total = BuildTextRuns(m_pContentEdit->document(), format, runs);
    QStringList texts;
    // The texts are copied out before the runs are deleted, and the deletion comes before the
    // length check so that a refusal does not leak them.
    for (CMessageTextObj *run : qAsConst(runs))
        texts << QString::fromStdString(run->getText());
    qDeleteAll(runs);
    // Exactly 3000 passes and 3001 is refused.
    if (total > MaxContentCharacters) {
        refuse(m_pContentEdit, ids("IDS_SEND_MESSAGE_CONTENT_LONG_TEXT").arg(MaxContentCharacters));
        return;
    }
    // In mode 0 "17;42;" was split into "17", "42" and an empty part; the pattern needs at least
    // one character, so two targets remain.
    if (m_nMode == 1)
        m_lastTargets = m_listTargets;
    else if (m_nMode == 0)
        // The field ends every id with ";": the empty part after it names nobody.
        m_lastTargets = split.filter(QRegularExpression(QStringLiteral(".")));
    else
        m_lastTargets = QStringList { m_strText };
    m_lastRunTexts = texts;
    // No service carries notices: saying "sent" would report a failure as success. The user is
    // told, and keeps what was written.
    m_pNoticeBox = new CKxMessageBoxEx(ids("IDS_SEND_NOFITY_DIALOG_TITLE"),
        ids("IDS_SEND_NOFITY_DIALOG_NOT_SENT"), this, 0, 0, px(344), px(178), true);
    // Set before the box is shown, since a change on a visible window takes no effect until it is
    // shown again. It blocks this dialog, so a second send has to wait until the box is closed.
    m_pNoticeBox->setWindowModality(Qt::WindowModal);
    m_pNoticeBox->ShowBox();
}
