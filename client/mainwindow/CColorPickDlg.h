#pragma once

#include "foundation/CKxGeneralDialog.h"

#include <QColor>

class CColorBarPanel;
class CColorPickPanel;
class CColorSelPanel;
class CUIPushButton;

// The skin colour picker: a hue-by-lightness field, a saturation bar and eighteen preset
// swatches, every change reported at once through ColorSelected so that the owner can preview
// it; restore-default, OK and Cancel. It stores nothing: the owner opens it with the colour in
// force and the one to go back to, applies, saves and restores. OK and Cancel close it and it
// deletes itself.
class CColorPickDlg : public CKxGeneralDialog
{
    Q_OBJECT
public:
    CColorPickDlg(QWidget *parent, int width, int height);
    ~CColorPickDlg() override;

    // Makes the colour the current one without reporting it.
    void setColor(const QColor &color);
    QColor getColor() const { return m_color; }
    void setOriginalColor(const QColor &color) { m_originalColor = color; }
    QColor getOriginalColor() const { return m_originalColor; }

    void OnSkinChanged() override;

    int currentH() const { return m_nCurH; }
    int currentS() const { return m_nCurS; }
    int currentL() const { return m_nCurL; }
    CColorPickPanel *pickPanel() const { return m_pPickPanel; }
    CColorBarPanel *barPanel() const { return m_pBarPanel; }
    CColorSelPanel *swatches() const { return m_pSelPanel; }
    CUIPushButton *okButton() const { return m_pOkButton; }
    CUIPushButton *cancelButton() const { return m_pCancelButton; }
    CUIPushButton *defaultButton() const { return m_pDefaultButton; }

signals:
    void ColorSelected(const QColor &color);
    void OkClicked();
    void CancelClicked();
    void DefaultClicked();

public slots:
    void slot_HSLChanged(int nCurH, int nCurS, int nCurL);
    void slot_ColorSelected(const QColor &color);
    void slot_OkClicked();
    void slot_CancelClicked();
    void slot_DefaultClicked();

private:
    // Both panels drawn for the colour's co-ordinates.
    void positionOn(const QColor &color);

    int m_nCurH = 180;
    int m_nCurS = 200;
    int m_nCurL = 100;
    QColor m_color;
    QColor m_originalColor;
    CColorPickPanel *m_pPickPanel = nullptr;
    CColorBarPanel *m_pBarPanel = nullptr;
    CColorSelPanel *m_pSelPanel = nullptr;
    CUIPushButton *m_pOkButton = nullptr;
    CUIPushButton *m_pCancelButton = nullptr;
    CUIPushButton *m_pDefaultButton = nullptr;
};
