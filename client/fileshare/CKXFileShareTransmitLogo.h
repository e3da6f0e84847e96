#pragma once

#include <QFrame>

class QLabel;

// The icon of a shared-file transfer: the file type in a white rounded box and a small state
// mark (done, upload, download).
class CKXFileShareTransmitLogo : public QFrame
{
    Q_OBJECT
public:
    // direction: 0 done, below 0 upload, above 0 download.
    CKXFileShareTransmitLogo(int direction, const QString &extension, QWidget *parent = nullptr);
    void SetState(int direction);
    int state() const { return m_nState; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_pTypeLabel;
    QLabel *m_pStateLabel;
    int m_nState = 0;
};
