#pragma once

#include "controls/KxControlsGlobal.h"

#include <QWidget>

class CKXFrame;

// A small frameless floating tool window filled by a white content frame, which the client's
// toolbars give their buttons and which can drag the window.
class KXCONTROLS_EXPORT CKXToolbar : public QWidget
{
    Q_OBJECT
public:
    explicit CKXToolbar(bool movable, QWidget *parent = nullptr);

    virtual void SetMovable(bool movable);
    // Shows the toolbar; as a popup it closes on a click outside it.
    void ShowToolbar(bool popup);
    // The frame named "toolbarcontentframe" that takes the toolbar's layout.
    CKXFrame *contentFrame() const { return m_pContentFrame; }

signals:
    void ToolbarIsShow(bool bShow);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

    CKXFrame *m_pContentFrame = nullptr;
    bool m_bMovable = false;
};
