/*
 * Builds the colour section shared by the capture's second toolbars and turns a click on a swatch
 * into a colour. A subclass passes its own row to addColourSection, which creates the
 * current-colour label and the buttons. A button's click goes through the signal mapper, which
 * supplies the palette index, to SLOT_PenColorClick, and that updates the label and emits
 * PenColorClicked.
 */
#include "tools/CScreenCapCommonToolbar.h"

#include "controls/CKXFrame.h"
#include "controls/CKxLabel.h"
#include "controls/CKxPushButton.h"
#include "foundation/ClientGlobals.h"
#include "tools/ScaledPixels.h"
#include "tools/ScreenCaptureButtons.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPixmap>
#include <QSignalMapper>
#include <QVBoxLayout>

using kxtools::capturePicture;
using kxtools::scaled;

namespace {

QPixmap square(int side, const QColor &colour)
{
    QPixmap picture(side, side);
    picture.fill(colour);
    return picture;
}

} // namespace

CScreenCapCommonToolbar::CScreenCapCommonToolbar(QWidget *parent)
    : CKXToolbar(false, parent)
    , m_pColorMapper(new QSignalMapper(this))
{
    setFixedSize(scaled(246), scaled(37));
    connect(m_pColorMapper, &QSignalMapper::mappedInt, this,
        &CScreenCapCommonToolbar::SLOT_PenColorClick);
}

void CScreenCapCommonToolbar::addColourSection(QHBoxLayout *row)
{
    const QString frameName = QStringLiteral("screencapselectedframe");
    auto *frame = new QFrame(m_pContentFrame);
    frame->setObjectName(frameName);
    // The selector names this one frame; a bare QFrame rule would also reach labels inside it,
    // since QLabel derives from QFrame.
    frame->setStyleSheet(
        QStringLiteral("QFrame#%1 { border-image:url(%2); }")
            .arg(frameName, capturePicture(QStringLiteral("ScreenCaptureSelectedClr.png"))));
    frame->setFixedSize(scaled(28), scaled(28));
    auto *frameRow = new QHBoxLayout(frame);
    frameRow->setContentsMargins(scaled(2), scaled(2), scaled(2), scaled(2));
    frameRow->setSpacing(0);
    m_pCurrentColour = new CKxLabel(frame);
    frameRow->addWidget(m_pCurrentColour);
    row->addWidget(frame);
    row->addSpacing(scaled(3));

    auto *rows = new QVBoxLayout;
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    const QVector<QColor> &palette = KxClient::screenCapturePalette();
    for (int line = 0; line < 2; ++line) {
        auto *buttons = new QHBoxLayout;
        // Extra space above the first line and below the second, none between them.
        buttons->setContentsMargins(0, line == 0 ? scaled(2) : 0, 0, line == 1 ? scaled(2) : 0);
        buttons->setSpacing(0);
        for (int i = line * 8; i < line * 8 + 8; ++i) {
            auto *button = new CKxPushButton(m_pContentFrame);
            button->setFixedSize(scaled(15), scaled(15));
            button->SetButtonBGImage(
                VL_BTN_NORMAL, capturePicture(QStringLiteral("ScreenCaptureColor_Normal.png")), 2);
            button->SetButtonBGImage(
                VL_BTN_HOVER, capturePicture(QStringLiteral("ScreenCaptureColor_Over.png")), 2);
            button->SetButtonBGImage(
                VL_BTN_PRESSED, capturePicture(QStringLiteral("ScreenCaptureColor_Over.png")), 2);
            button->SetStyleToControl();
            auto *inside = new QHBoxLayout(button);
            inside->setContentsMargins(scaled(2), scaled(2), scaled(2), scaled(2));
            inside->setSpacing(0);
            auto *swatch = new QLabel(button);
            // The margins of 2 on both sides of a 15-unit button leave 11 for the swatch.
            swatch->setPixmap(square(scaled(15 - 4), palette.at(i)));
            // The button takes the click, not the swatch on it.
            swatch->setAttribute(Qt::WA_TransparentForMouseEvents);
            inside->addWidget(swatch);
            connect(button, &QPushButton::clicked, m_pColorMapper,
                static_cast<void (QSignalMapper::*)()>(&QSignalMapper::map));
            m_pColorMapper->setMapping(button, i);
            buttons->addWidget(button);
            m_colourButtons.append(button);
        }
        rows->addLayout(buttons);
    }
    row->addLayout(rows);
}

void CScreenCapCommonToolbar::SLOT_PenColorClick(int index)
{
    const QVector<QColor> &palette = KxClient::screenCapturePalette();
    // The slot is public, so an index need not come from the mapper; one out of range is ignored
    // with no signal.
    if (index < 0 || index >= palette.size())
        return;
    const QColor colour = palette.at(index);
    setCurrentColour(colour);
    emit PenColorClicked(colour);
}

// Emits nothing, so an owner can set a stored colour without getting it back as a click.
void CScreenCapCommonToolbar::setCurrentColour(const QColor &colour)
{
    m_currentColour = colour;
    // The label does not exist before addColourSection; until then the colour is remembered but
    // not shown.
    if (m_pCurrentColour)
        m_pCurrentColour->setPixmap(square(scaled(28 - 4), colour));
}
