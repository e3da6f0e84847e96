#pragma once

#include "foundation/CKxGeneralDialog.h"

// The frame the history-type windows share (the unread-message box, the chat history window,
// the favourites window): a painted frame with minimise, maximise and close, a tall header band
// and a near-white content area. width and height are used as given (callers scale them).
class CKXBaseHistoryDialog : public CKxGeneralDialog
{
    Q_OBJECT
public:
    CKXBaseHistoryDialog(int width, int height, QWidget *parent = nullptr);
    ~CKXBaseHistoryDialog() override;

protected:
    void changeEvent(QEvent *event) override;
};
