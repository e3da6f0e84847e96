#pragma once

#include "controls/CKxDialog.h"

class CKxPushButton;

// The window of the group chooser and the new-group dialog: 344 x 178 times the UI factor, a
// title band in the skin colour with only a close button, which hides the window, over a white
// body.
class CExpressionDialogFrame : public CKxDialog
{
    Q_OBJECT
public:
    explicit CExpressionDialogFrame(QWidget *parent, double titleBandFactor);

    CKxPushButton *closeButton() const { return m_pCloseButton; }

private:
    CKxPushButton *m_pCloseButton = nullptr;
};
