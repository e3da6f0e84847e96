#pragma once

#include "controls/KxControlsGlobal.h"

#include <QDialog>
#include <QString>

#include <cstdint>

class CKxTreelist;
class QVBoxLayout;

// A frameless, translucent pop-up holding one tree list, with a background picture stretched
// around it in nine parts (nothing is painted while the picture path is empty). The client's
// mention picker derives from it and sets the fields directly.
class KXCONTROLS_EXPORT CKxTreeDialog : public QDialog
{
    Q_OBJECT
public:
    explicit CKxTreeDialog(QWidget *parent = nullptr);
    ~CKxTreeDialog() override;

    // Shows the dialog, then again as a frameless pop-up or, with the pop-up style off, as a
    // frameless tool window.
    void show();
    QVBoxLayout *getLayout() const;
    CKxTreelist *getTreelist() const;
    void setPopupStyle(bool popup);
    void setBgImage(const QString &path);

protected:
    void paintEvent(QPaintEvent *event) override;

    int32_t bgLeft = 20;
    int32_t bgTop = 20;
    int32_t bgRight = 19;
    int32_t bgBottom = 19;
    QString bgImagePath;
    CKxTreelist *treelist = nullptr;
    bool popupStyle = true;
    QVBoxLayout *layout = nullptr;
};
