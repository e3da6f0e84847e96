/*
 * Builds the client's framed dialog: system buttons in the title bar, and either a self-painted
 * frame with header, content and footer bands or a plain background. The constructor fixes the
 * kind of frame. For the painted kind, CalcBorderRects turns the window size, band heights and
 * maximised flag into rectangles that paintEvent later only reads, so a change to one of these has
 * to be followed by a new calculation. Button clicks run through stored connections that can be
 * cut and restored one button at a time. Resize, move and native window events keep the window id,
 * the saved position and the time of last user activity current.
 */
#include "foundation/CKxGeneralDialog.h"

#include "controls/CKXFrame.h"
#include "controls/CKxControls.h"
#include "controls/CKxLabel.h"
#include "controls/CKxPushButton.h"
#include "foundation/CSkinStyle.h"
#include "foundation/CUIEventInstance.h"
#include "foundation/ClientGlobals.h"
#include "foundation/ClientServices.h"
#include "foundation/Localizer.h"
#include "foundation/MainWindowLink.h"
#include "models/hub/CIMModels.h"
#include "platform/KxPlatform.h"
#include "runtime/CUserSettings.h"
#include "store/CUserAccount.h"

#include <QBoxLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QWindow>

namespace {

const QString kBaseDialog = QStringLiteral(":/BaseDialog");

QString baseDialogImage(const char *file)
{
    return KxClient::skinPath(kBaseDialog, QString::fromLatin1(file));
}

QString translated(const char *key)
{
    return Localizer::GetInstance()->Translate(QString::fromLatin1(key));
}

// Clearing the list matters as much as disconnecting: the Connect methods take a list that is not
// empty as already connected and return.
void disconnectAll(std::vector<QMetaObject::Connection> &connections)
{
    for (const QMetaObject::Connection &c : connections)
        QObject::disconnect(c);
    connections.clear();
}

} // namespace

// Without a title bar the buttons mask is not looked at and no system button is made. Where a
// title exists, the mask bits are tested one by one, and the order of the blocks is the order in
// the layout: pin, minimise, maximise, close.
CKxGeneralDialog::CKxGeneralDialog(int buttons, QWidget *parent, int width, int height,
    const QString &background, bool paintedFrame, int headerHeight, int footerHeight,
    int alternativeButtonImages, bool showTitle)
    : CKxDialog(parent, width, height, showTitle)
{
    using KxClient::scaled;
    SetTitleFormat(
        QStringLiteral("#FFFFFF"), KxClient::skinStyle()->getFontName(), scaled(14), false);
    // Has to be set before the first CreateSystemButton call, which picks its pictures by this
    // value.
    m_nAltButtonImages = alternativeButtonImages;
    SetTitleBarHeight(scaled(30));

    if (m_bHasTitle) {
        m_pLogoLabel->setFixedSize(scaled(21), scaled(20));
        m_pLogoLabel->setScaledContents(true);
        m_pLogoLabel->setPixmap(QPixmap(baseDialogImage("/BaseDialog/kxlogo.png")));
        QHBoxLayout *systemButtons = GetSystemBtnLayout();
        if (buttons & KX_SYSTEM_BUTTON_PIN) {
            m_pPinButton = CreateSystemButton(KX_SYSTEM_BUTTON_PIN, this);
            systemButtons->addWidget(m_pPinButton);
            ConnectPinButton();
        }
        if (buttons & KX_SYSTEM_BUTTON_MINIMIZE) {
            m_pMinButton = CreateSystemButton(KX_SYSTEM_BUTTON_MINIMIZE, this);
            systemButtons->addWidget(m_pMinButton);
            ConnectMinButton();
        }
        if (buttons & KX_SYSTEM_BUTTON_MAXIMIZE) {
            m_pMaxButton = CreateSystemButton(KX_SYSTEM_BUTTON_MAXIMIZE, this);
            systemButtons->addWidget(m_pMaxButton);
            SetResizeable(true);
            ConnectMaxButton();
        } else {
            // Without a maximise button a double click on the title must not maximise either, so
            // the frame's own handling is turned off along with resizing.
            m_pTitleFrame->SetDoubleClickFunction(false);
            SetResizeable(false);
        }
        if (buttons & KX_SYSTEM_BUTTON_CLOSE) {
            m_pCloseButton = CreateSystemButton(KX_SYSTEM_BUTTON_CLOSE, this);
            systemButtons->addWidget(m_pCloseButton);
            ConnectCloseButton();
        }
    }

    // Set before UpdateSkinColors, which returns at once while this flag is false and would leave
    // m_skinColor without the skin's colour.
    m_bPaintedFrame = paintedFrame;
    // The bands are painted over a body in the skin colour. With alpha 0 the header lets that
    // colour through unchanged, the content with 255 hides it, and the footer with 241 of 255 lets
    // about 5 percent of it through.
    m_headerColor = QColor(255, 255, 255, 0);
    m_contentColor = QColor(255, 255, 255, 255);
    m_footerColor = QColor(255, 255, 255, 241);

    if (m_bPaintedFrame) {
        UpdateSkinColors();
        // The difference of two scaled values, not scaled(4): rounding could make them differ, and
        // CalcBorderRects gets its inset from the same difference. The child widgets and the
        // painted body share this edge.
        const int margin = scaled(8) - scaled(4);
        m_pBackgroundLayout->setContentsMargins(margin, margin, margin, margin);
        m_bgPixmap = QPixmap(baseDialogImage("/BaseDialog/mainbackground.png"));
        m_nHeaderHeight = headerHeight;
        m_nFooterHeight = footerHeight;
        const int b = scaled(8);
        const int pw = m_bgPixmap.width();
        const int ph = m_bgPixmap.height();
        // Cuts the background picture into corners and edges, without its centre: top row, left
        // and right edge, bottom row. CalcBorderRects lists its targets in the same order, since
        // paintEvent pairs them by index. For a picture 100 wide and b = 8, the top edge is 84
        // wide and starts at x = 8.
        const QRect pieces[8] = { QRect(0, 0, b, b), QRect(b, 0, pw - 2 * b, b),
            QRect(pw - b, 0, b, b), QRect(0, b, b, ph - 2 * b), QRect(pw - b, b, b, ph - 2 * b),
            QRect(0, ph - b, b, b), QRect(b, ph - b, pw - 2 * b, b), QRect(pw - b, ph - b, b, b) };
        for (int i = 0; i < 8; ++i)
            m_borderSourceRects[i] = pieces[i];
        // Comes after the header and footer heights are stored, because the bands are calculated
        // from them.
        CalcBorderRects(this->width(), this->height());
    } else {
        if (background.isEmpty())
            SetDialogBackgroundColor(QStringLiteral("rgba(255,255,255,0)"));
        else
            SetDialogBackgroundImage(background, 4);
        setAllStyleSheet();
    }

    setAttribute(Qt::WA_AlwaysShowToolTips);
    // Paired with forgetListener in the destructor, so that the instance does not keep a pointer
    // to a deleted dialog.
    CUIEventInstance::GetInstance()->addListener(this);
    // CreateSystemButton sets no tooltips, so this call gives the buttons their first ones.
    RetranslateUi();
}

CKxGeneralDialog::~CKxGeneralDialog()
{
    // Leaves the listener list before sigDelete is sent. Receivers connected directly run while
    // the dialog is being destroyed: the parts of derived classes are already gone, so they should
    // use the sender as little more than an address.
    CUIEventInstance::forgetListener(this);
    emit sigDelete();
}

bool CKxGeneralDialog::IsTopMost()
{
    return m_bTopMost;
}

// slot_Close reads the flag at each click, so it can be changed while the dialog is open.
void CKxGeneralDialog::SetHideOnClose(bool hide)
{
    m_bHideOnClose = hide;
}

void CKxGeneralDialog::DisconnectPinButton()
{
    disconnectAll(m_pinConnections);
}

void CKxGeneralDialog::DisconnectMinButton()
{
    disconnectAll(m_minConnections);
}

// Also cuts the double click on the title frame, which shares this list, so the window cannot be
// toggled by that route while the button is disconnected.
void CKxGeneralDialog::DisconnectMaxButton()
{
    disconnectAll(m_maxConnections);
}

// Afterwards a click no longer reaches slot_Close, which leaves the button free for another
// handler until ConnectCloseButton is called.
void CKxGeneralDialog::DisconnectCloseButton()
{
    disconnectAll(m_closeConnections);
}

void CKxGeneralDialog::ConnectPinButton()
{
    // Does nothing for a missing button or one already connected. A second connection would run
    // slot_DialogPin twice for a click and so undo the pinning at once.
    if (!m_pPinButton || !m_pinConnections.empty())
        return;
    m_pinConnections.push_back(
        connect(m_pPinButton, &QAbstractButton::clicked, this, &CKxGeneralDialog::slot_DialogPin));
}

void CKxGeneralDialog::ConnectMinButton()
{
    if (!m_pMinButton || !m_minConnections.empty())
        return;
    m_minConnections.push_back(
        connect(m_pMinButton, &QAbstractButton::clicked, this, &QWidget::showMinimized));
}

// Stores the button, the title's double click and the drag signals of both frames in one list, so
// that they are connected and cut together. The title frame is used without a test of its own; the
// button, which is made only with a title, stands for it.
void CKxGeneralDialog::ConnectMaxButton()
{
    if (!m_pMaxButton || !m_maxConnections.empty())
        return;
    m_maxConnections.push_back(
        connect(m_pMaxButton, &QAbstractButton::clicked, this, &CKxGeneralDialog::slot_MaxRestore));
    m_maxConnections.push_back(connect(
        m_pTitleFrame, &CKXFrame::MouseDoubleClick, this, &CKxGeneralDialog::slot_MaxRestore));
    m_maxConnections.push_back(connect(m_pTitleFrame, &CKXFrame::RestoreWhenMaximizeMove, this,
        &CKxGeneralDialog::slot_MaxMoveRestore));
    m_maxConnections.push_back(connect(m_pContentFrame, &CKXFrame::RestoreWhenMaximizeMove, this,
        &CKxGeneralDialog::slot_MaxMoveRestore));
}

void CKxGeneralDialog::ConnectCloseButton()
{
    if (!m_pCloseButton || !m_closeConnections.empty())
        return;
    m_closeConnections.push_back(
        connect(m_pCloseButton, &QAbstractButton::clicked, this, &CKxGeneralDialog::slot_Close));
}

// Takes the skin colour for the painted body and chooses a title colour that can be read on it:
// white on a dark skin, dark grey on a light one. It has to be called again when the skin changes,
// since paintEvent uses the stored colour.
void CKxGeneralDialog::UpdateSkinColors()
{
    if (!m_bPaintedFrame)
        return;
    CSkinStyle *style = KxClient::skinStyle();
    m_skinColor = style->getSkinQColor();
    const QString title = CSkinStyle::isDarkColor(style->getSkinColor())
        ? QStringLiteral("#FFFFFF")
        : QStringLiteral("#303030");
    if (m_pTitleLabel)
        m_pTitleLabel->setStyleSheet(
            QStringLiteral("QLabel { color:%1;  font-size:%2px;  font-family:%3;}")
                .arg(title, QString::number(CKxControls::m_nFontSize), CKxControls::getFontName()));
    update();
}

// Changes the content band only; header and footer keep their colours. It paints at once through
// repaint(), where the other setters queue an update().
void CKxGeneralDialog::SetBackgroundColor(const QColor &color)
{
    if (!m_bPaintedFrame)
        return;
    m_contentColor = color;
    repaint();
}

// The height is used as given, without scaling, so the caller passes a value already scaled. The
// content band gives up or gains the difference. A height of 0 removes the header, and the content
// then gets rounded top corners itself.
void CKxGeneralDialog::SetHeaderHeight(int height)
{
    if (!m_bPaintedFrame)
        return;
    m_nHeaderHeight = height;
    CalcBorderRects(width(), this->height());
    update();
}

void CKxGeneralDialog::SetMaximizedMargins(bool maximized)
{
    if (m_bMaximizedMargins == maximized)
        return;
    // The flag is changed before CalcBorderRects runs, because that method chooses between the
    // framed and the edge-to-edge layout by it.
    m_bMaximizedMargins = maximized;
    const int margin = maximized ? 0 : KxClient::scaled(8) - KxClient::scaled(4);
    m_pBackgroundLayout->setContentsMargins(margin, margin, margin, margin);
    CalcBorderRects(width(), height());
    update();
}

// The argument says what the next click will do, not the present state: true for a normal window,
// whose button offers to maximise, and false for a maximised one.
void CKxGeneralDialog::UpdateMaxButton(bool showMaximize)
{
    if (!m_pMaxButton)
        return;
    if (showMaximize) {
        m_pMaxButton->setToolTip(translated("IDS_BTN_MAXIMIZE_TOOLTIP"));
        m_pMaxButton->SetButtonBGImage(VL_BTN_NORMAL,
            baseDialogImage(m_nAltButtonImages ? "/BaseDialog/maximumbutton2.png"
                                               : "/BaseDialog/maximumbutton.png"),
            0);
        m_pMaxButton->SetButtonBGImage(
            VL_BTN_HOVER, baseDialogImage("/BaseDialog/maximumbutton_mo.png"), 0);
    } else {
        m_pMaxButton->setToolTip(translated("IDS_BTN_RESTORE_TOOLTIP"));
        m_pMaxButton->SetButtonBGImage(VL_BTN_NORMAL,
            baseDialogImage(m_nAltButtonImages ? "/BaseDialog/restorebutton2.png"
                                               : "/BaseDialog/restorebutton.png"),
            0);
        m_pMaxButton->SetButtonBGImage(
            VL_BTN_HOVER, baseDialogImage("/BaseDialog/restorebutton_mo.png"), 0);
    }
    m_pMaxButton->SetStyleToControl();
}

// Makes a button with its pictures but neither places nor connects it; the constructor does both.
// The parent owns it. The alternative set differs in the normal picture only, the hover picture
// being shared.
CKxPushButton *CKxGeneralDialog::CreateSystemButton(int kind, QWidget *parent)
{
    auto *button = new CKxPushButton(parent);
    button->setFixedSize(KxClient::scaled(30), KxClient::scaled(30));
    const bool alt = m_nAltButtonImages != 0;
    const char *normal = nullptr;
    const char *hover = nullptr;
    switch (kind) {
    case KX_SYSTEM_BUTTON_MAXIMIZE:
        normal = alt ? "/BaseDialog/maximumbutton2.png" : "/BaseDialog/maximumbutton.png";
        hover = "/BaseDialog/maximumbutton_mo.png";
        break;
    case KX_SYSTEM_BUTTON_MINIMIZE:
        normal = alt ? "/BaseDialog/minimizebutton2.png" : "/BaseDialog/minimizebutton.png";
        hover = "/BaseDialog/minimizebutton_mo.png";
        break;
    case KX_SYSTEM_BUTTON_PIN:
        // A pin of its own: the close button's pictures would read as a second close.
        normal = alt ? "/BaseDialog/pinbutton2.png" : "/BaseDialog/pinbutton.png";
        hover = "/BaseDialog/pinbutton_mo.png";
        break;
    // Covers the close button and would give its pictures to any kind not listed above, so a new
    // kind needs a case of its own.
    default:
        normal = alt ? "/BaseDialog/closebutton2.png" : "/BaseDialog/closebutton.png";
        hover = "/BaseDialog/closebutton_mo.png";
        break;
    }
    button->SetButtonBGImage(VL_BTN_NORMAL, baseDialogImage(normal), 0);
    button->SetButtonBGImage(VL_BTN_HOVER, baseDialogImage(hover), 0);
    button->SetStyleToControl();
    return button;
}

void CKxGeneralDialog::updatePinButton()
{
    if (!m_pPinButton)
        return;
    m_pPinButton->setToolTip(
        translated(m_bTopMost ? "IDS_BTN_NOTOPMOST_TOOLTIP" : "IDS_BTN_TOPMOST_TOOLTIP"));
    // Pinned, the pin shows its hover picture at rest too.
    const bool alt = m_nAltButtonImages != 0;
    // Being pinned goes before the choice of picture set: the alternative set counts only while
    // the dialog is not pinned.
    m_pPinButton->SetButtonBGImage(VL_BTN_NORMAL,
        baseDialogImage(m_bTopMost ? "/BaseDialog/pinbutton_mo.png"
                : alt              ? "/BaseDialog/pinbutton2.png"
                                   : "/BaseDialog/pinbutton.png"),
        0);
    m_pPinButton->SetStyleToControl();
}

// Sets the tooltips again in the current language. Each button is tested because the constructor
// makes only those asked for in its mask.
void CKxGeneralDialog::RetranslateUi()
{
    if (m_pPinButton)
        m_pPinButton->setToolTip(
            translated(m_bTopMost ? "IDS_BTN_NOTOPMOST_TOOLTIP" : "IDS_BTN_TOPMOST_TOOLTIP"));
    if (m_pMinButton)
        m_pMinButton->setToolTip(translated("IDS_BTN_MINIMIZE_TOOLTIP"));
    // Asks the window for its state instead of remembering the last UpdateMaxButton call, so the
    // text also fits a window maximised by other means than the button.
    if (m_pMaxButton)
        m_pMaxButton->setToolTip(translated(
            IsMaximizedWindow() ? "IDS_BTN_RESTORE_TOOLTIP" : "IDS_BTN_MAXIMIZE_TOOLTIP"));
    if (m_pCloseButton)
        m_pCloseButton->setToolTip(translated("IDS_BTN_CLOSE_TOOLTIP"));
}

// Lays out frame and bands for a window of w by h. With b = 8, r = 4, a window of 400 by 300,
// header 30 and footer 50, the inset m is 4. The header then starts at y = 4, the content at 34
// with height 300 - 8 - 30 - 50 = 212, and the footer at 34 + 212 = 246, so the bands meet without
// a gap. Heights are not clamped: a window too low for its header and footer gives the content a
// negative height.
void CKxGeneralDialog::CalcBorderRects(int w, int h)
{
    const int b = KxClient::scaled(8);
    const int r = KxClient::scaled(4);
    const int m = b - r;
    const int header = m_nHeaderHeight;
    const int footer = m_nFooterHeight;
    if (!m_bMaximizedMargins) {
        // The border pieces are b wide but the body starts at m, so they reach r pixels under it.
        // That lets the picture show through where the body's corners are rounded off.
        const QRect targets[8] = { QRect(0, 0, b, b), QRect(b, 0, w - 2 * b, b),
            QRect(w - b, 0, b, b), QRect(0, b, b, h - 2 * b), QRect(w - b, b, b, h - 2 * b),
            QRect(0, h - b, b, b), QRect(b, h - b, w - 2 * b, b), QRect(w - b, h - b, b, b) };
        for (int i = 0; i < 8; ++i)
            m_borderTargetRects[i] = targets[i];
        m_innerRect = QRect(m, m, w - 2 * m, h - 2 * m);
        m_headerRect = QRect(m, m, w - 2 * m, header);
        m_contentRect = QRect(m, m + header, w - 2 * m, h - 2 * m - header - footer);
        m_footerRect = QRect(m, h - m - footer, w - 2 * m, footer);
    } else {
        for (QRect &target : m_borderTargetRects)
            target = QRect();
        m_innerRect = QRect(0, 0, w, h);
        m_headerRect = QRect(0, 0, w, header);
        m_contentRect = QRect(0, header, w, h - header - footer);
        m_footerRect = QRect(0, h - footer, w, footer);
    }
}

// Draws a band with rounded corners and then squares those that touch a neighbour or the window
// edge. squareTopLeft counts only when squareTop is false, as squaring the whole top includes that
// corner.
void CKxGeneralDialog::fillBand(QPainter &painter, const QRect &band, const QColor &color,
    bool squareTop, bool squareBottom, bool squareTopLeft) const
{
    const int r = KxClient::scaled(4);
    painter.setBrush(color);
    painter.drawRoundedRect(band, r, r);
    // A squared corner: the strip along that edge cleared, then refilled with the body's colour
    // under the band's own, as the rectangle would have drawn it.
    const auto square = [&](const QRect &strip) {
        // Source mode replaces the pixels instead of blending. Without this, a half-transparent
        // band such as the footer would be laid twice over the strip and show there as a denser
        // line.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(strip, m_skinColor);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.fillRect(strip, color);
    };
    // Keeps the strip inside a band lower than the corner radius: for r = 4 and a height of 3 the
    // strip is 3 high.
    const int strip = qMin(r, band.height());
    if (squareTop)
        square(QRect(band.left(), band.top(), band.width(), strip));
    else if (squareTopLeft)
        square(QRect(band.left(), band.top(), qMin(r, band.width()), strip));
    // QRect::bottom() is the last row inside the band, hence the + 1. A band from y = 34 with
    // height 212 has bottom 245, so a strip of 4 starts at 242 and covers 242 to 245.
    if (squareBottom)
        square(QRect(band.left(), band.bottom() - strip + 1, band.width(), strip));
}

// Paints from back to front: border picture, body in the skin colour, then the bands over it. The
// order matters because the bands may be partly transparent and take their final look from the
// body below.
void CKxGeneralDialog::paintEvent(QPaintEvent *event)
{
    if (!m_bPaintedFrame) {
        CKxDialog::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.setPen(Qt::NoPen);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!m_bMaximizedMargins && !m_bgPixmap.isNull()) {
        for (int i = 0; i < 8; ++i)
            painter.drawPixmap(m_borderTargetRects[i], m_bgPixmap, m_borderSourceRects[i]);
    }
    const int r = KxClient::scaled(4);
    painter.setBrush(m_skinColor);
    painter.drawRoundedRect(m_innerRect, r, r);
    const bool header = m_nHeaderHeight > 0;
    const bool footer = m_nFooterHeight > 0;
    // Squared corners meet their neighbours without the antialiased seam.
    painter.setRenderHint(QPainter::Antialiasing, false);
    if (header)
        fillBand(painter, m_headerRect, m_headerColor, false, true, m_bMaximizedMargins);
    // Between a header and a footer the content has no outer corner, so a plain rectangle will do.
    // If one of them is missing, the content forms that end of the window: with a header only, its
    // top is squared and its bottom stays rounded.
    if (header && footer) {
        painter.fillRect(m_contentRect, m_contentColor);
    } else {
        painter.setRenderHint(QPainter::Antialiasing, true);
        fillBand(painter, m_contentRect, m_contentColor, header, footer, false);
        painter.setRenderHint(QPainter::Antialiasing, false);
    }
    if (footer)
        fillBand(painter, m_footerRect, m_footerColor, true, false, false);
}

void CKxGeneralDialog::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    // With m_bEscapeCloses off the key stops here: the base class does not see it, and the event
    // stays accepted, so it does not travel on to a parent.
    case Qt::Key_Escape:
        if (m_bEscapeCloses)
            CKxDialog::keyPressEvent(event);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // No default button answers Return.
        return;
    default:
        CKxDialog::keyPressEvent(event);
    }
}

// Records the id of the native window and starts watching its events. It uses internalWinId()
// because winId() would create a native window as a side effect. If there is none at the moment,
// the values recorded before stay.
void CKxGeneralDialog::adoptNativeWindow()
{
    if (!testAttribute(Qt::WA_WState_Created) || !internalWinId())
        return;
    SetWindowId(internalWinId());
    QWindow *window = windowHandle();
    // The id is stored at each call, but the filter is installed only when the QWindow object is a
    // different one from the last.
    if (window && window != m_pStampedWindow) {
        // Every key and mouse event of the window's widgets passes its native window first,
        // as every message of the window does on the system the client was written for.
        window->installEventFilter(this);
        m_pStampedWindow = window;
    }
}

void CKxGeneralDialog::resizeEvent(QResizeEvent *event)
{
    if (m_bPaintedFrame)
        CalcBorderRects(width(), height());
    // A recorded id of 0 means that no native window has been taken yet, so the first resize that
    // finds one does it. Later replacements are handled in event().
    if (GetWindowId() == 0)
        adoptNativeWindow();
    savePosition();
    CKxDialog::resizeEvent(event);
}

void CKxGeneralDialog::moveEvent(QMoveEvent *event)
{
    savePosition();
    CKxDialog::moveEvent(event);
}

bool CKxGeneralDialog::event(QEvent *event)
{
    // A native window made again (new window flags) replaces the one the queue knew.
    if (event->type() == QEvent::WinIdChange && GetWindowId() != 0)
        adoptNativeWindow();
    return CKxDialog::event(event);
}

// Only looks at the input of the native window: false lets the event go on to its widgets. Objects
// other than that window are left to the base class.
bool CKxGeneralDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_pStampedWindow) {
        if (IIdleTime::isUserInput(event->type()))
            KxClient::updateLastActiveTime();
        return false;
    }
    return CKxDialog::eventFilter(watched, event);
}

// Runs at each move and resize, so it has to stay cheap. Nothing is stored without a position key,
// without an account, or before the account is logged in, when there are no settings to which the
// place could belong.
void CKxGeneralDialog::savePosition()
{
    if (m_strPositionKey.isEmpty())
        return;
    CUserAccount *account = CIMModels::GetInstance()->getUserAccount();
    if (!account || !account->getLogin())
        return;
    if (CUserSettings *settings = account->getUserSettings())
        settings->setChatWindowPosition(m_strPositionKey, geometry());
}

void CKxGeneralDialog::closeEvent(QCloseEvent *event)
{
    CKxDialog::closeEvent(event);
}

bool CKxGeneralDialog::nativeEvent(const QByteArray &eventType, void *message, long *result)
{
    // Input and the window's place are followed through Qt's events above; a message is never
    // consumed here.
    CKxDialog::nativeEvent(eventType, message, result);
    return false;
}

void CKxGeneralDialog::changeEvent(QEvent *event)
{
    CKxDialog::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        RetranslateUi();
}

// The second test compares with the rectangle slot_MaxRestore set itself. It is exact, so where
// the system keeps no maximised state, a window moved by one pixel counts as normal again.
bool CKxGeneralDialog::IsMaximizedWindow() const
{
    // A desktop without a window manager keeps no maximised state of its own.
    return isMaximized() || (m_maximizedGeometry.isValid() && geometry() == m_maximizedGeometry);
}

void CKxGeneralDialog::slot_MaxRestore()
{
    if (IsMaximizedWindow()) {
        // Forgotten on restoring, or a window later given exactly this rectangle would be taken
        // for maximised.
        m_maximizedGeometry = QRect();
        showNormal();
        // Without a window manager nothing puts the window back: its place before maximising.
        if (m_normalGeometry.isValid())
            setGeometry(m_normalGeometry);
        UpdateMaxButton(true);
        return;
    }
    m_nNormalWidth = width();
    m_nNormalHeight = height();
    // Must be taken before showMaximized(), which changes the geometry; restoring relies on it.
    m_normalGeometry = geometry();
    QRect work;
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        work = screen->availableGeometry();
    // Grows the work area on all sides so that the frame's margin falls outside it. A work area of
    // 1920 by 1040 at 0,0 becomes 1930 by 1050 at -5,-5 for scaled(5) = 5, and a margin of 4 is
    // then out of sight.
    const int grow = KxClient::scaled(5);
    work.adjust(-grow, -grow, grow, grow);
    showMaximized();
    setGeometry(work);
    // Has to be the same rectangle as the one just set, since IsMaximizedWindow recognises the
    // state by comparing the two.
    m_maximizedGeometry = work;
    UpdateMaxButton(false);
}

void CKxGeneralDialog::slot_DialogPin()
{
    // Flipped first, because both setTopMost and updatePinButton work from the new value. Before a
    // native window exists, only the flag and the button change.
    m_bTopMost = !m_bTopMost;
    if (QWindow *window = windowHandle())
        KxPlatform::windowFacility()->setTopMost(window, m_bTopMost);
    updatePinButton();
}

// Hiding keeps the dialog and its contents for showing again, while reject() ends it with the
// rejected result, as cancelling would.
void CKxGeneralDialog::slot_Close()
{
    if (m_bHideOnClose)
        hide();
    else
        reject();
}

void CKxGeneralDialog::slot_MaxMoveRestore()
{
}
