/*
 * Lays out the capture's second toolbars for the pen and for text, both ending in the inherited
 * colour section. What the user picks leaves as a signal: the width buttons go through a signal
 * mapper, the size box through its activated text. The setters run the other way and put an
 * owner's values on the controls without emitting PenWidthClicked or TextWidthSelected.
 */
#include "tools/CScreenCapSubToolbar.h"

#include "controls/CKXFrame.h"
#include "controls/CKxLabel.h"
#include "controls/CKxPushButtonEx.h"
#include "input/CKXGeneralCombobox.h"
#include "tools/ScaledPixels.h"
#include "tools/ScreenCaptureButtons.h"

#include <QHBoxLayout>
#include <QSignalMapper>

using kxtools::capturePicture;
using kxtools::makeCaptureButton;
using kxtools::makeCaptureSeparator;
using kxtools::scaled;

namespace {

// Widths in button order; the same values serve as mapper ids, so they must stay distinct.
const int kWidths[3] = { 2, 4, 8 };

} // namespace

CScreenCapSubToolbar::CScreenCapSubToolbar(QWidget *parent)
    : CScreenCapCommonToolbar(parent)
    , m_pWidthMapper(new QSignalMapper(this))
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins(scaled(2), 1, scaled(8), 1);
    row->setSpacing(0);
    const QString pictures[3] = { QStringLiteral("ScreenCapturePenWidthI_Normal.png"),
        QStringLiteral("ScreenCapturePenWidthII_Normal.png"),
        QStringLiteral("ScreenCapturePenWidthIII_Normal.png") };
    for (int i = 0; i < 3; ++i) {
        if (i > 0)
            row->addSpacing(1);
        CKxPushButtonEx *button = makeCaptureButton(m_pContentFrame, pictures[i], 24, true);
        connect(button, &QPushButton::clicked, m_pWidthMapper,
            static_cast<void (QSignalMapper::*)()>(&QSignalMapper::map));
        // The mapper sends the width itself, so the second button delivers 4, not its position 1.
        m_pWidthMapper->setMapping(button, kWidths[i]);
        row->addWidget(button);
        m_pWidthButtons[i] = button;
    }
    connect(
        m_pWidthMapper, &QSignalMapper::mappedInt, this, &CScreenCapSubToolbar::SLOT_PenWidthClick);
    row->addSpacing(scaled(2));
    row->addWidget(makeCaptureSeparator(
        m_pContentFrame, QStringLiteral("ScreenCaptureSeparatorLong.png"), 1, 33));
    row->addSpacing(scaled(8));
    addColourSection(row);
    m_pContentFrame->setLayout(row);
}

// index is a pen width, one of kWidths when it comes from the mapper. setChecked does not emit
// clicked, so switching the others off does not re-enter this slot.
void CScreenCapSubToolbar::SLOT_PenWidthClick(int index)
{
    // The clicked button has toggled itself; the other two go off.
    for (int i = 0; i < 3; ++i) {
        if (kWidths[i] != index) {
            m_pWidthButtons[i]->setChecked(false);
            m_pWidthButtons[i]->ReloadButtonIcon();
        }
    }
    emit PenWidthClicked(index);
}

// A width of 4 checks the second button and clears the others; one that is not in kWidths leaves
// all three off.
void CScreenCapSubToolbar::setWidthAndColour(int width, const QColor &colour)
{
    for (int i = 0; i < 3; ++i) {
        m_pWidthButtons[i]->setChecked(kWidths[i] == width);
        m_pWidthButtons[i]->ReloadButtonIcon();
    }
    setCurrentColour(colour);
}

CScreenCapSubTextToolbar::CScreenCapSubTextToolbar(QWidget *parent)
    : CScreenCapCommonToolbar(parent)
    , m_pSizeBox(nullptr)
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins(scaled(4), 1, scaled(8), 1);
    row->setSpacing(0);
    row->addWidget(makeCaptureSeparator(
        m_pContentFrame, QStringLiteral("ScreenCaptureText_Normal.png"), 21, 21));
    row->addSpacing(scaled(5));
    m_pSizeBox = new CKXGeneralCombobox(m_pContentFrame);
    m_pSizeBox->setFixedSize(scaled(46), scaled(20));
    for (const char *size : { "8", "9", "10", "11", "12", "14", "16", "18", "20", "22" })
        m_pSizeBox->addItem(QString::fromLatin1(size));
    m_pSizeBox->setCurrentText(QStringLiteral("12"));
    // textActivated follows a user's choice, not a change made from code, so setting the box does
    // not call SLOT_TextSize.
    connect(m_pSizeBox, &QComboBox::textActivated, this, &CScreenCapSubTextToolbar::SLOT_TextSize);
    row->addWidget(m_pSizeBox, 0, Qt::AlignVCenter);
    row->addSpacing(scaled(12));
    addColourSection(row);
    m_pContentFrame->setLayout(row);
}

void CScreenCapSubTextToolbar::SLOT_TextSize(const QString &strSize)
{
    bool ok = false;
    const int size = strSize.toInt(&ok);
    if (ok && size > 0)
        emit TextWidthSelected(size);
}

void CScreenCapSubTextToolbar::setSizeAndColour(int size, const QColor &colour)
{
    const int index = m_pSizeBox->findText(QString::number(size));
    // A size missing from the list, such as 13, leaves the box as it was while the colour is still
    // applied.
    if (index >= 0) {
        const QSignalBlocker quiet(m_pSizeBox);
        m_pSizeBox->setCurrentIndex(index);
    }
    setCurrentColour(colour);
}
