#pragma once

#include <QPixmap>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QWidget>

class CIMFileTaskParam;
class CKXFrame;
class CKxLabel;
class CKxMenu;
class CKxPushButton;
class CKxToolButton;
class QLabel;
class QMovie;
class CKxScrollArea;

// The one window that shows a picture of a conversation at large size: a frameless, translucent
// tool window with the picture centred on a dark frame, previous and next over the image list of
// the view it was opened from, rotate and save, zoom by wheel, copy and a waiting animation while
// the full-size copy of a received picture downloads. A plain widget window for now: the
// client's window base comes with the foundation's dialogs. GUI thread.
class CKXImageViewer : public QWidget
{
    Q_OBJECT
public:
    static CKXImageViewer *GetInstance();
    // The viewer if one is open, else null.
    static CKXImageViewer *existing();
    // Makes the viewer the chat edit's picture opener (a double-clicked picture, no list).
    static void installAsPictureOpener();

    void SetImageList(const QStringList &list, const QString &current);
    bool LoadImage(const QString &item);
    void ShowOnCursorScreen();

    // For tests and the views.
    int currentIndex() const { return m_nIndex; }
    double zoom() const { return m_dZoom; }
    QSize displaySize() const { return m_sizeDisplay; }
    bool isLoaded() const { return m_bLoaded; }
    QString currentFile() const { return m_strCurrentFile; }
    QString expectedPath() const { return m_strExpectedPath; }
    bool previousVisible() const { return m_bPreviousVisible; }
    bool nextVisible() const { return m_bNextVisible; }
    static int rotation();
    QLabel *pictureLabel() const;
    QWidget *toolBar() const;
    QWidget *saveButton() const;

public slots:
    void SLOT_OnCloseBtnClick();
    void SLOT_CopyAction();
    void SLOT_SaveAsAction();
    void SLOT_AddIntoExpressionAction();
    void RotateImageView();
    void PreviousImageView();
    void NextImageView();
    void SLOT_FileTaskFinished(const QString &sessionId, CIMFileTaskParam &taskInfo);
    void SLOT_FileTaskError(const QString &sessionId, CIMFileTaskParam &taskInfo);

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    CKXImageViewer();
    ~CKXImageViewer() override;

    void showFile(const QString &path);
    void showExpired();
    void showWaiting();
    void redisplay();
    void updateButtons();
    void stopMovie();
    QString skin(const QString &prefix, const QString &name) const;

    static CKXImageViewer *m_pInstance;

    CKXFrame *m_pContentFrame = nullptr;
    CKxScrollArea *m_pScrollArea = nullptr;
    CKxLabel *m_pPicture = nullptr;
    CKxPushButton *m_pCloseButton = nullptr;
    CKxPushButton *m_pPreviousButton = nullptr;
    CKxPushButton *m_pNextButton = nullptr;
    QLabel *m_pToolBar = nullptr;
    CKxToolButton *m_pRotateButton = nullptr;
    CKxToolButton *m_pSaveButton = nullptr;
    CKxMenu *m_pMenu = nullptr;
    QAction *m_pActSaveAs = nullptr;
    QStringList m_listImages;
    int m_nIndex = 0;
    QString m_strItem;
    QString m_strExpectedPath;
    QString m_strCurrentFile;
    bool m_bLoaded = false;
    bool m_bGif = false;
    QMovie *m_pMovie = nullptr;
    QPixmap m_pixSource;
    QPixmap m_pixDisplayed;
    QSize m_sizeDisplay;
    QSize m_sizeWindow;
    double m_dZoom = 1.0;
    bool m_bPreviousVisible = false;
    bool m_bNextVisible = false;
    QPoint m_posPress;
};
