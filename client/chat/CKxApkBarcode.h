#pragma once

#include "controls/CKXBubblePopup.h"
#include "runtime/CIMEventHandler.h"

// The small pop-up with the mobile application's download barcode, a fixed skin picture. Its
// owner places, shows and closes it through the pop-up's own operations. GUI thread.
class CKxApkBarcode : public CKXBubblePopup, public CIMEventHandler
{
    Q_OBJECT
public:
    explicit CKxApkBarcode(QWidget *parent = nullptr);
    ~CKxApkBarcode() override;

    // It follows no event.
    void HandleEvent(CIMEvent *event) override;
};
