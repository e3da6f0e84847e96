#pragma once

#include <QWidget>

#include <memory>

class CVncViewerConnection;

// The window of one viewer connection: paints the remote desktop at its top-left corner and
// sends the pointer and the keys while it has them. Owns its connection; deleting the window
// ends it.
class CVncViewerWindow : public QWidget
{
    Q_OBJECT
public:
    explicit CVncViewerWindow(std::unique_ptr<CVncViewerConnection> connection);
    ~CVncViewerWindow() override;

    CVncViewerConnection *connection() const { return m_pConnection.get(); }
    QSize desktopSize() const;
    // The X keysym of a key event; 0 when it has none.
    static uint32_t keysymOf(const QKeyEvent *event);

signals:
    // The desktop's size changed (queued from the connection's thread).
    void desktopResized(const QSize &size);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void sendPointer(const QPoint &at, Qt::MouseButtons buttons);
    static int buttonMask(Qt::MouseButtons buttons);

    std::unique_ptr<CVncViewerConnection> m_pConnection;
};
