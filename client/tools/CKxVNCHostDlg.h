#pragma once

#include <QDialog>

class CKxVNCHostWindow;
class QScrollArea;

// The frameless tool window that floats over the remote-help window's content area and carries
// the remote desktop: a scroll area, one pixel inside it, around the host window.
class CKxVNCHostDlg : public QDialog
{
    Q_OBJECT
public:
    // geometry: in screen coordinates.
    CKxVNCHostDlg(QWidget *parent, const QRect &geometry);

    CKxVNCHostWindow *hostWindow() const { return m_pHostWindow; }
    QScrollArea *scrollArea() const { return m_pScrollArea; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QScrollArea *m_pScrollArea = nullptr;
    CKxVNCHostWindow *m_pHostWindow = nullptr;
};
