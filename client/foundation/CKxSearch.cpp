/*
 * Lays a child button over the right end of a line edit by giving the edit a layout of its own.
 * The setters pass on to the button, the layout or the edit; SetButtonSize also reserves the
 * text's room.
 */
#include "foundation/CKxSearch.h"

#include "controls/CKxPushButton.h"

#include <QHBoxLayout>

CKxSearch::CKxSearch(QWidget *parent)
    : CKxLineEdit(parent)
{
    m_pLayout = new QHBoxLayout(this);
    m_pLayout->setContentsMargins(0, 0, 0, 0);
    m_pLayout->setSpacing(0);
    m_pButton = new CKxPushButton(this);
    // Clicking the button leaves the keyboard focus where it is.
    m_pButton->setFocusPolicy(Qt::NoFocus);
    m_pButton->setCursor(Qt::ArrowCursor);
    // The stretch takes the free width and so pushes the button to the right.
    m_pLayout->addStretch();
    m_pLayout->addWidget(m_pButton);
}

CKxSearch::~CKxSearch() = default;

void CKxSearch::SetButtonImage(VL_BTN_STATE state, const QString &image, int borderWidth)
{
    m_pButton->SetButtonBGImage(state, image, borderWidth);
}

void CKxSearch::ApplyButtonStyle()
{
    m_pButton->SetStyleToControl();
}

void CKxSearch::SetButtonRightMargin(int margin)
{
    m_pLayout->setContentsMargins(0, 0, margin, 0);
}

void CKxSearch::SetButtonSize(const QSize &size)
{
    m_pButton->setMinimumSize(size);
    m_pButton->setMaximumSize(size);
    m_pButton->setFixedSize(size);
    // A button 24 wide gives a right text margin of 24.
    setTextMargins(0, 1, size.width(), 1);
}

void CKxSearch::SetEditHeight(int height)
{
    setFixedHeight(height);
}
