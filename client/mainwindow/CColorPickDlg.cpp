/*
 * Keeps a hue-lightness field, a saturation bar and a set of swatches showing one colour, and
 * reports that colour when it changes. Panel drags arrive in slot_HSLChanged and swatch clicks in
 * slot_ColorSelected; both compare with m_color before emitting, so a repeated colour is reported
 * once. The panels' setHSL emits nothing, which lets the dialog move them without starting a loop.
 */
#include "mainwindow/CColorPickDlg.h"

#include "foundation/CUIPushButton.h"
#include "foundation/ClientServices.h"
#include "foundation/Localizer.h"
#include "mainwindow/CColorPickPanel.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

CColorPickDlg::CColorPickDlg(QWidget *parent, int width, int height)
    : CKxGeneralDialog(KX_SYSTEM_BUTTON_CLOSE, parent, width, height, QString(), true,
        KxClient::scaled(30), 0, 0, true)
{
    using KxClient::scaled;
    // Closing also deletes the dialog, so an owner must not keep using a plain pointer to it
    // afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    const QString title
        = Localizer::GetInstance()->Translate(QStringLiteral("IDS_SKINCOLOR_TITLE"));
    SetTitle(title);
    setWindowTitle(title);

    auto *column = new QVBoxLayout;
    column->setContentsMargins(scaled(5), scaled(5), scaled(5), scaled(5));
    column->setSpacing(0);

    m_pPickPanel = new CColorPickPanel(this);
    m_pPickPanel->setFixedSize(scaled(570), scaled(200));
    m_pPickPanel->setStyleSheet(QStringLiteral("border:1px solid rgb(203,216,224)"));
    // The panels start from the default co-ordinates, but m_color stays invalid until setColor or
    // a first pick.
    m_pPickPanel->setHSL(m_nCurH, m_nCurS, m_nCurL);
    column->addWidget(m_pPickPanel);
    column->addSpacing(scaled(8));

    m_pBarPanel = new CColorBarPanel(this);
    m_pBarPanel->setFixedSize(scaled(570), scaled(20));
    m_pBarPanel->setHSL(m_nCurH, m_nCurS, m_nCurL);
    column->addWidget(m_pBarPanel);
    column->addSpacing(scaled(5));

    m_pSelPanel = new CColorSelPanel(this);
    m_pSelPanel->setFixedHeight(scaled(130));
    column->addWidget(m_pSelPanel);
    column->addSpacing(scaled(5));

    // Half the button height, 15 at scale 1; the QRect merely packs that radius four times.
    const int radius = scaled(30) / 2;
    const QRect radii(radius, radius, radius, radius);
    const auto button = [this, radii](int type, const char *key) {
        auto *b = new CUIPushButton(this, type, 12, radii);
        b->setFixedSize(KxClient::scaled(150), KxClient::scaled(30));
        b->setText(Localizer::GetInstance()->Translate(QString::fromLatin1(key)));
        return b;
    };
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(3);
    m_pDefaultButton = button(0, "IDS_BTN_RESTORE");
    m_pOkButton = button(0, "IDS_Button_OK");
    m_pCancelButton = button(1, "IDS_Button_Cancel");
    row->addWidget(m_pDefaultButton);
    row->addWidget(m_pOkButton);
    row->addWidget(m_pCancelButton);
    column->addLayout(row);
    SetContentLayout(column, true, true);

    connect(m_pDefaultButton, &QAbstractButton::clicked, this, &CColorPickDlg::slot_DefaultClicked);
    connect(m_pOkButton, &QAbstractButton::clicked, this, &CColorPickDlg::slot_OkClicked);
    connect(m_pCancelButton, &QAbstractButton::clicked, this, &CColorPickDlg::slot_CancelClicked);
    connect(m_pPickPanel, &CColorPanelBase::HSLChanged, this, &CColorPickDlg::slot_HSLChanged);
    connect(m_pBarPanel, &CColorPanelBase::HSLChanged, this, &CColorPickDlg::slot_HSLChanged);
    connect(m_pSelPanel, &CColorSelPanel::ColorSelected, this, &CColorPickDlg::slot_ColorSelected);
}

CColorPickDlg::~CColorPickDlg() = default;

void CColorPickDlg::setColor(const QColor &color)
{
    // Stored first so that slot_ColorSelected finds no difference and moves the panels without
    // emitting. Swapping the two lines would report the colour to the owner.
    m_color = color;
    slot_ColorSelected(color);
}

void CColorPickDlg::positionOn(const QColor &color)
{
    // Only the panels use these co-ordinates. They are cut to integers, so rebuilding the colour
    // from them could shift it slightly; m_color keeps the exact value.
    KxColorPick::coordinatesOf(color, m_nCurH, m_nCurS, m_nCurL);
    m_pPickPanel->setHSL(m_nCurH, m_nCurS, m_nCurL);
    m_pBarPanel->setHSL(m_nCurH, m_nCurS, m_nCurL);
}

void CColorPickDlg::slot_HSLChanged(int h, int s, int l)
{
    // The bar's picture depends on hue and lightness, the field's on saturation, so each is
    // redrawn only when the other panel moves. The field changes only h and l and the bar only s,
    // so one drag enters one branch.
    if (l != m_nCurL || h != m_nCurH) {
        m_nCurH = h;
        m_nCurS = s;
        m_nCurL = l;
        m_pBarPanel->setHSL(h, s, l);
    }
    if (s != m_nCurS) {
        m_nCurH = h;
        m_nCurS = s;
        m_nCurL = l;
        m_pPickPanel->setHSL(h, s, l);
    }
    // Different co-ordinates can give the same colour: at l = 0 every hue is black, so dragging
    // along the field's bottom edge emits nothing new.
    const QColor color = KxColorPick::colorOf(h, s, l);
    if (color != m_color) {
        m_color = color;
        emit ColorSelected(color);
    }
}

void CColorPickDlg::slot_ColorSelected(const QColor &color)
{
    positionOn(color);
    if (color != m_color) {
        m_color = color;
        emit ColorSelected(color);
    }
}

void CColorPickDlg::slot_OkClicked()
{
    // Emitted before close, so directly connected receivers can still read the colour from the
    // dialog.
    emit OkClicked();
    close();
}

void CColorPickDlg::slot_CancelClicked()
{
    emit CancelClicked();
    close();
}

void CColorPickDlg::slot_DefaultClicked()
{
    // The dialog stays open and its panels stay put; showing the restored colour takes a setColor
    // call from the owner.
    emit DefaultClicked();
}

void CColorPickDlg::OnSkinChanged()
{
    m_pOkButton->ApplySkinColors();
    m_pCancelButton->ApplySkinColors();
    m_pDefaultButton->ApplySkinColors();
    UpdateSkinColors();
}
