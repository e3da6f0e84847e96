/*
 * Builds a window from nested frames, a background frame stacking a title frame above a content
 * frame, and skins, fills and shows it. The constructor creates the whole frame tree, so the
 * setters can rely on the frames; the title labels and layouts exist only with a title. Skin
 * values wait in FrameSkin members until setAllStyleSheet turns them into style sheets, while
 * title, size and movement setters act at once. The ShowVLDlg overloads share showDialog, and the
 * first show installs the event filter on the widgets present by then.
 */
#include "controls/CKxDialog.h"

#include "controls/CKXFrame.h"
#include "controls/CKxControls.h"
#include "controls/CKxLabel.h"
#include "controls/ControlsLog.h"
#include "platform/KxPlatform.h"

#include <QBoxLayout>
#include <QMouseEvent>

namespace {

const char kBackgroundFrameName[] = "dialogbackgroundframe";
const char kTitleFrameName[] = "dialogtitleframe";
const char kContentFrameName[] = "dialogcontentframe";
constexpr int kTitleBarHeight = 30;

// The dialog is the window the frame works on, the parent is the widget it sits in. The object
// name matters later: applySkin builds its selectors from it.
CKXFrame *makeFrame(CKxDialog *dialog, QWidget *parent, const char *name)
{
    auto *frame = new CKXFrame(dialog, parent);
    frame->setFocusPolicy(Qt::ClickFocus);
    frame->setObjectName(QLatin1String(name));
    frame->SetMovable(true);
    return frame;
}

// The layout has no parent yet, so the caller must set it on a widget or add it to another layout,
// which then owns it. A negative spacing keeps the style's default instead of forcing a value.
template <class Layout> Layout *makeLayout(int spacing = 0)
{
    auto *layout = new Layout;
    layout->setContentsMargins(0, 0, 0, 0);
    if (spacing >= 0)
        layout->setSpacing(spacing);
    return layout;
}

} // namespace

CKxDialog::CKxDialog(QWidget *parent, int width, int height, bool hasTitle)
    : CKxBaseDlg(parent)
    , m_bHasTitle(hasTitle)
{
    // Only an exact 0 is replaced, each dimension on its own: (0, 200) gives 100 x 200.
    resize(width == 0 ? 100 : width, height == 0 ? 80 : height);
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint
        | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint);
    // Leaves the window itself unpainted, so what shows is what the frames draw, including clear
    // corners in a background image.
    setAttribute(Qt::WA_TranslucentBackground);

    m_pBackgroundFrame = makeFrame(this, this, kBackgroundFrameName);
    // Only the outermost frame gets resizing, as it alone lies along the window's edges.
    m_pBackgroundFrame->SetResizeable(true);
    m_pDialogLayout = makeLayout<QVBoxLayout>();
    setLayout(m_pDialogLayout);
    m_pDialogLayout->addWidget(m_pBackgroundFrame);
    m_pBackgroundLayout = makeLayout<QVBoxLayout>();
    m_pBackgroundFrame->setLayout(m_pBackgroundLayout);

    m_pTitleFrame = makeFrame(this, m_pBackgroundFrame, kTitleFrameName);
    m_pTitleFrame->SetDoubleClickFunction(true);
    m_pTitleFrame->setFixedHeight(kTitleBarHeight);
    m_pBackgroundLayout->addWidget(m_pTitleFrame);
    // Without a title the frame still takes its fixed height at the top; SetTitleBarHeight can
    // change that.
    if (hasTitle)
        buildTitleBar();

    m_pContentFrame = makeFrame(this, m_pBackgroundFrame, kContentFrameName);
    m_pContentLayout = makeLayout<QVBoxLayout>();
    m_pContentFrame->setLayout(m_pContentLayout);
    m_pBackgroundLayout->addWidget(m_pContentFrame);

    setFocusPolicy(Qt::ClickFocus);
}

CKxDialog::~CKxDialog() = default;

// Lays out the bar as a left column, a stretch and a right column. The left column holds the row
// with logo, 6 pixel gap and title; the right one holds the row for the system buttons. A stretch
// below each row keeps it at the top when the bar grows taller.
void CKxDialog::buildTitleBar()
{
    m_pLogoLabel = new CKxLabel(m_pTitleFrame);
    m_pLogoLabel->setStyleSheet(QStringLiteral("QLabel { background-color: rgba(0,0,0,0); }"));
    m_pTitleLabel = new CKxLabel(m_pTitleFrame);
    // The font settings are read once, here; changing them in CKxControls later does not touch
    // this label, but SetTitleFormat does.
    m_pTitleLabel->setStyleSheet(
        QStringLiteral("QLabel { color:%1;  font-size:%2px;  font-family:%3;}")
            .arg(QStringLiteral("rgb(255,255,255)"), QString::number(CKxControls::m_nFontSize),
                CKxControls::getFontName()));

    m_pTitleLayout = makeLayout<QHBoxLayout>();
    m_pTitleLayout->setContentsMargins(11, 5, 0, 5);
    m_pTitleLayout->addWidget(m_pLogoLabel, 0, Qt::AlignVCenter);
    m_pTitleLayout->addSpacing(6);
    m_pTitleLayout->addWidget(m_pTitleLabel, 0, Qt::AlignVCenter);
    m_pTitleLayout->addStretch();
    m_pTitleParentLayout = makeLayout<QVBoxLayout>();
    m_pTitleParentLayout->addLayout(m_pTitleLayout);
    m_pTitleParentLayout->addStretch();

    m_pSystemBtnLayout = makeLayout<QHBoxLayout>();
    // This stretch comes first, so buttons the client appends to the row end up at the right.
    m_pSystemBtnLayout->addStretch();
    m_pSystemBtnParentLayout = makeLayout<QVBoxLayout>();
    m_pSystemBtnParentLayout->addLayout(m_pSystemBtnLayout);
    m_pSystemBtnParentLayout->addStretch();

    m_pTitleBarLayout = makeLayout<QHBoxLayout>(-1);
    m_pTitleBarLayout->addLayout(m_pTitleParentLayout);
    m_pTitleBarLayout->addStretch();
    m_pTitleBarLayout->addLayout(m_pSystemBtnParentLayout);
    m_pTitleFrame->setLayout(m_pTitleBarLayout);
}

void CKxDialog::SetDialogBackgroundImage(
    const QString &image, int left, int right, int top, int bottom)
{
    m_background.setImage(image, left, right, top, bottom);
}

// Goes through the virtual overload with four borders, so a subclass that overrides that one also
// receives these calls.
void CKxDialog::SetDialogBackgroundImage(const QString &image, int border)
{
    SetDialogBackgroundImage(image, border, border, border, border);
}

void CKxDialog::SetDialogBackgroundColor(const QString &color)
{
    m_background.color = color;
}

void CKxDialog::SetDialogBackgroundAttach(const QString &sheet)
{
    m_strBackgroundAttach = sheet;
}

void CKxDialog::SetDialogTitleImage(const QString &image, int left, int right, int top, int bottom)
{
    m_title.setImage(image, left, right, top, bottom);
}

void CKxDialog::SetDialogTitleImage(const QString &image, int border)
{
    SetDialogTitleImage(image, border, border, border, border);
}

void CKxDialog::SetDialogTitleColor(const QString &color)
{
    m_title.color = color;
}

void CKxDialog::SetDialogClientImage(const QString &image, int left, int right, int top, int bottom)
{
    m_client.setImage(image, left, right, top, bottom);
}

void CKxDialog::SetDialogClientImage(const QString &image, int border)
{
    SetDialogClientImage(image, border, border, border, border);
}

void CKxDialog::SetDialogClientColor(const QString &color)
{
    m_client.color = color;
}

void CKxDialog::SetResizeable(bool resizable)
{
    m_bResizeable = resizable;
    m_pBackgroundFrame->SetResizeable(resizable);
}

// Sets all three frames and so overrides an earlier SetConentFrameMoveable; to keep only the
// content fixed, call that one afterwards.
void CKxDialog::SetMovable(bool movable)
{
    m_bMovable = movable;
    m_pBackgroundFrame->SetMovable(movable);
    m_pTitleFrame->SetMovable(movable);
    m_pContentFrame->SetMovable(movable);
}

// Hides the logo and the text only; the title frame keeps its height and the system buttons stay
// visible.
void CKxDialog::SetShowTitle(bool show)
{
    m_bShowTitle = show;
    if (m_pLogoLabel)
        m_pLogoLabel->setVisible(show);
    if (m_pTitleLabel)
        m_pTitleLabel->setVisible(show);
}

void CKxDialog::SetTitle(const QString &title)
{
    if (!m_pTitleLabel)
        return;
    m_pTitleLabel->setText(title);
    m_pTitleLabel->adjustSize();
}

void CKxDialog::SetTitleLogo(const QPixmap &)
{
}

void CKxDialog::SetTitleFormat(
    const QString &color, const QString &fontFamily, int fontSize, bool bold)
{
    if (!m_pTitleLabel)
        return;
    const QString sheet = bold
        ? QStringLiteral("QLabel {color:%1;  font-size:%2px;  font-family:%3; font-weight: bold;}")
        : QStringLiteral("QLabel {color:%1;  font-size:%2px;  font-family:%3;}");
    // Replaces the label's whole sheet, so nothing of the format set at construction or by an
    // earlier call remains.
    m_pTitleLabel->setStyleSheet(sheet.arg(color, QString::number(fontSize), fontFamily));
}

void CKxDialog::SetTitleBarHeight(int height)
{
    m_pTitleFrame->setFixedHeight(height);
}

QHBoxLayout *CKxDialog::GetTitleLayout()
{
    return m_pTitleLayout;
}

QVBoxLayout *CKxDialog::GetTitleParentLayout()
{
    return m_pTitleParentLayout;
}

QHBoxLayout *CKxDialog::GetSystemBtnLayout()
{
    return m_pSystemBtnLayout;
}

QVBoxLayout *CKxDialog::GetSystemBtnParentLayout()
{
    return m_pSystemBtnParentLayout;
}

void CKxDialog::SetContentWidget(QWidget *widget, bool fillHorizontally, bool fillVertically)
{
    // Returns before placeContent, so a null widget does not use up the first call, whose flags
    // fix the vertical placement.
    if (!widget) {
        qCWarning(lcKxControls) << "dialog" << objectName() << ": no content widget given";
        return;
    }
    placeContent(
        [widget](QHBoxLayout *row) { row->addWidget(widget); }, fillHorizontally, fillVertically);
}

void CKxDialog::SetContentLayout(QLayout *layout, bool fillHorizontally, bool fillVertically)
{
    if (!layout) {
        qCWarning(lcKxControls) << "dialog" << objectName() << ": no content layout given";
        return;
    }
    // The row takes ownership of the layout, and the widgets in it become children of the content
    // frame.
    placeContent(
        [layout](QHBoxLayout *row) { row->addLayout(layout); }, fillHorizontally, fillVertically);
}

// Centring comes from stretches around the item. With both flags false, the first call makes the
// content column stretch, row, stretch and the row stretch, item, stretch. A second call with
// fillHorizontally true appends its item after the row's last stretch. Later calls store
// fillVertically, but the column is no longer changed.
void CKxDialog::placeContent(
    const std::function<void(QHBoxLayout *)> &add, bool fillHorizontally, bool fillVertically)
{
    m_bFillHorizontally = fillHorizontally;
    m_bFillVertically = fillVertically;
    // The row goes into the content layout once, placed by the first call's flags; a layout
    // cannot be added twice.
    const bool first = m_pInnerContentLayout == nullptr;
    if (first) {
        m_pInnerContentLayout = makeLayout<QHBoxLayout>();
        // The column is filled in order, so the stretch above the row has to go in before it and
        // the matching one below after it.
        if (!fillVertically)
            m_pContentLayout->addStretch();
        m_pContentLayout->addLayout(m_pInnerContentLayout);
    }
    if (fillHorizontally) {
        add(m_pInnerContentLayout);
    } else {
        m_pInnerContentLayout->addStretch();
        add(m_pInnerContentLayout);
        m_pInnerContentLayout->addStretch();
    }
    if (first && !fillVertically)
        m_pContentLayout->addStretch();
}

int CKxDialog::ShowVLDlg(bool modal, QPointF pos, VL_DLG_SHOW_ANIMATION animation, bool popup)
{
    // The position is set before showing, so the window does not appear elsewhere first. toPoint
    // rounds to the nearest pixel: 10.6 becomes 11.
    move(pos.toPoint());
    return showDialog(modal, animation, popup);
}

int CKxDialog::ShowVLDlg(bool modal, VL_DLG_SHOW_ANIMATION animation, bool popup)
{
    const int result = showDialog(modal, animation, popup);
    // Has to follow showDialog: windowHandle() is null until the native window exists, which the
    // first show brings about.
    KxPlatform::windowFacility()->bringToFront(windowHandle());
    return result;
}

// show() starts no event loop, so even a modal call returns at once and the 0 says nothing about
// the user's choice. With modal true, popup is ignored.
int CKxDialog::showDialog(bool modal, VL_DLG_SHOW_ANIMATION animation, bool popup)
{
    // Qt applies a new modality only when a window is next shown, so this has to precede show().
    setWindowModality(modal ? Qt::ApplicationModal : Qt::NonModal);
    if (animation != VL_DLG_SHOW_NONE)
        AnimationShow(animation);
    show();
    if (!modal && popup) {
        // Changing the flags hides a visible window, hence the second show(). The new set replaces
        // the constructor's flags, so the minimise and maximise hints go too.
        setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
        show();
    }
    return 0;
}

void CKxDialog::SetConentFrameMoveable(bool movable)
{
    m_pContentFrame->SetMovable(movable);
}

// Each of the three frames can drag the window, so each needs the same limits.
void CKxDialog::SetPosLimit(int top, int bottom, int left, int right)
{
    m_pBackgroundFrame->SetPosLimit(top, bottom, left, right);
    m_pTitleFrame->SetPosLimit(top, bottom, left, right);
    m_pContentFrame->SetPosLimit(top, bottom, left, right);
}

void CKxDialog::setAllStyleSheet()
{
    applySkin(m_pBackgroundFrame, m_background, m_strBackgroundAttach);
    applySkin(m_pTitleFrame, m_title, QString());
    applySkin(m_pContentFrame, m_client, QString());
}

// Selects by object name, not just by QFrame: a plain QFrame rule would reach the frames inside,
// and labels too, since QLabel derives from QFrame. The rules have equal weight and the later one
// wins, so the attached text, added last, can override the image and the colour.
void CKxDialog::applySkin(CKXFrame *frame, const FrameSkin &skin, const QString &attach)
{
    const QString name = frame->objectName();
    QString sheet;
    if (!skin.image.isEmpty())
        sheet += QStringLiteral("QFrame#%1 { border-image:url(%2); border-left-width:%3px; "
                                "border-right-width:%4px; border-top-width:%5px; "
                                "border-bottom-width:%6px;}")
                     .arg(name, skin.image, QString::number(skin.left), QString::number(skin.right),
                         QString::number(skin.top), QString::number(skin.bottom));
    if (!skin.color.isEmpty())
        sheet += QStringLiteral("QFrame#%1 { background-color: %2;}").arg(name, skin.color);
    if (!attach.isEmpty())
        sheet += QStringLiteral("QFrame#%1 {%2}").arg(name, attach);
    if (sheet.isEmpty())
        frame->setAttribute(Qt::WA_TranslucentBackground);
    else
        frame->setStyleSheet(sheet);
}

void CKxDialog::showEvent(QShowEvent *event)
{
    // Waits for the first show so that content added after construction is covered too. The flag
    // prevents another pass, so widgets added after that show get no filter.
    if (!m_bFiltersInstalled) {
        installFilters(this);
        m_bFiltersInstalled = true;
    }
    CKxBaseDlg::showEvent(event);
}

// Walks the tree depth first and filters every widget below the given one, but not that widget
// itself.
void CKxDialog::installFilters(QWidget *widget)
{
    for (QObject *child : widget->children()) {
        // children() also returns layouts and other plain objects; the cast below is valid only
        // for widgets.
        if (!child->isWidgetType())
            continue;
        auto *childWidget = static_cast<QWidget *>(child);
        installFilters(childWidget);
        childWidget->installEventFilter(this);
    }
}

bool CKxDialog::eventFilter(QObject *watched, QEvent *event)
{
    // Well inside the window no frame can be resizing: drop a resize cursor the frames left.
    if (event->type() == QEvent::MouseMove) {
        const QPoint p = static_cast<QMouseEvent *>(event)->pos();
        // The band scales with the interface: 6 pixels at factor 1.0, 9 at 1.5. Both comparisons
        // are strict, so with factor 1.0 and a width of 100, x passes from 7 to 93.
        const double band = 6 * CKxControls::getUIFactor();
        if (band < p.x() && p.x() < width() - band && band < p.y() && p.y() < height() - band)
            setCursor(Qt::ArrowCursor);
    }
    // A mouse move is not consumed by the cursor change; the base class decides whether the event
    // goes on to the watched widget.
    return CKxBaseDlg::eventFilter(watched, event);
}
