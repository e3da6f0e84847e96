#pragma once

#include "controls/CKXToolbar.h"

#include <QColor>
#include <QList>

class CKxLabel;
class CKxPushButton;
class QHBoxLayout;
class QSignalMapper;

// The base of the capture's second toolbars: a fixed floating bar that ends in the colour
// section, the current colour and the 16 colours of the palette in two rows.
class CScreenCapCommonToolbar : public CKXToolbar
{
    Q_OBJECT
public:
    explicit CScreenCapCommonToolbar(QWidget *parent);

    // The current-colour label shows a square of the colour.
    void setCurrentColour(const QColor &colour);
    QColor currentColour() const { return m_currentColour; }
    CKxLabel *currentColourLabel() const { return m_pCurrentColour; }
    // In palette order.
    const QList<CKxPushButton *> &colourButtons() const { return m_colourButtons; }

signals:
    void PenColorClicked(QColor clr);

public slots:
    void SLOT_PenColorClick(int index);

protected:
    // Adds the colour section at the end of the toolbar's row.
    void addColourSection(QHBoxLayout *row);

private:
    QSignalMapper *m_pColorMapper;
    CKxLabel *m_pCurrentColour = nullptr;
    QColor m_currentColour;
    QList<CKxPushButton *> m_colourButtons;
};
