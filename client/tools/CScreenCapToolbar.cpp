/*
 * Builds the capture's main toolbar, keeps the width, size and colour of the drawing tools, and
 * passes clicks on to the CScreenCapture it was given. A click on a tool first switches the
 * capture to that tool, then selectToolButton makes its button current, shows the matching second
 * toolbar and hands the stored values on. Picks in a second toolbar come back through the SLOT_
 * methods, which update the member, the user's settings and the defaults for new items, then save.
 * The current tool is not stored as such: it is worked out from m_pCurrentBtn, so that pointer
 * must be set before the tool's values are asked for. Without user settings the same paths run on
 * the members alone.
 */
#include "tools/CScreenCapToolbar.h"

#include "controls/CKXFrame.h"
#include "controls/CKxLabel.h"
#include "controls/CKxPushButtonEx.h"
#include "foundation/ClientGlobals.h"
#include "foundation/Localizer.h"
#include "foundation/NativeFileDialogs.h"
#include "models/hub/CIMModels.h"
#include "runtime/CUserSettings.h"
#include "runtime/CUtil.h"
#include "store/CUserAccount.h"
#include "store/messages/CKXXMLParser.h"
#include "tools/CScreenCapture.h"
#include "tools/CScreenCaptureGeometry.h"
#include "tools/CScreenCapturePen.h"
#include "tools/CScreenCaptureText.h"
#include "tools/ScaledPixels.h"
#include "tools/ScreenCaptureButtons.h"
#include "tools/ToolsLog.h"

#include <QDir>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QScreen>

using kxtools::makeCaptureButton;
using kxtools::makeCaptureSeparator;
using kxtools::scaled;

namespace {

// The colour of a tool whose setting is still empty; readColour also writes it back as text.
const QColor kDefaultColour(251, 56, 56);

// One chooser is shared by every toolbar. It is built on first use, and while it is empty
// OnSaveBtnClick opens the file dialog.
CScreenCapToolbar::SavePathChooser &savePathChooser()
{
    static CScreenCapToolbar::SavePathChooser chooser;
    return chooser;
}

// A width of the settings: 0 (or anything unusable) is 2, and is written back.
int readWidth(CUserSettings *settings, int (CUserSettings::*getter)() const,
    void (CUserSettings::*setter)(int))
{
    // The accessors come in as member pointers, so one function serves the four width settings. A
    // stored 8 is returned untouched, while a stored 0 or -1 gives 2 and calls the setter with 2.
    // Without settings the result is 2 and nothing is written.
    const int width = settings ? (settings->*getter)() : 0;
    if (width > 0)
        return width;
    if (settings)
        (settings->*setter)(2);
    return 2;
}

// Only an empty setting gets the default. Text that is present goes to the parser as it stands,
// and the parser belongs to the same class as the generator that wrote it.
QColor readColour(CUserSettings *settings, QString (CUserSettings::*getter)() const,
    void (CUserSettings::*setter)(const QString &))
{
    const QString text = settings ? (settings->*getter)() : QString();
    if (!text.isEmpty())
        return CKXXMLParser::CKXXMLParseColorString(text);
    if (settings)
        (settings->*setter)(CKXXMLParser::CKXXMLGenerateColorString(kDefaultColour));
    return kDefaultColour;
}

// The toolbars float over the capture without taking its focus: keys go on to the region and
// to the text being typed.
void keepFocusOnCapture(QWidget *toolbar)
{
    // Changing a window flag hides a widget that is already visible, so this has to run on a
    // toolbar before it is first shown, as the callers here do.
    toolbar->setWindowFlag(Qt::WindowDoesNotAcceptFocus);
    toolbar->setAttribute(Qt::WA_ShowWithoutActivating);
}

// Text items are written at the picked size times the UI factor.
int appliedTextSize(int picked)
{
    // The cast cuts the fraction off: a picked 9 at a factor of 1.25 is 11.25 and becomes 11.
    return int(KxClient::uiFactor() * picked);
}

} // namespace

// The settings object belongs to the account and is only borrowed here; it is null when there is
// no account. The settings are read before the defaults below are set, because those defaults come
// from the members that readSettings fills.
CScreenCapToolbar::CScreenCapToolbar(CScreenCapture *capture, QWidget *parent)
    : CKXToolbar(false, parent)
    , m_pCapture(capture)
{
    CUserAccount *account = CIMModels::GetInstance()->getUserAccount();
    m_pSettings = account ? account->getUserSettings() : nullptr;
    readSettings();
    keepFocusOnCapture(this);

    CScreenCapturePen::setDefaultWidth(m_nPenWidth);
    CScreenCapturePen::setDefaultColor(m_penColour);
    // Rectangle, ellipse and arrow share this one pair of defaults. It starts with the rectangle's
    // values, and applyToolSettings replaces them when another shape is chosen.
    CScreenCaptureGeometry::setDefaultWidth(m_nRectangleWidth);
    CScreenCaptureGeometry::setDefaultColor(m_rectangleColour);
    CScreenCaptureText::setDefaultSize(appliedTextSize(m_nTextSize));
    CScreenCaptureText::setDefaultColor(m_textColour);

    // The height of 26 less the margins of 2 above and below leaves 22, the figure the buttons are
    // made with.
    setFixedSize(scaled(280), scaled(26));
    auto *row = new QHBoxLayout;
    row->setContentsMargins(scaled(6), scaled(2), scaled(6), scaled(2));
    row->setSpacing(scaled(4));
    // The order of the calls to this helper is the order of the buttons in the row. The slots hang
    // on clicked, which setChecked does not emit, so unchecking a button in code never runs a
    // tool's slot.
    const auto add = [&](const char *picture, bool checkable, void (CScreenCapToolbar::*slot)()) {
        CKxPushButtonEx *button
            = makeCaptureButton(m_pContentFrame, QString::fromLatin1(picture), 22, checkable);
        connect(button, &QPushButton::clicked, this, slot);
        row->addWidget(button);
        return button;
    };
    const auto separator = [&] {
        row->addWidget(makeCaptureSeparator(
            m_pContentFrame, QStringLiteral("ScreenCaptureSeparator.png"), 1, 20));
    };
    m_pRectangleBtn
        = add("ScreenCaptureRectangle_Normal.png", true, &CScreenCapToolbar::OnRectangleBtnClick);
    m_pEllipseBtn
        = add("ScreenCaptureEllipse_Normal.png", true, &CScreenCapToolbar::OnEllipseBtnClick);
    m_pArrowBtn = add("ScreenCaptureArrow_Normal.png", true, &CScreenCapToolbar::OnArrowBtnClick);
    m_pPenBtn = add("ScreenCapturePen_Normal.png", true, &CScreenCapToolbar::OnPenBtnClick);
    m_pTextBtn = add("ScreenCaptureText_Normal.png", true, &CScreenCapToolbar::OnTextBtnClick);
    separator();
    m_pUndoBtn = add("ScreenCaptureUndo_Normal.png", false, &CScreenCapToolbar::OnUndoBtnClick);
    m_pSaveBtn
        = add("ScreenCaptureBtn_SaveFile_Normal.png", false, &CScreenCapToolbar::OnSaveBtnClick);
    separator();
    m_pCancelBtn
        = add("ScreenCaptureCancel_Normal.png", false, &CScreenCapToolbar::OnCancelBtnClick);
    m_pOKBtn = add("ScreenCaptureOK_Normal.png", false, &CScreenCapToolbar::OnOKBtnClick);
    // From here the frame owns the row layout.
    m_pContentFrame->setLayout(row);

    m_pUndoBtn->setEnabled(m_pCapture && m_pCapture->canUndo());
}

CScreenCapToolbar::~CScreenCapToolbar() = default;

// An empty function brings the file dialog back.
void CScreenCapToolbar::setSavePathChooser(SavePathChooser chooser)
{
    savePathChooser() = std::move(chooser);
}

// Fills every tool's values, replacing missing ones with defaults both in the members and in the
// settings object. The getters and setters must be paired with care: a mixed-up pair would still
// compile and write one tool's default into another's setting.
void CScreenCapToolbar::readSettings()
{
    CUserSettings *s = m_pSettings;
    using S = CUserSettings;
    m_nRectangleWidth = readWidth(s, &S::getRectangleWidth, &S::setRectangleWidth);
    m_nEllipseWidth = readWidth(s, &S::getEllipseWidth, &S::setEllipseWidth);
    m_nArrowWidth = readWidth(s, &S::getArrowWidth, &S::setArrowWidth);
    m_nPenWidth = readWidth(s, &S::getPenWidth, &S::setPenWidth);
    m_rectangleColour = readColour(s, &S::getRectangleColor, &S::setRectangleColor);
    m_ellipseColour = readColour(s, &S::getEllipseColor, &S::setEllipseColor);
    m_arrowColour = readColour(s, &S::getArrowColor, &S::setArrowColor);
    m_penColour = readColour(s, &S::getPenColor, &S::setPenColor);
    m_textColour = readColour(s, &S::getTextColor, &S::setTextColor);
    // The size as picked; the UI factor is applied once, when items are made.
    m_nTextSize = s ? s->getTextSize() : 0;
    // A size of 0 or less cannot be drawn with, so it becomes 12, in the settings too.
    if (m_nTextSize <= 0) {
        m_nTextSize = 12;
        if (s)
            s->setTextSize(m_nTextSize);
    }
    // One save at the end covers all the defaults written back above, instead of one save for
    // each.
    saveSettings();
}

// A failed save is only logged. The members and the defaults for new items already hold the new
// values, so drawing goes on with them.
void CScreenCapToolbar::saveSettings()
{
    if (m_pSettings && !m_pSettings->saveSettings())
        qCWarning(lcKxTools) << "screen capture: the tools' settings could not be saved";
}

// Compares the current button with four tool buttons and takes whatever is left as Text. For that
// reason selectToolButton must only be given one of the five tool buttons; the undo button, for
// example, would be read as Text.
CScreenCapToolbar::Tool CScreenCapToolbar::currentTool() const
{
    if (!m_pCurrentBtn)
        return NoTool;
    if (m_pCurrentBtn == m_pRectangleBtn)
        return Rectangle;
    if (m_pCurrentBtn == m_pEllipseBtn)
        return Ellipse;
    if (m_pCurrentBtn == m_pArrowBtn)
        return Arrow;
    if (m_pCurrentBtn == m_pPenBtn)
        return Pen;
    return Text;
}

// Gives null for NoTool, so a caller has to check before using the result.
CKxPushButtonEx *CScreenCapToolbar::button(Tool tool) const
{
    switch (tool) {
    case Rectangle:
        return m_pRectangleBtn;
    case Ellipse:
        return m_pEllipseBtn;
    case Arrow:
        return m_pArrowBtn;
    case Pen:
        return m_pPenBtn;
    case Text:
        return m_pTextBtn;
    default:
        return nullptr;
    }
}

// Returns a pointer into the members so that SLOT_PenWidthClicked can write through it. It is null
// for NoTool and also for Text, whose size is kept apart in m_nTextSize.
int *CScreenCapToolbar::widthOf(Tool tool)
{
    switch (tool) {
    case Rectangle:
        return &m_nRectangleWidth;
    case Ellipse:
        return &m_nEllipseWidth;
    case Arrow:
        return &m_nArrowWidth;
    case Pen:
        return &m_nPenWidth;
    default:
        return nullptr;
    }
}

// Unlike widthOf, this has an answer for Text as well; only NoTool gives null.
QColor *CScreenCapToolbar::colourOf(Tool tool)
{
    switch (tool) {
    case Rectangle:
        return &m_rectangleColour;
    case Ellipse:
        return &m_ellipseColour;
    case Arrow:
        return &m_arrowColour;
    case Pen:
        return &m_penColour;
    case Text:
        return &m_textColour;
    default:
        return nullptr;
    }
}

// The capture goes first here and in the other four tool slots: its useTool may push an undo
// command, and selectToolButton then reads canUndo to set the undo button.
void CScreenCapToolbar::OnRectangleBtnClick()
{
    m_pCapture->useRectangleTool();
    selectToolButton(m_pRectangleBtn, true);
}

void CScreenCapToolbar::OnEllipseBtnClick()
{
    m_pCapture->useEllipseTool();
    selectToolButton(m_pEllipseBtn, true);
}

void CScreenCapToolbar::OnArrowBtnClick()
{
    m_pCapture->useArrowTool();
    selectToolButton(m_pArrowBtn, true);
}

void CScreenCapToolbar::OnPenBtnClick()
{
    m_pCapture->usePenTool();
    selectToolButton(m_pPenBtn, true);
}

void CScreenCapToolbar::OnTextBtnClick()
{
    m_pCapture->useTextTool();
    // False picks the second toolbar with the text size in place of the one with the line widths.
    selectToolButton(m_pTextBtn, false);
}

// Swaps the current button, then the second toolbar, then the values. It does not check the new
// button itself: a checkable button has already done that on the click, so a caller without a
// click has to do it.
void CScreenCapToolbar::selectToolButton(CKxPushButtonEx *button, bool shapeTool)
{
    // Done ahead of the early return, so the undo button is brought up to date even when the tool
    // does not change.
    m_pUndoBtn->setEnabled(m_pCapture->canUndo());
    if (button == m_pCurrentBtn)
        return;
    // The tool buttons are not tied together in a group here, so the previous one has to be
    // unchecked by hand.
    if (m_pCurrentBtn) {
        m_pCurrentBtn->setChecked(false);
        m_pCurrentBtn->ReloadButtonIcon();
    }
    // Must be set before applyToolSettings below, which finds the tool through currentTool.
    m_pCurrentBtn = button;
    if (shapeTool) {
        // Made at the first shape tool and kept for the later ones, so its signals are connected
        // just once. A second connection would run the slots twice for each pick.
        if (!m_pSubToolbar) {
            m_pSubToolbar = new CScreenCapSubToolbar(this);
            keepFocusOnCapture(m_pSubToolbar);
            connect(m_pSubToolbar, &CScreenCapCommonToolbar::PenColorClicked, this,
                &CScreenCapToolbar::SLOT_PenColorClicked);
            connect(m_pSubToolbar, &CScreenCapSubToolbar::PenWidthClicked, this,
                &CScreenCapToolbar::SLOT_PenWidthClicked);
            // The toolbar's own showEvent may have run before this one existed, so it is placed
            // here once by hand.
            placeSubToolbars();
        }
        m_pSubToolbar->ShowToolbar(false);
        if (m_pSubTextToolbar)
            m_pSubTextToolbar->hide();
    } else {
        if (m_pSubToolbar)
            m_pSubToolbar->hide();
        if (!m_pSubTextToolbar) {
            m_pSubTextToolbar = new CScreenCapSubTextToolbar(this);
            keepFocusOnCapture(m_pSubTextToolbar);
            connect(m_pSubTextToolbar, &CScreenCapCommonToolbar::PenColorClicked, this,
                &CScreenCapToolbar::SLOT_PenColorClicked);
            connect(m_pSubTextToolbar, &CScreenCapSubTextToolbar::TextWidthSelected, this,
                &CScreenCapToolbar::SLOT_TextWidthSelected);
            placeSubToolbars();
        }
        m_pSubTextToolbar->ShowToolbar(false);
    }
    applyToolSettings();
}

// Shows the current tool's values in its second toolbar and makes them the defaults for new items.
// The shapes need this at every change because they share their defaults: with a rectangle width
// of 2 and an arrow width of 8, choosing the arrow sets 8 and going back to the rectangle sets 2
// again.
void CScreenCapToolbar::applyToolSettings()
{
    const Tool tool = currentTool();
    switch (tool) {
    case Rectangle:
    case Ellipse:
    case Arrow:
        if (m_pSubToolbar)
            m_pSubToolbar->setWidthAndColour(*widthOf(tool), *colourOf(tool));
        CScreenCaptureGeometry::setDefaultWidth(*widthOf(tool));
        CScreenCaptureGeometry::setDefaultColor(*colourOf(tool));
        break;
    case Pen:
        if (m_pSubToolbar)
            m_pSubToolbar->setWidthAndColour(m_nPenWidth, m_penColour);
        CScreenCapturePen::setDefaultWidth(m_nPenWidth);
        CScreenCapturePen::setDefaultColor(m_penColour);
        break;
    case Text:
        // The box shows the size as picked while the items get the applied one: at a factor of 1.5
        // a pick of 12 stays 12 in the box and is written at 18.
        if (m_pSubTextToolbar)
            m_pSubTextToolbar->setSizeAndColour(m_nTextSize, m_textColour);
        CScreenCaptureText::setDefaultSize(appliedTextSize(m_nTextSize));
        CScreenCaptureText::setDefaultColor(m_textColour);
        break;
    default:
        break;
    }
}

void CScreenCapToolbar::clearToolButton()
{
    if (!m_pCurrentBtn)
        return;
    m_pCurrentBtn->setChecked(false);
    m_pCurrentBtn->ReloadButtonIcon();
}

// The colour belongs to the tool that is current when the signal arrives. Both second toolbars are
// connected to this slot, and it does nothing before a first tool is chosen.
void CScreenCapToolbar::SLOT_PenColorClicked(QColor clr)
{
    const Tool tool = currentTool();
    QColor *colour = colourOf(tool);
    if (!colour)
        return;
    *colour = clr;
    const QString text = CKXXMLParser::CKXXMLGenerateColorString(clr);
    switch (tool) {
    case Rectangle:
        if (m_pSettings)
            m_pSettings->setRectangleColor(text);
        break;
    case Ellipse:
        if (m_pSettings)
            m_pSettings->setEllipseColor(text);
        break;
    case Arrow:
        if (m_pSettings)
            m_pSettings->setArrowColor(text);
        break;
    case Pen:
        if (m_pSettings)
            m_pSettings->setPenColor(text);
        CScreenCapturePen::setDefaultColor(clr);
        break;
    case Text:
        if (m_pSettings)
            m_pSettings->setTextColor(text);
        CScreenCaptureText::setDefaultColor(clr);
        break;
    default:
        break;
    }
    // The three shapes have no defaults of their own, so they meet here in the shared ones.
    if (tool == Rectangle || tool == Ellipse || tool == Arrow)
        CScreenCaptureGeometry::setDefaultColor(clr);
    saveSettings();
}

// Stores the width for the current shape or pen and uses it for new items.
void CScreenCapToolbar::SLOT_PenWidthClicked(SCREEN_CAPTURE_TOOL_WIDTH nWidth)
{
    const Tool tool = currentTool();
    int *width = widthOf(tool);
    // Text and NoTool leave here, so the default case below can only mean the pen.
    if (!width)
        return;
    *width = nWidth;
    if (m_pSettings) {
        switch (tool) {
        case Rectangle:
            m_pSettings->setRectangleWidth(nWidth);
            break;
        case Ellipse:
            m_pSettings->setEllipseWidth(nWidth);
            break;
        case Arrow:
            m_pSettings->setArrowWidth(nWidth);
            break;
        default:
            m_pSettings->setPenWidth(nWidth);
            break;
        }
    }
    if (tool == Pen)
        CScreenCapturePen::setDefaultWidth(nWidth);
    else
        CScreenCaptureGeometry::setDefaultWidth(nWidth);
    saveSettings();
}

void CScreenCapToolbar::SLOT_TextWidthSelected(int nSize)
{
    // Sizes of 0 or less are refused before they reach the member or the settings.
    if (currentTool() != Text || nSize <= 0)
        return;
    m_nTextSize = nSize;
    if (m_pSettings)
        m_pSettings->setTextSize(nSize);
    CScreenCaptureText::setDefaultSize(appliedTextSize(nSize));
    saveSettings();
}

void CScreenCapToolbar::OnUndoBtnClick()
{
    m_pCapture->undo();
    // Asked again because the command just undone may have been the last one.
    m_pUndoBtn->setEnabled(m_pCapture->canUndo());
}

// Suggests a name, lets the user choose a path, writes the picture and closes the capture. The
// variable path starts as the suggested name and later holds the chosen path; giving up the choice
// leaves the capture open and unchanged.
void CScreenCapToolbar::OnSaveBtnClick()
{
    QString path = Localizer::GetInstance()
                       ->Translate(QStringLiteral("IDS_SCREEN_CAPTURE_FILENAME"))
                       .arg(CUtil::getScreenCaptureDefaultFileName());
    QString folder;
    if (m_pSettings) {
        const QString save = m_pSettings->getLocalSavePath();
        if (!save.isEmpty()) {
            // The subfolder is made before the dialog opens, so that the dialog can start in it.
            // mkpath creates missing parents too and accepts a folder that already exists.
            folder = QDir(save).filePath(QStringLiteral("captures"));
            QDir().mkpath(folder);
        }
    }
    bool chosen = false;
    if (savePathChooser()) {
        chosen = savePathChooser()(m_pCapture, path);
    } else {
        chosen = SaveFileDialog(path, m_pCapture, QString(), folder,
            QStringLiteral("Portable Network Graphics(*.png)"));
    }
    if (!chosen || path.isEmpty())
        return;
    // The capture stays open when the file could not be written, so nothing is lost.
    if (!m_pCapture->writeResultImage(path)) {
        m_pCapture->showNotice(Localizer::GetInstance()
                                   ->Translate(QStringLiteral("IDS_SCREEN_CAPTURE_SAVE_FAILED"))
                                   .arg(QDir::toNativeSeparators(path)));
        return;
    }
    // A saved capture ends with reject, just like a cancelled one. Only finishToClipboard accepts,
    // so the dialog's result tells whether the clipboard was filled.
    m_pCapture->reject();
}

void CScreenCapToolbar::OnCancelBtnClick()
{
    m_pCapture->reject();
}

void CScreenCapToolbar::OnOKBtnClick()
{
    m_pCapture->finishToClipboard();
}

// Works from the toolbar's own position, so it has to run again after the toolbar moves. With
// scaled leaving values unchanged, the toolbar needs 26 + 37 + 2 = 65 pixels from its top: on a
// screen 1080 high, a top at 1015 puts the second toolbar below and 1016 puts it above.
void CScreenCapToolbar::placeSubToolbars()
{
    const QPoint at = pos();
    const int screenHeight = QGuiApplication::primaryScreen()->geometry().height();
    const bool above = at.y() + height() + scaled(37) + 2 > screenHeight;
    // The casts give the list one common type. Either pointer may still be null, as each toolbar
    // is made on first use.
    for (CScreenCapCommonToolbar *sub : { static_cast<CScreenCapCommonToolbar *>(m_pSubToolbar),
             static_cast<CScreenCapCommonToolbar *>(m_pSubTextToolbar) }) {
        if (!sub)
            continue;
        sub->move(above ? QPoint(at.x(), at.y() - sub->height() - 2)
                        : QPoint(at.x(), at.y() + height() + 2));
    }
}

// Takes the second toolbars away with the main one. showEvent only places them again; showing them
// is left to selectToolButton.
void CScreenCapToolbar::hideEvent(QHideEvent *event)
{
    if (m_pSubToolbar)
        m_pSubToolbar->hide();
    if (m_pSubTextToolbar)
        m_pSubTextToolbar->hide();
    CKXToolbar::hideEvent(event);
}

void CScreenCapToolbar::showEvent(QShowEvent *event)
{
    // The capture moves the toolbar before showing it, so its position is already the final one
    // here.
    placeSubToolbars();
    CKXToolbar::showEvent(event);
}
